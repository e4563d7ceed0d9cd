#include "shutter/ShutterEdgeBlocks.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace tessaroon {

namespace {

// The most blocks a look's box may span and still be summarised: beyond it
// the walk itself is the cheaper test.
constexpr int64_t kMostBlocks = 48;

}  // namespace

ShutterEdgeBlocks::ShutterEdgeBlocks(WorkerPool& pool, const float* depth, int32_t width, int32_t height)
    : width_(width),
      height_(height),
      blocksX_((width + kBlock - 1) / kBlock),
      blocksY_((height + kBlock - 1) / kBlock),
      lowestFall_(size_t(blocksX_) * size_t(blocksY_), std::numeric_limits<float>::infinity()) {
    const auto at = [&](int32_t u, int32_t v) { return depth[size_t(v) * size_t(width) + size_t(u)]; };
    pool.ParallelFor(blocksY_, [&](int64_t by) {
        for (int32_t y = int32_t(by) * kBlock; y < std::min(height, int32_t(by + 1) * kBlock); ++y) {
            for (int32_t x = 0; x < width; ++x) {
                // The walk's test: depth d a step after depth p is an edge
                // only if d < p - kShutterEdgeStep, p an eight-neighbour of d
                // (or d's own pixel, which never is).
                const float d = at(x, y);
                bool falls = false;
                for (int32_t v = std::max(0, y - 1); v <= std::min(height - 1, y + 1) && !falls; ++v) {
                    for (int32_t u = std::max(0, x - 1); u <= std::min(width - 1, x + 1); ++u) {
                        if (d < at(u, v) - kShutterEdgeStep) {
                            falls = true;
                            break;
                        }
                    }
                }
                float& lowest = lowestFall_[size_t(by) * size_t(blocksX_) + size_t(x / kBlock)];
                if (falls && d < lowest) lowest = d;
            }
        }
    });
}

bool ShutterEdgeBlocks::MayMeetEdge(const ShutterLook& look, int32_t x, int32_t y, float tolerance) const {
    if (look.steps < 1) return false;
    // Each coordinate moves monotonically along the walk: its first and last
    // steps bound every pixel it reads, and it reads none beyond the frame.
    const int32_t x1 = ShutterLookX(look, x, 1), xn = ShutterLookX(look, x, look.steps);
    const int32_t y1 = ShutterLookY(look, y, 1), yn = ShutterLookY(look, y, look.steps);
    const int32_t left = std::max(0, std::min(x1, xn)), right = std::min(width_ - 1, std::max(x1, xn));
    const int32_t top = std::max(0, std::min(y1, yn)), bottom = std::min(height_ - 1, std::max(y1, yn));
    if (left > right || top > bottom) return false;
    const int32_t bx0 = left / kBlock, bx1 = right / kBlock, by0 = top / kBlock, by1 = bottom / kBlock;
    if (int64_t(bx1 - bx0 + 1) * int64_t(by1 - by0 + 1) > kMostBlocks) return true;
    // The walk's second test, in its arithmetic: d < own - tolerance.
    const float below = look.own - tolerance;
    for (int32_t by = by0; by <= by1; ++by) {
        for (int32_t bx = bx0; bx <= bx1; ++bx) {
            if (lowestFall_[size_t(by) * size_t(blocksX_) + size_t(bx)] < below) return true;
        }
    }
    return false;
}

}  // namespace tessaroon
