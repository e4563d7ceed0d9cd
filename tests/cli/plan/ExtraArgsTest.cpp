// A user's "extra arguments" field as one string: split as a job template
// passes it, never by a shell.
#include <gtest/gtest.h>

#include "cli/common/ToolError.h"
#include "cli/plan/ExtraArgs.h"

namespace tessaroon::cli {
namespace {

TEST(ExtraArgs, SplitAtSpacesWithQuotesKeepingTheirsAndNothingExpanded) {
    struct Case {
        const char* text;
        std::vector<std::string> words;
    } const cases[] = {
        {"", {}},
        {"   ", {}},
        {"--set \"Falloff Curve=Cubic\" --from blender", {"--set", "Falloff Curve=Cubic", "--from", "blender"}},
        {"--set 'Smear Strength (%)=80'\t--jobs 2", {"--set", "Smear Strength (%)=80", "--jobs", "2"}},
        {"--depth C:\\shots\\z.%04d.exr", {"--depth", "C:\\shots\\z.%04d.exr"}},
        {"a\"b c\"d 'it\"s' \"\"", {"ab cd", "it\"s", ""}},
        {"$HOME `id` ; rm -rf x", {"$HOME", "`id`", ";", "rm", "-rf", "x"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitExtraArgs(c.text), c.words) << c.text;
    EXPECT_THROW(SplitExtraArgs("--set \"Falloff Curve=Cubic"), ToolError);
}

TEST(ExtraArgs, TakeTheirPlaceOnTheCommandLine) {
    const std::vector<std::string> args = ExpandExtraArgs(
        {"in.exr", "--extra-args", "--jobs 2 --set \"Blur Multiplier=2\"", "-o", "o.exr", "--extra-args=--gpu"});
    EXPECT_EQ(args, (std::vector<std::string>{"in.exr", "--jobs", "2", "--set", "Blur Multiplier=2", "-o", "o.exr",
                                              "--gpu"}));
    EXPECT_THROW(ExpandExtraArgs({"in.exr", "--extra-args"}), ToolError);
}

// A job's extra arguments would otherwise send frames outside its output (a
// later -o wins), write anywhere, defeat its chunking, or end every task as
// done with nothing written.
TEST(ExtraArgs, RefuseWhatTheJobChoosesItself) {
    for (const char* text : {"-o /elsewhere/x.%04d.exr", "--output=/tmp/x.exr", "--contact-sheet /etc/x.png",
                             "--frames 1-1000", "--frames=5", "--help", "-h", "--jobs 2 -h"}) {
        SCOPED_TRACE(text);
        try {
            ExpandExtraArgs({"in.exr", "-o", "o.%04d.exr", "--extra-args", text});
            ADD_FAILURE() << "taken";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.exitCode(), kExitUsage);
            EXPECT_NE(std::string(e.what()).find("--extra-args cannot hold"), std::string::npos) << e.what();
        }
    }
    // Values that only look like them are values.
    EXPECT_NO_THROW(ExpandExtraArgs({"in.exr", "--extra-args", "--set \"Output Mode=-o\" --compression zip"}));
}

}  // namespace
}  // namespace tessaroon::cli
