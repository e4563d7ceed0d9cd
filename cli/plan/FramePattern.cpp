#include "cli/plan/FramePattern.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

#include "cli/common/Text.h"
#include "cli/common/ToolError.h"
#include "cli/platform/FileIdentity.h"

namespace tessaroon::cli {

namespace {

constexpr int64_t kMostListedFrames = 100000000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of a frame field starting at text[i] == '%', or 0 when there is none.
size_t FieldLength(const std::string& text, size_t i) {
    size_t j = i + 1;
    while (j < text.size() && IsDigit(text[j]) && j - i <= 2) ++j;
    return j < text.size() && text[j] == 'd' ? j - i + 1 : 0;
}

bool ParseInt(const std::string& text, int* value) {
    if (text.empty()) return false;
    for (char c : text) {
        if (!IsDigit(c)) return false;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

FramePattern::FramePattern(const std::string& text, bool marks) : text_(text) {
    std::string* out = &prefix_;
    // Marks count only in the file's own name, not in the folders above it.
    const size_t name = text.find_last_of(kPathSeparators) == std::string::npos
                            ? 0
                            : text.find_last_of(kPathSeparators) + 1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (marks && i >= name && (text[i] == '#' || text[i] == '@')) {
            size_t run = 1;
            while (i + run < text.size() && text[i + run] == text[i]) ++run;
            if (hasField_) {
                throw ToolError(kExitUsage, "the frame pattern '" + text +
                                                "' holds more than one frame number field");
            }
            zeroPad_ = true;
            width_ = text[i] == '#' && run == 1 ? 4 : int(run);
            hasField_ = true;
            out = &suffix_;
            i += run - 1;
            continue;
        }
        if (text[i] != '%') {
            *out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            *out += '%';
            ++i;
            continue;
        }
        const size_t n = FieldLength(text, i);
        if (n == 0) {
            *out += '%';
            continue;
        }
        if (hasField_) {
            throw ToolError(kExitUsage, "the frame pattern '" + text +
                                            "' holds more than one frame number field");
        }
        const std::string digits = text.substr(i + 1, n - 2);
        zeroPad_ = !digits.empty() && digits[0] == '0';
        width_ = digits.empty() ? 0 : std::stoi(digits);
        hasField_ = true;
        out = &suffix_;
        i += n - 1;
    }
}

std::string FramePattern::path(int frame) const {
    if (!hasField_) return prefix_;
    std::string number = std::to_string(frame);
    if (number.size() < size_t(width_)) {
        number.insert(0, size_t(width_) - number.size(), zeroPad_ ? '0' : ' ');
    }
    return prefix_ + number + suffix_;
}

FrameRange ParseFrameRange(const std::string& text) {
    FrameRange range;
    const size_t dash = text.find('-');
    const std::string first = text.substr(0, dash);
    const std::string last = dash == std::string::npos ? first : text.substr(dash + 1);
    if (!ParseInt(first, &range.first) || !ParseInt(last, &range.last)) {
        throw ToolError(kExitUsage, "--frames takes A-B or A with whole frame numbers, not '" +
                                        text + "'");
    }
    if (range.last < range.first) {
        throw ToolError(kExitUsage, "--frames " + text + " ends before it starts");
    }
    return range;
}

bool FrameSelection::asks(int frame) const {
    return frame >= range.first && frame <= range.last &&
           !std::binary_search(skipped.begin(), skipped.end(), frame);
}

FrameSelection ParseFrameSelection(const std::string& text) {
    // Each piece as a range and a step; one plain range is the common case
    // and skips nothing.
    struct Piece {
        FrameRange range;
        int step;
    };
    std::vector<Piece> pieces;
    for (const std::string& piece : Split(text, ',')) {
        const size_t x = piece.find('x');
        int step = 1;
        if (x != std::string::npos && (!ParseInt(piece.substr(x + 1), &step) || step < 1)) {
            throw ToolError(kExitUsage, "--frames: the step of '" + piece + "' is no whole number from 1");
        }
        pieces.push_back({ParseFrameRange(piece.substr(0, x)), step});
    }
    FrameSelection selection;
    selection.range = pieces.front().range;
    for (const Piece& p : pieces) {
        selection.range.first = std::min(selection.range.first, p.range.first);
        selection.range.last = std::max(selection.range.last, p.range.last);
    }
    if (pieces.size() == 1 && pieces.front().step == 1) return selection;
    if (selection.range.count() > kMostListedFrames) {
        throw ToolError(kExitUsage, "--frames " + text + " spans more than 100000000 frames; "
                                    "lists and steps take fewer");
    }
    // Marked frame by frame: lists and steps name frames, not spans of millions.
    std::vector<bool> asked(size_t(selection.range.count()), false);
    for (const Piece& p : pieces) {
        for (int64_t f = p.range.first; f <= p.range.last; f += p.step) asked[size_t(f - selection.range.first)] = true;
    }
    for (size_t i = 0; i < asked.size(); ++i) {
        if (!asked[i]) selection.skipped.push_back(int(selection.range.first + int64_t(i)));
    }
    return selection;
}

}  // namespace tessaroon::cli
