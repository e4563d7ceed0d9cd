// The frames a run renders, and those --skip-existing finds finished: a range
// less the frames left out, read in order without listing the range.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "TempDir.h"
#include "cli/plan/FinishedFrames.h"
#include "cli/plan/FrameList.h"

namespace tessaroon::cli {
namespace {

using testing::TempDir;

constexpr int kLast = std::numeric_limits<int>::max();

std::vector<int> Frames(const FrameList& list) {
    std::vector<int> frames;
    for (int64_t i = 0; i < list.count(); ++i) frames.push_back(list.at(i));
    return frames;
}

TEST(FrameList, GivesTheRangesFramesLessThoseLeftOutInOrder) {
    struct Case {
        FrameRange range;
        std::vector<int> leftOut;
        std::vector<int> frames;
    } const cases[] = {
        {{3, 7}, {}, {3, 4, 5, 6, 7}},
        {{3, 7}, {3}, {4, 5, 6, 7}},
        {{3, 7}, {7}, {3, 4, 5, 6}},
        {{3, 7}, {4, 5}, {3, 6, 7}},
        {{3, 7}, {3, 5, 7}, {4, 6}},
        {{3, 7}, {3, 4, 5, 6, 7}, {}},
        {{10, 20}, {10, 12, 13, 20}, {11, 14, 15, 16, 17, 18, 19}},
        {{kLast - 2, kLast}, {kLast - 1}, {kLast - 2, kLast}},
        {{kLast, kLast}, {kLast}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.range.first << "-" << c.range.last << ", " << c.leftOut.size()
                                          << " left out");
        const FrameList list(c.range, c.leftOut);
        EXPECT_EQ(list.leftOut(), int64_t(c.leftOut.size()));
        EXPECT_EQ(Frames(list), c.frames);
    }
}

TEST(FrameList, ReadsAnyFrameOfTheWholeRangeAtOnce) {
    const FrameList list({0, kLast}, {0, 1, 5, kLast - 1});
    ASSERT_EQ(list.count(), int64_t(kLast) + 1 - 4);
    EXPECT_EQ(list.at(0), 2);
    EXPECT_EQ(list.at(2), 4);
    EXPECT_EQ(list.at(3), 6);
    EXPECT_EQ(list.at(list.count() - 2), kLast - 2);
    EXPECT_EQ(list.at(list.count() - 1), kLast);
}

// Finished frames of a range to the largest frame number, found by listing:
// files and links to files are finished; a folder, a dangling link and what
// a killed write left are not.
TEST(FramesToRender, LeavesOutTheFinishedFramesOfTheWholeRange) {
    TempDir dir;
    for (const char* name : {"o.0000.exr", "o.0007.exr", "o.2147483647.exr", "o.007.exr", "p.0001.exr",
                             ".o.0005.exr.partial-host-1-0"}) {
        std::ofstream(dir / name) << "x";
    }
    std::filesystem::create_directory(dir / "o.0003.exr");
    std::filesystem::create_symlink("o.0007.exr", dir / "o.0009.exr");
    std::filesystem::create_symlink("gone.exr", dir / "o.0011.exr");
    RenderPlan plan;
    plan.output = FramePattern(dir / "o.%04d.exr");
    plan.frames = {0, kLast};
    plan.sequence = true;
    std::vector<RedoneFrame> redone;
    const FinishedCheck anyFile = [](const std::string&) { return std::string(); };
    EXPECT_EQ(FramesToRender(plan, anyFile, &redone).count(), int64_t(kLast) + 1) << "without --skip-existing";

    plan.skipExisting = true;
    const FrameList frames = FramesToRender(plan, anyFile, &redone);
    EXPECT_EQ(frames.leftOut(), 4);
    EXPECT_EQ(frames.count(), int64_t(kLast) + 1 - 4);
    const std::vector<int> first{frames.at(0), frames.at(1), frames.at(2), frames.at(3),
                                 frames.at(4), frames.at(5), frames.at(6), frames.at(7)};
    EXPECT_EQ(first, (std::vector<int>{1, 2, 3, 4, 5, 6, 8, 10}));
    EXPECT_EQ(frames.at(8), 11);
    EXPECT_EQ(frames.at(frames.count() - 1), kLast - 1);

    plan.frames = {8, 8};
    EXPECT_EQ(FramesToRender(plan, anyFile, &redone).count(), 1);
    EXPECT_TRUE(redone.empty());

    // A file the check refuses is rendered again, and said so.
    plan.frames = {0, 9};
    const FinishedCheck notSeven = [](const std::string& path) {
        return path.find("0007") != std::string::npos ? std::string("it is empty") : std::string();
    };
    EXPECT_EQ(FramesToRender(plan, notSeven, &redone).leftOut(), 2);  // frames 0 and 9
    ASSERT_EQ(redone.size(), 1u);
    EXPECT_EQ(redone[0].frame, 7);
    EXPECT_EQ(redone[0].why, "it is empty");

    plan.output = FramePattern(dir / "o.0007.exr");
    plan.frames = {0, 0};
    plan.sequence = false;
    EXPECT_EQ(FramesToRender(plan, anyFile, &redone).count(), 0) << "a still output that exists";
}

}  // namespace
}  // namespace tessaroon::cli
