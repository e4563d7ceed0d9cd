// Which moving sources can reach each tile, in composite order: built
// per band of tile rows, so no index holds more than a band's share of the
// entries (a source crossing many tiles is listed in each).
#pragma once

#include <cstdint>
#include <vector>

#include "common/UninitVector.h"
#include "common/WorkerPool.h"
#include "shutter/ShutterSources.h"

namespace tessaroon {

struct ShutterTileRows {
    int32_t first, last;  // [first, last)
};

// Tile (tx, ty) of the band owns entries[tileStart[(ty - rows.first) * tilesX
// + tx] .. the next), indices into the movers, ascending.
struct ShutterBand {
    ShutterTileRows rows{0, 0};
    std::vector<uint64_t> tileStart;
    UninitVector<uint32_t> entries;
};

struct ShutterTiling {
    int32_t tileSize = 0;  // pixels a side
    int32_t tilesX = 0, tilesY = 0;
    std::vector<ShutterTileRows> bands;  // consecutive, covering every tile row
    // The movers split into this many runs in composite order, and each
    // run's count of entries per tile (ty * tilesX + tx): the bands are laid
    // out from them.
    int64_t parts = 1;
    std::vector<std::vector<uint64_t>> partCounts;
};

// Bands of whole rows of tiles `tileSize` pixels a side, of at most `budget`
// entries each (a single row beyond it alone). Throws TileIndexOverflow when
// one row passes kMaxTileEntries, the most a band's index may hold.
ShutterTiling PlanShutterTiles(WorkerPool& pool, const ShutterSources& sources, uint64_t budget,
                               int32_t tileSize);

ShutterBand BuildShutterBand(WorkerPool& pool, const ShutterSources& sources,
                             const ShutterTiling& tiling, ShutterTileRows rows);

}  // namespace tessaroon
