// `tessaroon params` lists what the module's own parameter set-up declares.
#include <gtest/gtest.h>

#include "DirectRender.h"
#include "ToolProcess.h"

namespace tessaroon::testing {
namespace {

TEST(ParamsTool, ListsEveryDeclaredParameterByIndexAndName) {
    DirectRender direct;
    const ToolRun run = RunTool({"params"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto& params = direct.host().params();
    for (size_t i = 1; i < params.size(); ++i) {
        const std::string name = params[i].def.name[0] != '\0' ? params[i].def.name : "(no name)";
        char row[64];
        std::snprintf(row, sizeof(row), "%4zu  %s", i, name.c_str());
        EXPECT_NE(run.out.find(row), std::string::npos) << row << "\n" << run.out;
    }
}

TEST(ParamsTool, ShowsRangesDefaultsChoicesAndHiddenControls) {
    const ToolRun run = RunTool({"params"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* expected : {
             "   4  Blur Multiplier                  float     0 to 10          0.50   ; slider 0 to 5\n",
             "  25  Falloff Curve                    popup     4 choices        4 \"Exponential\"\n",
             "choices: 1 \"Linear\", 2 \"Quadratic\", 3 \"Cubic\", 4 \"Exponential\"\n",
             "   9  Min Blur Samples                 integer   2 to 64          4   ; hidden\n",
             "  16  Invert Depth                     checkbox  on/off           off\n",
             "  28  Output Mode                      popup     3 choices        1 \"Final Render\"\n",
         }) {
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;
    }
}

TEST(ParamsTool, TakesNoArguments) {
    const ToolRun run = RunTool({"params", "extra"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("params takes no arguments"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace tessaroon::testing
