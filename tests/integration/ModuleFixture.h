// A host with the real module file loaded, for tests that drive the module
// exactly as a host does.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/Host.h"

namespace tessaroon::testing {

// The call log one line per call, so a mismatch shows where the order differs.
inline std::string Describe(const std::vector<host::CallRecord>& calls) {
    std::string s;
    for (const host::CallRecord& c : calls) {
        s += std::string(host::CallbackName(c.callback)) + " " + std::to_string(c.index) + "\n";
    }
    return s;
}

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override { host = std::make_unique<host::Host>(TESSAROON_MODULE_PATH); }

    // Sets a control whatever its type: sliders take the number, popups and
    // checkboxes its whole part.
    void Set(int index, double value) {
        if (host->params()[size_t(index)].def.param_type == PF_Param_FLOAT_SLIDER) {
            host->setFloat(index, value);
        } else {
            host->setInt(index, static_cast<A_long>(value));
        }
    }

    std::unique_ptr<host::Host> host;
};

}  // namespace tessaroon::testing
