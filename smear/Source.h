// One smear source: a moving pixel that paints a soft segment along its
// vector. The host array is copied to the device byte for byte, so this is the
// only declaration for both sides and its layout is fixed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace tessaroon {

// Sources are binned into square tiles of this many pixels; one device block
// covers one tile.
constexpr int32_t kSmearTileSize = 16;

struct Source {
    int32_t x;         // column of the source pixel
    int32_t y;         // row of the source pixel, row 0 at the top
    int32_t depthKey;  // quantised depth, the sort key; the accumulation ignores it
    float dx;          // smear vector in pixels, toward increasing column
    float dy;          // toward increasing row
    float length;      // sqrt(dy * dy + dx * dx), never below 1e-4
    float depth;       // 0 farthest ... 1 nearest
};

static_assert(sizeof(Source) == 28, "Source crosses to the device byte for byte");
static_assert(std::is_trivially_copyable_v<Source> && std::is_standard_layout_v<Source>);
static_assert(offsetof(Source, y) == 4 && offsetof(Source, depthKey) == 8 &&
              offsetof(Source, dx) == 12 && offsetof(Source, dy) == 16 &&
              offsetof(Source, length) == 20 && offsetof(Source, depth) == 24);

}  // namespace tessaroon
