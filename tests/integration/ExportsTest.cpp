// The built module exports exactly its three symbols.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "integration/RunCommand.h"

namespace {

using tessaroon::testing::HasProgram;
using tessaroon::testing::Shell;

TEST(ModuleExports, ExactlyTheEntryPointsAndTheDriverHint) {
    if (!HasProgram("nm")) GTEST_SKIP() << "nm is not installed";
    const std::string listing =
        Shell(std::string("nm -D --defined-only '") + TESSAROON_MODULE_PATH + "'");
    std::set<std::string> symbols;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string address, type, name;
        if (fields >> address >> type >> name) symbols.insert(type + " " + name);
    }
    EXPECT_EQ(symbols, (std::set<std::string>{"T EffectMain", "T PluginDataEntryFunction2",
                                              "D NvOptimusEnablementCuda"}));
}

}  // namespace
