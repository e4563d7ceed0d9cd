// Interrupting a sequence: the run stops through the hosts' abort flag,
// exits with 128 + the signal, and leaves only whole files.
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "TempDir.h"
#include "TestImages.h"
#include "ToolProcess.h"

namespace tessaroon::testing {
namespace {

int CountFrames(const TempDir& dir) {
    int n = 0;
    for (const std::string& name : dir.List()) n += name.rfind("out.", 0) == 0 ? 1 : 0;
    return n;
}

TEST(ToolCancel, ASignalStopsTheSequenceAndLeavesNoPartialFile) {
    struct Case {
        int signo;
        int exitCode;
    } const cases[] = {{SIGINT, 130}, {SIGTERM, 143}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signo);
        TempDir dir;
        TempDir scratch;
        const auto still = PatternWorld(64, 32, PF_PixelFormat_ARGB128, LayerKind::Colour, 1);
        WriteWorldFile(*still, dir / "still.exr");
        // Far more frames than can finish before the signal.
        ToolProcess tool({"render", dir / "still.exr", "-o", dir / "out.%06d.exr", "--frames",
                          "1-999999", "--jobs", "2"},
                         scratch.path().string());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (CountFrames(dir) < 3 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_GE(CountFrames(dir), 3) << tool.ErrSoFar();
        tool.Signal(c.signo);
        const ToolRun run = tool.Wait(60);
        ASSERT_FALSE(run.timedOut) << "the signal did not stop the run";
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find("cancelled"), std::string::npos) << run.err;
        const int written = CountFrames(dir);
        EXPECT_LT(written, 999999);
        for (const std::string& name : dir.List()) {
            ASSERT_NE(name[0], '.') << name << " is a partial file left behind";
            if (name == "still.exr") continue;
            const auto frame = ReadWorldFile(dir / name, PF_PixelFormat_ARGB128);
            EXPECT_EQ(frame->width(), 64) << name;
            EXPECT_EQ(frame->height(), 32) << name;
        }
    }
}

}  // namespace
}  // namespace tessaroon::testing
