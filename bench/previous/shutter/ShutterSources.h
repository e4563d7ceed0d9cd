// One frame prepared for the Shutter model: every pixel's motion in pixels
// and depth, the longest motion and what follows from it (instants, guard
// band), and the sources that move, in scan order over the frame grown by
// the guard band (sources beyond the frame are the edge pixels repeated).
#pragma once

#include <cstdint>
#include <new>
#include <vector>

#include "common/PixelRGBA.h"
#include "common/WorkerPool.h"
#include "previous/shutter/ShutterModel.h"

namespace tessaroon::shutter_v1 {

// At most this many moving sources: half a gigabyte of them. Motion that
// would take more copies of the frame's edges is out of memory.
inline constexpr uint64_t kMaxShutterSources = uint64_t{1} << 26;

class ShutterSourcesOverflow : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "bad allocation"; }
};

struct ShutterSources {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<float> motionX;  // pixels, toward increasing column
    std::vector<float> motionY;  // toward increasing row
    std::vector<float> depth;    // 0 farthest ... 1 nearest; 0 without depth ordering
    float longest = 0.0f;        // 0: nothing moves
    int32_t instants = 0;
    int32_t guard = 0;
    std::vector<ShutterSource> moving;  // only those that can land in the frame
    // moving[rowStart[y + guard] .. rowStart[y + guard + 1]) lie on grown row y.
    std::vector<size_t> rowStart;
    float longestDown = 0.0f;  // the largest |motionY|: how far a row can land from its own

    size_t Pixel(int32_t x, int32_t y) const {
        const int32_t cx = x < 0 ? 0 : (x >= width ? width - 1 : x);
        const int32_t cy = y < 0 ? 0 : (y >= height ? height - 1 : y);
        return size_t(cy) * size_t(width) + size_t(cx);
    }
    bool Moves(size_t i) const { return motionX[i] != 0.0f || motionY[i] != 0.0f; }
};

// Per 16 x 16 tile: whether it holds a moving pixel, so changes at every instant.
std::vector<uint8_t> ShutterRestlessTiles(const ShutterSources& sources);

// vectorX, vectorY and depthPlane may be null (no motion; no depth ordering).
ShutterSources PrepareShutterSources(WorkerPool& pool, int32_t width, int32_t height,
                                     const float* vectorX, const float* vectorY,
                                     const float* depthPlane, float vectorScale);

}  // namespace tessaroon::shutter_v1
