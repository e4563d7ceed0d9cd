// Channel values of the effect API's worlds against the scales images hold
// elsewhere: 8-bit worlds hold 0..255, 16-bit worlds 0..32768 (not 65535),
// float worlds 1 for white. Every host side converts between them by the
// same rule.
#pragma once

#include <cstdint>

namespace tessaroon {

inline constexpr uint32_t kWorldFull8 = 255;
inline constexpr uint32_t kWorldFull16 = 32768;
inline constexpr uint32_t kImageFull16 = 65535;

// A whole value on the scale 0..from as one on 0..to: round(v x to / from),
// halves up, exactly; v above `from` (a 16-bit world can hold it) counts as
// `from`. So every 16-bit world value survives a trip through 0..65535.
constexpr uint32_t RescaleWhole(uint64_t v, uint32_t from, uint32_t to) {
    const uint64_t c = v < from ? v : from;
    return uint32_t((c * 2 * to + from) / (2 * uint64_t(from)));
}

static_assert(RescaleWhole(RescaleWhole(16385, kWorldFull16, kImageFull16), kImageFull16, kWorldFull16) == 16385);

}  // namespace tessaroon
