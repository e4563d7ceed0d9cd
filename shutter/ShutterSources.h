// One frame prepared for the Shutter model: every pixel's motion in pixels
// and depth, and the sources that move, in the order surfaces are composited
// (nearest first). Sources beyond the frame, the edge pixels repeated over a
// guard band as wide as half the longest motion, stand for what lies outside
// it; only those that can land in the frame are kept.
#pragma once

#include <cstdint>
#include <new>
#include <vector>

#include "common/UninitVector.h"
#include "common/WorkerPool.h"
#include "shutter/ShutterModel.h"

namespace tessaroon {

// At most this many moving sources: 1.5 GB of them. Motion that would take
// more copies of the frame's edges is refused as out of memory.
inline constexpr uint64_t kMaxShutterSources = uint64_t{1} << 26;

class ShutterSourcesOverflow : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "too many moving sources"; }
};

struct ShutterSources {
    int32_t width = 0;
    int32_t height = 0;
    UninitVector<float> motionX;  // pixels over the shutter, toward increasing column
    UninitVector<float> motionY;  // toward increasing row
    UninitVector<float> depth;    // 0 farthest ... 1 nearest; 0 without depth ordering
    float longest = 0.0f;        // 0: nothing moves
    int32_t guard = 0;
    UninitVector<ShutterMover> movers;  // in composite order

    size_t Pixel(int32_t x, int32_t y) const {
        const int32_t cx = x < 0 ? 0 : (x >= width ? width - 1 : x);
        const int32_t cy = y < 0 ? 0 : (y >= height ? height - 1 : y);
        return size_t(cy) * size_t(width) + size_t(cx);
    }
    bool Moves(size_t i) const { return ShutterMoves(motionX[i], motionY[i]); }
};

// vectorX, vectorY and depthPlane may be null (no motion; no depth ordering).
// Throws ShutterSourcesOverflow past kMaxShutterSources.
ShutterSources PrepareShutterSources(WorkerPool& pool, int32_t width, int32_t height,
                                     const float* vectorX, const float* vectorY,
                                     const float* depthPlane, float vectorScale);

}  // namespace tessaroon
