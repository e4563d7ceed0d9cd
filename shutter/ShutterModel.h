// The "Shutter" blur model's constants and its sources, written once for the
// CPU and the device. Every source pixel is a unit square that moves along its
// vector through the shutter, centred on the frame. A receiving pixel takes,
// in each of a fixed number of equal slices of the shutter, the time-averaged
// coverage of every square that passes over it, composites the surfaces it
// meets front to back, fills what none covers from the farther surface its
// own source uncovered, and averages its slices. Every rule is local: a
// pixel's result depends only on the sources whose path can reach it.
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "common/DeviceCompat.h"

namespace tessaroon {

// The sources are indexed by square tiles of the frame, whose size does not
// change the result. The CPU lands each mover on a tile's state while it sits
// in the second-level cache: large tiles meet a long motion in fewer, longer
// runs (a multiple of every SIMD width). A device thread walks its tile's
// whole list for one pixel: small tiles keep that list to what can reach it.
inline constexpr int32_t kShutterCpuTileSize = 48;
inline constexpr int32_t kShutterDeviceTileSize = 16;

// Slices of the shutter a pixel composites in: a power of two, so a sum of
// equal slices divides back exactly. Within a slice every surface's coverage
// is integrated exactly; only the order of surfaces that pass over a pixel at
// different moments of one slice is lost. Sixteen gained 0.05 dB or less
// against true motion blur on every frame scored, for about a fifth more time
// and twice the tile state.
inline constexpr int32_t kShutterSlices = 8;

// Below this many pixels of motion on both axes a source rests: it covers its
// own pixel for the whole shutter.
inline constexpr float kShutterMinMotion = 1.0f / 1024.0f;

TESSAROON_HOST_DEVICE inline bool ShutterMoves(float mx, float my) {
    return fabsf(mx) >= kShutterMinMotion || fabsf(my) >= kShutterMinMotion;
}

// A moving source: where it sits at the middle of the shutter (on the frame
// grown by the guard band, whose sources are the edge pixels repeated), its
// motion over the whole shutter in pixels, its depth (0 farthest ... 1
// nearest) and the frame pixel whose colour it carries. The host array is
// copied to the device byte for byte.
struct ShutterMover {
    int32_t x, y;
    float mx, my;
    float depth;
    int32_t pixel;
};
static_assert(sizeof(ShutterMover) == 24 && std::is_trivially_copyable_v<ShutterMover>);

// The order surfaces are composited in: nearest first, and among equal
// depths the grown grid's scan order. It is a total order over sources, so
// every pixel meets its sources in the same order on every path.
TESSAROON_HOST_DEVICE inline bool ShutterBefore(float depthA, int32_t yA, int32_t xA, float depthB,
                                                int32_t yB, int32_t xB) {
    if (depthA != depthB) return depthA > depthB;
    if (yA != yB) return yA < yB;
    return xA < xB;
}

TESSAROON_HOST_DEVICE inline bool ShutterMoverBefore(const ShutterMover& a, const ShutterMover& b) {
    return ShutterBefore(a.depth, a.y, a.x, b.depth, b.y, b.x);
}

}  // namespace tessaroon
