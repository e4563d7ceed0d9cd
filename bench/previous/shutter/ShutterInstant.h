// One instant of the Shutter model on the CPU, one tile row (16 output rows)
// per work item: the moving sources of the rows that can land there are
// moved once, their landings gathered over the tiles they touch, and those
// tiles resolved into the finest fill level; then the running sum over the
// instants. Tiles that nothing lands on and that hold no moving pixel are the
// frame at rest and are not touched at all.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "common/PixelRGBA.h"
#include "common/WorkerPool.h"
#include "previous/shutter/ShutterFill.h"
#include "previous/shutter/ShutterSources.h"

namespace tessaroon::shutter_v1 {

class ShutterInstantTiles {
public:
    explicit ShutterInstantTiles(const ShutterSources& sources);

    // Resolves every tile that changes at instant t into `finest`; *holes
    // tells whether any of its pixels is not fully known. False when `poll`
    // stopped it.
    bool Land(WorkerPool& pool, float t, float tolerance, const PixelRGBA* colour,
              ShutterLevel& finest, bool* holes, const std::function<bool()>& poll);
    // Adds the changed tiles' filled colours to `sum` (four doubles a pixel).
    void Accumulate(WorkerPool& pool, const ShutterLevel& finest, double* sum);
    // The average over every instant: changed tiles' sums plus the source
    // colour for each instant a tile was at rest.
    void Finish(WorkerPool& pool, const PixelRGBA* colour, const double* sum,
                PixelRGBA* result) const;

    // The tiles changed at the last instant, ascending.
    const std::vector<int32_t>& changed() const { return changed_; }

private:
    struct Band;
    void LandBand(int32_t tileRow, float t, float tolerance, const PixelRGBA* colour,
                  ShutterLevel& finest, Band& band) const;

    const ShutterSources& s_;
    int32_t tilesX_, tilesY_;
    std::vector<uint8_t> restless_;  // per tile: holds a moving pixel, so changes every instant
    std::vector<int32_t> changed_;
    std::vector<std::vector<int32_t>> changedByRow_;
    std::vector<int32_t> changedInstants_;  // per tile
};

}  // namespace tessaroon::shutter_v1
