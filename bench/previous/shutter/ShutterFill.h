// The far-preferring push-pull fill of one instant on the CPU. The pyramid of
// the frame at rest (every pixel known, at its own depth) is built once; at
// each instant only the tiles whose pixels changed, and the coarse tiles
// above them, are pulled and pushed again, and afterwards put back.
#pragma once

#include <cstdint>
#include <vector>

#include "common/PixelRGBA.h"
#include "common/WorkerPool.h"
#include "previous/shutter/ShutterPixel.h"

namespace tessaroon::shutter_v1 {

inline constexpr int32_t kShutterTile = kShutterTileSize;

struct ShutterLevel {
    int32_t width = 0, height = 0, tilesX = 0, tilesY = 0;
    std::vector<ShutterSample> now;    // this instant's values
    std::vector<ShutterSample> still;  // the frame at rest (coarse levels only)
    std::vector<uint8_t> dirty;        // per tile: changed at this instant
    std::vector<int32_t> dirtyTiles;
};

class ShutterFill {
public:
    // The frame at rest: every pixel its source colour, known, at its depth.
    ShutterFill(WorkerPool& pool, int32_t width, int32_t height, const PixelRGBA* colour,
                const float* depth);

    // The finest level, which the instant's landings are resolved into.
    ShutterLevel& finest() { return levels_[0]; }

    // Fills what the finest level's `changed` tiles do not know, from the
    // farther surfaces around it. `changed` lists finest tiles, ascending.
    void Fill(WorkerPool& pool, const std::vector<int32_t>& changed);

    // Puts every changed tile of every level back to the frame at rest.
    void Restore(WorkerPool& pool, const std::vector<int32_t>& changed);

private:
    ShutterSample StillFinest(size_t i) const;
    void MarkDirty(const std::vector<int32_t>& changed);
    void PullTile(ShutterLevel& level, const ShutterLevel& finer, int32_t tile);
    void PushTile(ShutterLevel& level, const ShutterLevel& coarser, int32_t tile);

    const PixelRGBA* colour_;
    const float* depth_;
    std::vector<ShutterLevel> levels_;
};

}  // namespace tessaroon::shutter_v1
