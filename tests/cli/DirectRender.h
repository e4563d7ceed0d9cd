// The oracle of the end-to-end tests: the module driven through the host
// library directly, with worlds made in memory; no files, no parameter
// parsing, no threads of the tool.
#pragma once

#include <memory>
#include <vector>

#include "host/Host.h"

namespace tessaroon::testing {

struct DirectSetting {
    int index;
    double value;
    bool isFloat;  // a float slider; otherwise popup, checkbox or integer slider
};

class DirectRender {
public:
    DirectRender();  // loads the module file, global and parameter set-up

    host::Host& host() { return host_; }

    // Renders one frame; the output matches the source's size, format and
    // origin and starts all zero, as the tool's does.
    std::unique_ptr<host::HostWorld> Render(host::HostWorld* source, host::HostWorld* vectors,
                                            host::HostWorld* depth,
                                            const std::vector<DirectSetting>& settings,
                                            A_long time = 0);

private:
    host::Host host_;
};

}  // namespace tessaroon::testing
