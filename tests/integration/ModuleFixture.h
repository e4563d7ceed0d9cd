// A host with the real module file loaded, for tests that drive the module
// exactly as a host does.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "host/Host.h"

namespace tessaroon::testing {

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override { host = std::make_unique<host::Host>(TESSAROON_MODULE_PATH); }

    std::unique_ptr<host::Host> host;
};

}  // namespace tessaroon::testing
