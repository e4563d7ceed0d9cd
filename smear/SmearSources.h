// Turns the decoded planes of one frame into the smear's working set: one
// Source per moving pixel, sorted far to near, and 16 x 16 tile indices telling
// every output pixel which sources can reach it. The index is built per band
// of tile rows, so no single index needs more than its band's share. Both
// render paths build it here on the host, so both composite the same sources
// in the same order.
#pragma once

#include <cstdint>
#include <new>
#include <vector>

#include "common/UninitVector.h"
#include "common/WorkerPool.h"
#include "smear/Source.h"

namespace tessaroon {

constexpr uint64_t kMaxTileEntries = uint64_t{1} << 27;  // one band's index: at most 512 MiB
// Tile rows are grouped up to this many entries (128 MiB): a 1080p frame with
// long motion stays one band, and fewer bands mean fewer passes over sources.
constexpr uint64_t kBandEntryBudget = uint64_t{1} << 25;
constexpr int32_t kMinOrderingPrecision = 256;
constexpr int32_t kMaxOrderingPrecision = 262144;

// Raised when a band's index would pass kMaxTileEntries (a single tile row
// that alone exceeds it). It is an allocation failure to every caller, with
// the same message on every platform.
class TileIndexOverflow : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "bad allocation"; }
};

struct SortedSources {
    int32_t width = 0;
    int32_t height = 0;
    int32_t tilesX = 0;  // (width + 15) / 16
    int32_t tilesY = 0;
    UninitVector<Source> sources;  // stable-sorted by depthKey, far first
    UninitVector<float> depth;     // per pixel, row-major; 0 where no depth
};

// Tile rows [first, last).
struct TileRows {
    int32_t first;
    int32_t last;
};

// The index of one band: tile (tx, ty) owns
// tileSources[tileStart[(ty - rows.first) * tilesX + tx] .. that + 1).
struct TileBand {
    TileRows rows{0, 0};
    std::vector<uint64_t> tileStart;
    UninitVector<int32_t> tileSources;  // source indices, ascending within a tile
};

// vectorX, vectorY and depthPlane may be null (no motion; no depth).
// vectorScale converts plane units to pixels. A frame without pixels gives no
// sources and no tiles.
SortedSources SortSources(WorkerPool& pool, int32_t width, int32_t height, const float* vectorX,
                          const float* vectorY, const float* depthPlane, bool depthOrdering,
                          int32_t orderingPrecision, float vectorScale);

// Consecutive bands covering every tile row, each of whole rows with at most
// `budget` entries, or a single row beyond it.
struct TilePlan {
    std::vector<TileRows> bands;
    // With more than one band, the sources grouped by the first tile row they
    // touch (ascending within a row), so that a band visits only the sources
    // that can reach it, not the whole frame's.
    std::vector<uint64_t> firstRowStart;  // tilesY + 1 offsets into byFirstRow
    std::vector<int32_t> byFirstRow;
    int32_t rowReach = 0;  // the most tile rows any source spans past its first
};

// Throws TileIndexOverflow when one row alone passes kMaxTileEntries.
TilePlan PlanTileBands(WorkerPool& pool, const SortedSources& sorted, uint64_t budget);

// The index of rows [rows.first, rows.last), one of the plan's bands or, with
// a plan of one band, any rows; throws TileIndexOverflow past kMaxTileEntries
// and std::bad_alloc when memory runs out.
TileBand BuildTileBand(WorkerPool& pool, const SortedSources& sorted, const TilePlan& plan,
                       TileRows rows);

// The whole frame in one band, as the per-pixel forms and their tests read it.
struct OrderedSources {
    int32_t tilesX = 0;
    UninitVector<Source> sources;
    UninitVector<float> depth;
    std::vector<uint64_t> tileStart;  // tile t owns tileSources[tileStart[t] .. tileStart[t + 1])
    UninitVector<int32_t> tileSources;
};

// A frame without pixels gives an empty result with a single tile offset.
OrderedSources BuildSmearSources(int32_t width, int32_t height, const float* vectorX,
                                 const float* vectorY, const float* depthPlane,
                                 bool depthOrdering, int32_t orderingPrecision,
                                 float vectorScale);

}  // namespace tessaroon
