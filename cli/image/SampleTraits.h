// Sample kinds described once: how files hold each kind, the world depth
// that keeps it exact, and the rules that carry a channel value from one
// scale to another.
//
// A scale is either whole numbers 0..full, full being white and opaque
// (255 and 65535 in files, 255 and 32768 in worlds), or floats with 1 for
// white. Between two scales (Rescale):
//     whole to whole   round(v × to / from), halves up, exactly; v above
//                      `from` (a 16-bit world can hold it) counts as `from`
//     whole to float   v / from, in single precision
//     float to whole   NaN is 0, the rest clamped to [0, 1], then
//                      round(v × to), halves away from zero, from the exact
//                      product
//     float to float   unchanged
// So a file and a world of the same depth hold the same values, and every
// 16-bit world value survives a trip through a 16-bit file unchanged.
//
// A float written into an 8-bit image is the one exception (StoredByte):
// OpenImageIO rounds the single-precision product there, which for 127
// floats in [0, 1] (0.7f among them) gives one more than the exact rule.
// Every 8-bit image the tool makes from floats follows it, so the Linux and
// Windows tools write the same bytes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "hostapi/EffectApi.h"
#include "hostapi/PixelScales.h"

namespace tessaroon::cli {

// Files of any other sample type are read as float.
enum class SampleKind { UInt8, UInt16, Float };

struct SampleScale {
    uint32_t full = 0;  // 0: floats
    constexpr bool isFloat() const { return full == 0; }
};

inline constexpr SampleScale kFloatScale{};

struct SampleTraits {
    SampleKind kind;
    int bytes;                // per sample, in memory and in files
    SampleScale file;         // the samples as files hold them
    int worldBits;            // the world depth that holds them exactly
    PF_PixelFormat world;     // that world's format
    SampleScale worldScale;   // and its channel values
};

// Indexed by SampleKind. The first row also stands for depths and world
// formats the table does not know.
inline constexpr SampleTraits kSampleTraits[] = {
    {SampleKind::UInt8, 1, {255}, 8, PF_PixelFormat_ARGB32, {255}},
    {SampleKind::UInt16, 2, {kImageFull16}, 16, PF_PixelFormat_ARGB64, {kWorldFull16}},
    {SampleKind::Float, 4, kFloatScale, 32, PF_PixelFormat_ARGB128, kFloatScale},
};

constexpr const SampleTraits& TraitsOf(SampleKind kind) { return kSampleTraits[size_t(kind)]; }

static_assert(TraitsOf(SampleKind::UInt8).kind == SampleKind::UInt8 &&
              TraitsOf(SampleKind::UInt16).kind == SampleKind::UInt16 &&
              TraitsOf(SampleKind::Float).kind == SampleKind::Float);

constexpr const SampleTraits& TraitsOfWorld(PF_PixelFormat format) {
    for (const SampleTraits& t : kSampleTraits) {
        if (t.world == format) return t;
    }
    return kSampleTraits[0];
}

// 8, 16 or 32.
constexpr const SampleTraits& TraitsOfBits(int bits) {
    for (const SampleTraits& t : kSampleTraits) {
        if (t.worldBits == bits) return t;
    }
    return kSampleTraits[0];
}

// The world depth that keeps a file's samples exactly: 8, 16 or 32 bits.
constexpr int NaturalBits(SampleKind kind) { return TraitsOf(kind).worldBits; }
constexpr PF_PixelFormat FormatForBits(int bits) { return TraitsOfBits(bits).world; }

// `value` on scale `from` as a value on scale `to`, by the rule above. Values
// on a whole scale are whole and not negative, as files and worlds hold them.
inline float Rescale(float value, SampleScale from, SampleScale to) {
    if (from.isFloat()) {
        if (to.isFloat()) return value;
        const double clamped = std::isnan(value) ? 0.0 : std::clamp(double(value), 0.0, 1.0);
        return float(std::lround(clamped * double(to.full)));
    }
    if (to.isFloat()) return value / float(from.full);
    return float(RescaleWhole(uint64_t(value), from.full, to.full));
}

// Rescale over the many samples of an image: calls `loop` with a function
// object that rescales one value from `from` to `to`, chosen once, so the
// loop is compiled for each kind of step and decides nothing per sample.
// Between two whole scales the step is a table of every value, a look-up
// rather than a division.
template <typename Loop>
void WithRescale(SampleScale from, SampleScale to, Loop&& loop) {
    if (from.isFloat() && to.isFloat()) {
        loop([](float value) { return value; });
    } else if (from.isFloat() || to.isFloat()) {
        loop([from, to](float value) { return Rescale(value, from, to); });
    } else if (from.full == to.full) {
        // The rule on one scale: values above full become full.
        loop([full = float(from.full)](float value) { return std::min(value, full); });
    } else {
        std::vector<float> table(size_t(from.full) + 1);
        for (uint32_t v = 0; v <= from.full; ++v) table[v] = Rescale(float(v), from, to);
        loop([values = table.data(), last = from.full](float value) {
            return values[std::min(uint32_t(value), last)];
        });
    }
}

// A float sample as an 8-bit image stores it: NaN is 0, the rest clamped to
// [0, 1], times 255 in single precision, rounded halves away from zero.
inline float StoredByte(float value) {
    const float clamped = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    return std::round(clamped * 255.0f);
}

}  // namespace tessaroon::cli
