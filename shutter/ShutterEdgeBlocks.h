// Where the walk to the edge behind a hole can stop, summarised per block of
// the frame, so that the CPU form skips the walks that cannot: most pixels of
// a frame lie far from any depth edge. It changes no result.
#pragma once

#include <cstdint>
#include <vector>

#include "common/WorkerPool.h"
#include "shutter/ShutterPixel.h"

namespace tessaroon {

class ShutterEdgeBlocks {
public:
    static constexpr int32_t kBlock = 16;

    ShutterEdgeBlocks(WorkerPool& pool, const float* depth, int32_t width, int32_t height);

    // False when ShutterEdgeStep of this look is 0 for certain: no pixel it
    // may read can pass an edge below the pixel's own depth.
    bool MayMeetEdge(const ShutterLook& look, int32_t x, int32_t y, float tolerance) const;

private:
    int32_t width_, height_, blocksX_, blocksY_;
    // Per block, the least depth of a pixel that lies more than an edge's
    // step below one of its eight neighbours; infinite for none.
    std::vector<float> lowestFall_;
};

}  // namespace tessaroon
