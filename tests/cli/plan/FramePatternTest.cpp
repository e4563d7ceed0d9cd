// Frame patterns and ranges of the tool's command line.
#include <gtest/gtest.h>

#include "cli/common/ToolError.h"
#include "cli/plan/FramePattern.h"

#include <vector>

namespace tessaroon::cli {
namespace {

struct PatternCase {
    const char* text;
    int frame;
    const char* path;
    bool sequence;
    bool marks = false;  // '#' and '@' runs are fields (render with --frames)
};

TEST(FramePattern, ExpandsFrameFields) {
    const PatternCase cases[] = {
        {"beauty.%04d.exr", 7, "beauty.0007.exr", true},
        {"beauty.%04d.exr", 12345, "beauty.12345.exr", true},
        {"shot_%d.png", 42, "shot_42.png", true},
        {"shot_%3d.png", 5, "shot_  5.png", true},
        {"%02d/frame.tif", 3, "03/frame.tif", true},
        {"still.exr", 9, "still.exr", false},
        {"50%.png", 1, "50%.png", false},              // a lone percent sign is literal
        {"100%%.%03d.png", 4, "100%.004.png", true},   // %% is one percent sign
        {"odd%x.png", 2, "odd%x.png", false},          // not a frame field
        // As compositors write them: N marks for N digits, one '#' for four.
        {"beauty.####.exr", 7, "beauty.0007.exr", true, true},
        {"beauty.#.exr", 12, "beauty.0012.exr", true, true},
        {"beauty.@@@.exr", 5, "beauty.005.exr", true, true},
        {"take#2/beauty.##.exr", 3, "take#2/beauty.03.exr", true, true},  // only in the file's name
        {"take#2.exr", 3, "take#2.exr", false},                           // a still keeps its name
    };
    for (const PatternCase& c : cases) {
        const FramePattern p(c.text, c.marks);
        EXPECT_EQ(p.path(c.frame), c.path) << c.text;
        EXPECT_EQ(p.isSequence(), c.sequence) << c.text;
        EXPECT_EQ(p.text(), c.text);
    }
}

TEST(FramePattern, RefusesTwoFrameFields) {
    try {
        FramePattern p("a.%04d.%04d.exr");
        FAIL() << "accepted two fields";
    } catch (const ToolError& e) {
        EXPECT_EQ(e.exitCode(), kExitUsage);
        EXPECT_NE(std::string(e.what()).find("more than one frame number field"), std::string::npos);
    }
}

TEST(FrameRange, ParsesRangesAndSingleFrames) {
    struct Case {
        const char* text;
        int first, last;
        int64_t count;
    } const cases[] = {{"1-48", 1, 48, 48},
                       {"0-0", 0, 0, 1},
                       {"7", 7, 7, 1},
                       {"0100-0102", 100, 102, 3},
                       {"0-2147483647", 0, 2147483647, 2147483648},
                       {"2147483647", 2147483647, 2147483647, 1}};
    for (const Case& c : cases) {
        const FrameRange r = ParseFrameRange(c.text);
        EXPECT_EQ(r.first, c.first) << c.text;
        EXPECT_EQ(r.last, c.last) << c.text;
        EXPECT_EQ(r.count(), c.count) << c.text;
        EXPECT_EQ(r.at(c.count - 1), c.last) << c.text;
    }
}

// Lists and steps, as farms and compositors write them: the span they cover
// and the frames in it they skip.
TEST(FrameSelection, ParsesListsAndSteps) {
    struct Case {
        const char* text;
        int first, last;
        std::vector<int> skipped;
    } const cases[] = {
        {"1-48", 1, 48, {}},
        {"1-9x2", 1, 9, {2, 4, 6, 8}},
        {"1-10x4", 1, 10, {2, 3, 4, 6, 7, 8, 10}},
        {"8,10,12-14", 8, 14, {9, 11}},
        {"20,3-4", 3, 20, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {"5,5,5", 5, 5, {}},
    };
    for (const Case& c : cases) {
        const FrameSelection s = ParseFrameSelection(c.text);
        EXPECT_EQ(s.range.first, c.first) << c.text;
        EXPECT_EQ(s.range.last, c.last) << c.text;
        EXPECT_EQ(s.skipped, c.skipped) << c.text;
        EXPECT_EQ(s.count(), s.range.count() - int64_t(c.skipped.size()));
    }
    for (const char* text : {"1-9x0", "1-9x", "1-9xa", "1,,2", "3,a", "0-2147483647x2"}) {
        EXPECT_THROW(ParseFrameSelection(text), ToolError) << text;
    }
}

TEST(FrameRange, RefusesMalformedRanges) {
    for (const char* text : {"", "a-b", "5-1", "1-", "-3", "1-2-3", "1.5-3", "99999999999-1", "1 - 2", "0-2147483648"}) {
        try {
            ParseFrameRange(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.exitCode(), kExitUsage) << text;
        }
    }
}

}  // namespace
}  // namespace tessaroon::cli
