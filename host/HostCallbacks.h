// The callback tables and suites the host hands to the module.
#pragma once

#include "host/Host.h"

namespace tessaroon::host {

PF_InteractCallbacks InteractCallbacks();
PF_UtilCallbacks* UtilCallbacks();
const SPBasicSuite* BasicSuite();
PF_PreRenderCallbacks* PreRenderCallbacks();
PF_SmartRenderCallbacks* SmartRenderCallbacks();

// Suites and handles carry no effect reference: they find the command being
// run on this thread through this context.
class ScopedCommandContext {
public:
    explicit ScopedCommandContext(Host::CommandContext* ctx);
    ~ScopedCommandContext();
    ScopedCommandContext(const ScopedCommandContext&) = delete;
    ScopedCommandContext& operator=(const ScopedCommandContext&) = delete;

private:
    Host::CommandContext* previous_;
};

}  // namespace tessaroon::host
