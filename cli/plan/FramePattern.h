// printf-style frame patterns ("beauty.%04d.exr") and frame ranges ("1-48").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessaroon::cli {

// A path that may hold one frame field: %d, or %0Nd / %Nd for a width of N.
// "%%" stands for a literal percent sign; any other '%' is taken literally,
// so still paths such as "50%.png" keep working. With `marks`, a run of '#'
// or '@' in the file's name is a field too, as compositors write them: N
// '#' or '@' for N zero-padded digits, and a single '#' for four
// (beauty.####.exr, beauty.#.exr, beauty.@@@.exr). The pattern is expanded
// here, never handed to printf.
class FramePattern {
public:
    // Throws ToolError (usage) when the text holds more than one frame field.
    explicit FramePattern(const std::string& text, bool marks = false);

    const std::string& text() const { return text_; }
    bool isSequence() const { return hasField_; }
    // The path of frame `frame` (>= 0); the literal path when there is no field.
    std::string path(int frame) const;
    // The literal text around the frame field, "%%" already read as '%'.
    const std::string& prefix() const { return prefix_; }
    const std::string& suffix() const { return suffix_; }

private:
    std::string text_;
    std::string prefix_;
    std::string suffix_;
    int width_ = 0;
    bool zeroPad_ = false;
    bool hasField_ = false;
};

// Frames first..last; 0..INT_MAX spans more frames than an int counts.
struct FrameRange {
    int first = 0;
    int last = 0;
    int64_t count() const { return int64_t(last) - first + 1; }
    // The frame `index` frames after the first; index < count().
    int at(int64_t index) const { return int(first + index); }
};

// "A-B" or "A" with 0 <= A <= B; throws ToolError (usage) otherwise.
FrameRange ParseFrameRange(const std::string& text);

// The frames asked for: every frame of `range` but those in `skipped`.
struct FrameSelection {
    FrameRange range;
    std::vector<int> skipped;  // ascending, each once, within range
    int64_t count() const { return range.count() - int64_t(skipped.size()); }
    bool asks(int frame) const;
};

// Comma-separated pieces "A", "A-B" or "A-BxN" (every Nth from A), as render
// farms and compositors write them: "1-100x2", "8,10,20-30". Throws ToolError
// (usage) naming the piece that is wrong.
FrameSelection ParseFrameSelection(const std::string& text);

}  // namespace tessaroon::cli
