#include "shutter/ShutterTiles.h"

#include <algorithm>
#include <cmath>

#include "smear/SmearSources.h"

namespace tessaroon {

namespace {

// A mover reaches pixels less than a pixel from where its square is at some
// moment of the shutter; two pixels of margin cover every rounding.
constexpr double kMargin = 2.0;

int32_t TileOf(double v, int32_t size, int32_t tiles) {
    const double t = std::floor(v / size);
    return t < 0.0 ? 0 : (t >= double(tiles) ? tiles - 1 : int32_t(t));
}

// The tile rows a mover can reach, [first, last]; last < first for none.
ShutterTileRows RowsOf(const ShutterMover& m, int32_t size, int32_t tilesY) {
    const double half = std::fabs(double(m.my)) * 0.5;
    const double lo = double(m.y) - half - kMargin, hi = double(m.y) + half + kMargin;
    if (hi < 0.0 || lo >= double(tilesY) * size) return {0, -1};
    return {TileOf(lo, size, tilesY), TileOf(hi, size, tilesY)};
}

// The tile columns it can reach on tile row ty: its columns while its rows
// are within that tile row's pixels, margins included.
ShutterTileRows ColumnsOf(const ShutterMover& m, int32_t ty, int32_t size, int32_t tilesX) {
    double t0 = -0.5, t1 = 0.5;
    if (std::fabs(m.my) > 0.0f) {
        double a = (double(ty) * size - kMargin - double(m.y)) / double(m.my);
        double b = (double(ty + 1) * size - 1.0 + kMargin - double(m.y)) / double(m.my);
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return {0, -1};
    }
    const double x0 = double(m.x) + t0 * double(m.mx), x1 = double(m.x) + t1 * double(m.mx);
    const double lo = std::min(x0, x1) - kMargin, hi = std::max(x0, x1) + kMargin;
    if (hi < 0.0 || lo >= double(tilesX) * size) return {0, -1};
    return {TileOf(lo, size, tilesX), TileOf(hi, size, tilesX)};
}

// Calls visit(tileRow, firstColumn, lastColumn) for each tile row of
// [rows.first, rows.last) the mover reaches.
template <class Visit>
void ForEachReach(const ShutterMover& m, const ShutterTiling& tiling, ShutterTileRows rows,
                  Visit&& visit) {
    const ShutterTileRows own = RowsOf(m, tiling.tileSize, tiling.tilesY);
    for (int32_t ty = std::max(own.first, rows.first); ty <= std::min(own.last, rows.last - 1); ++ty) {
        const ShutterTileRows columns = ColumnsOf(m, ty, tiling.tileSize, tiling.tilesX);
        if (columns.last >= columns.first) visit(ty, columns.first, columns.last);
    }
}

// The movers split into the pool's parts, each a run in composite order.
size_t PartStart(size_t movers, int64_t part, int64_t parts) {
    return movers * size_t(part) / size_t(parts);
}

}  // namespace

ShutterTiling PlanShutterTiles(WorkerPool& pool, const ShutterSources& s, uint64_t budget, int32_t tileSize) {
    ShutterTiling tiling;
    tiling.tileSize = tileSize;
    tiling.tilesX = (s.width + tileSize - 1) / tileSize;
    tiling.tilesY = (s.height + tileSize - 1) / tileSize;
    // The counts are kept per part and tile until the last band is laid out:
    // past 16 parts the scatter, bound by memory, gains little more.
    tiling.parts = std::clamp<int64_t>(pool.size(), 1, 16);
    const size_t tiles = size_t(tiling.tilesX) * size_t(tiling.tilesY);
    tiling.partCounts.assign(size_t(tiling.parts), std::vector<uint64_t>(tiles, 0));
    const ShutterTileRows all{0, tiling.tilesY};
    pool.ParallelFor(tiling.parts, [&](int64_t part) {
        std::vector<uint64_t>& counts = tiling.partCounts[size_t(part)];
        for (size_t k = PartStart(s.movers.size(), part, tiling.parts);
             k < PartStart(s.movers.size(), part + 1, tiling.parts); ++k) {
            ForEachReach(s.movers[k], tiling, all, [&](int32_t ty, int32_t first, int32_t last) {
                for (int32_t tx = first; tx <= last; ++tx) ++counts[size_t(ty) * size_t(tiling.tilesX) + size_t(tx)];
            });
        }
    });
    ShutterTileRows band{0, 0};
    uint64_t inBand = 0;
    for (int32_t ty = 0; ty < tiling.tilesY; ++ty) {
        uint64_t row = 0;
        for (const auto& counts : tiling.partCounts) {
            for (int32_t tx = 0; tx < tiling.tilesX; ++tx) row += counts[size_t(ty) * size_t(tiling.tilesX) + size_t(tx)];
        }
        if (row > kMaxTileEntries) throw TileIndexOverflow();
        if (band.last > band.first && inBand + row > budget) {
            tiling.bands.push_back(band);
            band = {ty, ty};
            inBand = 0;
        }
        band.last = ty + 1;
        inBand += row;
    }
    if (band.last > band.first) tiling.bands.push_back(band);
    return tiling;
}

ShutterBand BuildShutterBand(WorkerPool& pool, const ShutterSources& s, const ShutterTiling& tiling,
                             ShutterTileRows rows) {
    ShutterBand band;
    band.rows = rows;
    const size_t tiles = size_t(rows.last - rows.first) * size_t(tiling.tilesX);
    const size_t firstTile = size_t(rows.first) * size_t(tiling.tilesX);
    const int64_t parts = tiling.parts;
    const auto tileIndex = [&](int32_t ty, int32_t tx) {
        return size_t(ty - rows.first) * size_t(tiling.tilesX) + size_t(tx);
    };
    // Laid out tile by tile in part order, so each tile's entries ascend.
    std::vector<std::vector<uint64_t>> at(static_cast<size_t>(parts));
    for (int64_t part = 0; part < parts; ++part) {
        const auto& counts = tiling.partCounts[size_t(part)];
        at[size_t(part)].assign(counts.begin() + ptrdiff_t(firstTile), counts.begin() + ptrdiff_t(firstTile + tiles));
    }
    band.tileStart.assign(tiles + 1, 0);
    uint64_t total = 0;
    for (size_t t = 0; t < tiles; ++t) {
        band.tileStart[t] = total;
        for (int64_t part = 0; part < parts; ++part) {
            const uint64_t count = at[size_t(part)][t];
            at[size_t(part)][t] = total;
            total += count;
        }
    }
    band.tileStart[tiles] = total;
    if (total > kMaxTileEntries) throw TileIndexOverflow();
    band.entries.resize(size_t(total));
    pool.ParallelFor(parts, [&](int64_t part) {
        std::vector<uint64_t>& next = at[size_t(part)];
        for (size_t k = PartStart(s.movers.size(), part, parts); k < PartStart(s.movers.size(), part + 1, parts); ++k) {
            ForEachReach(s.movers[k], tiling, rows, [&](int32_t ty, int32_t first, int32_t last) {
                for (int32_t tx = first; tx <= last; ++tx) band.entries[size_t(next[tileIndex(ty, tx)]++)] = uint32_t(k);
            });
        }
    });
    return band;
}

}  // namespace tessaroon
