/*
 * Lands one instant's moving sources tile row by tile row, resolves the touched tiles into the
 * finest level, and averages the instants into the result. LandBand passes over the same landings
 * twice, first settling each pixel's front depth, then gathering colours against it. Land runs the
 * rows in parallel and joins their tile lists into changed_, which Accumulate reads, so an instant
 * must be accumulated before the next Land replaces the list. The counts Accumulate keeps per tile
 * let Finish weigh in the instants a tile was at rest.
 */
#include "previous/shutter/ShutterInstant.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>

#include "previous/shutter/ShutterPixel.h"

namespace tessaroon::shutter_v1 {

namespace {

constexpr int32_t kTilePixels = kShutterTile * kShutterTile;

ShutterColour ColourOf(const PixelRGBA& p) { return {p.red, p.green, p.blue, p.alpha}; }

// A landing that touches the band, with the pixel its colour and depth come from.
struct BandLanding {
    ShutterLanding at;
    size_t from;
};

}  // namespace

// What one work item gathers: the landings on its rows and the layers of the
// tiles they touch, kept per thread from item to item.
struct ShutterInstantTiles::Band {
    std::vector<BandLanding> landings;
    std::vector<ShutterLayers> layers;  // kTilePixels per tile of the row
    std::vector<uint8_t> active;        // per tile of the row
    std::vector<int32_t> activeTiles;   // tile columns, ascending
    bool holes = false;
};

// Tile counts round up, so a width of 33 gives 3 tiles, the last one partly filled. The sources
// are held by reference and must outlive this object.
ShutterInstantTiles::ShutterInstantTiles(const ShutterSources& sources)
    : s_(sources),
      tilesX_((sources.width + kShutterTile - 1) / kShutterTile),
      tilesY_((sources.height + kShutterTile - 1) / kShutterTile) {
    // These counts run over all instants and are not reset here, so one object serves one average.
    changedInstants_.assign(size_t(tilesX_) * size_t(tilesY_), 0);
    changedByRow_.resize(size_t(tilesY_));
    restless_ = ShutterRestlessTiles(sources);
}

void ShutterInstantTiles::LandBand(int32_t tileRow, float t, float tolerance,
                                   const PixelRGBA* colour, ShutterLevel& finest,
                                   Band& band) const {
    const int32_t y0 = tileRow * kShutterTile, y1 = std::min(s_.height, y0 + kShutterTile);
    // Layers keep stale values from earlier items; a tile's layers are valid only once activate
    // has emptied them.
    band.layers.resize(size_t(tilesX_) * kTilePixels);
    band.active.assign(size_t(tilesX_), 0);
    band.activeTiles.clear();
    band.landings.clear();
    band.holes = false;
    const auto activate = [&](int32_t tx) {
        if (band.active[size_t(tx)] != 0) return;
        band.active[size_t(tx)] = 1;
        band.activeTiles.push_back(tx);
        std::fill_n(band.layers.begin() + ptrdiff_t(size_t(tx) * kTilePixels), kTilePixels,
                    ShutterEmptyLayers());
    };
    // A tile with a moving pixel changes even when nothing lands on it, because that pixel has
    // left its place.
    for (int32_t tx = 0; tx < tilesX_; ++tx) {
        if (restless_[size_t(tileRow * tilesX_ + tx)] != 0) activate(tx);
    }
    // Slots run tile by tile, then row by row within the tile: x = 35, y = y0 + 2 is slot 2 * 256
    // + 2 * 16 + 3 = 547.
    const auto layerAt = [&](int32_t x, int32_t y) -> ShutterLayers& {
        return band.layers[size_t(x / kShutterTile) * kTilePixels +
                           size_t((y - y0) * kShutterTile + x % kShutterTile)];
    };

    // Rows whose sources can land here: a row lands at most |t| times the
    // longest vertical motion away, and a landing touches the row below too.
    const int32_t reach = int32_t(std::ceil(std::fabs(t) * s_.longestDown)) + 2;
    // With t = -0.25 and a longest vertical motion of 10, reach is 3 + 2 = 5, so the band of rows
    // 16 to 31 scans source rows 11 to 36.
    const int32_t firstRow = std::max(-s_.guard, y0 - reach);
    const int32_t lastRow = std::min(s_.height + s_.guard, y1 + reach);
    for (int32_t row = firstRow; row < lastRow; ++row) {
        // Grown rows are numbered from the top of the guard band, so row -guard is entry 0.
        const size_t g = size_t(row + s_.guard);
        for (size_t m = s_.rowStart[g]; m < s_.rowStart[g + 1]; ++m) {
            const ShutterSource& q = s_.moving[m];
            const size_t i = s_.Pixel(q.x, q.y);
            const ShutterLanding l = ShutterLand(q.x, q.y, s_.motionX[i], s_.motionY[i], t);
            if (l.y + 1 < y0 || l.y >= y1 || l.x + 1 < 0 || l.x >= s_.width) continue;
            bool touches = false;
            for (int32_t j = 0; j < 4; ++j) {
                const int32_t x = l.x + (j & 1), y = l.y + (j >> 1);
                // A landing on a whole pixel has three zero weights; skipping them keeps untouched
                // neighbour tiles inactive.
                if (!(l.w[j] > 0.0f) || x < 0 || x >= s_.width || y < y0 || y >= y1) continue;
                activate(x / kShutterTile);
                ShutterSeeDepth(layerAt(x, y), l.w[j], s_.depth[i]);
                touches = true;
            }
            if (touches) band.landings.push_back({l, i});
        }
    }
    // Tiles were activated in landing order; sorting makes the joined list ascending, as the fill
    // expects.
    std::sort(band.activeTiles.begin(), band.activeTiles.end());

    // Every pixel sums in one order: its own source first when it rests,
    // then the moving sources in scan order. The depth test above is a
    // maximum, which no order changes.
    for (int32_t tx : band.activeTiles) {
        const int32_t x0 = tx * kShutterTile, x1 = std::min(s_.width, x0 + kShutterTile);
        for (int32_t y = y0; y < y1; ++y) {
            for (int32_t x = x0; x < x1; ++x) {
                const size_t i = size_t(y) * size_t(s_.width) + size_t(x);
                if (s_.Moves(i)) continue;
                ShutterLayers& l = layerAt(x, y);
                // The moving sources' depths are already in, so this is the pixel's last depth and
                // gathering may follow at once.
                ShutterSeeDepth(l, 1.0f, s_.depth[i]);
                ShutterGather(l, tolerance, 1.0f, ColourOf(colour[i]), s_.depth[i]);
            }
        }
    }
    // With tolerance 0.5, a mover of weight 0.25 at depth 3 over a resting pixel at depth 1 goes
    // to the front layer and the resting colour to the back, which then fills the remaining 0.75.
    for (const BandLanding& b : band.landings) {
        const ShutterColour c = ColourOf(colour[b.from]);
        for (int32_t j = 0; j < 4; ++j) {
            const int32_t x = b.at.x + (j & 1), y = b.at.y + (j >> 1);
            // Must match the test of the first pass, or a splat could reach layers that were never
            // emptied.
            if (!(b.at.w[j] > 0.0f) || x < 0 || x >= s_.width || y < y0 || y >= y1) continue;
            ShutterGather(layerAt(x, y), tolerance, b.at.w[j], c, s_.depth[b.from]);
        }
    }
    for (int32_t tx : band.activeTiles) {
        const int32_t x0 = tx * kShutterTile, x1 = std::min(s_.width, x0 + kShutterTile);
        for (int32_t y = y0; y < y1; ++y) {
            for (int32_t x = x0; x < x1; ++x) {
                const ShutterSample p = ShutterResolve(layerAt(x, y));
                // Each band writes only its own rows, so parallel bands never share a pixel.
                finest.now[size_t(y) * size_t(s_.width) + size_t(x)] = p;
                band.holes = band.holes || p.confidence < 1.0f;
            }
        }
    }
}

bool ShutterInstantTiles::Land(WorkerPool& pool, float t, float tolerance, const PixelRGBA* colour,
                               ShutterLevel& finest, bool* holes,
                               const std::function<bool()>& poll) {
    std::atomic<bool> open{false};
    const bool done = pool.ParallelFor(
        tilesY_,
        [&](int64_t tileRow) {
            // Reusing the band saves allocations; LandBand resets what it reads.
            thread_local Band band;
            LandBand(int32_t(tileRow), t, tolerance, colour, finest, band);
            if (band.holes) open = true;
            std::vector<int32_t>& changed = changedByRow_[size_t(tileRow)];
            changed.clear();
            for (int32_t tx : band.activeTiles) changed.push_back(int32_t(tileRow) * tilesX_ + tx);
        },
        poll);
    // Joining the rows in order keeps the list ascending. A row that was not run keeps its earlier
    // list, so the result describes this instant only when Land returns true.
    changed_.clear();
    for (const std::vector<int32_t>& row : changedByRow_) {
        changed_.insert(changed_.end(), row.begin(), row.end());
    }
    *holes = open;
    return done;
}

void ShutterInstantTiles::Accumulate(WorkerPool& pool, const ShutterLevel& finest, double* sum) {
    pool.ParallelFor(int64_t(changed_.size()), [&](int64_t k) {
        const int32_t tile = changed_[size_t(k)];
        // Call once per instant, after the fill and before the restore. A tile appears once in the
        // list, so no two items share a counter or a sum.
        ++changedInstants_[size_t(tile)];
        const int32_t x0 = (tile % tilesX_) * kShutterTile, y0 = (tile / tilesX_) * kShutterTile;
        for (int32_t y = y0; y < std::min(s_.height, y0 + kShutterTile); ++y) {
            for (int32_t x = x0; x < std::min(s_.width, x0 + kShutterTile); ++x) {
                const size_t i = size_t(y) * size_t(s_.width) + size_t(x);
                const ShutterColour& c = finest.now[i].colour;
                sum[i * 4 + 0] += double(c.c0);
                sum[i * 4 + 1] += double(c.c1);
                sum[i * 4 + 2] += double(c.c2);
                sum[i * 4 + 3] += double(c.alpha);
            }
        }
    });
}

void ShutterInstantTiles::Finish(WorkerPool& pool, const PixelRGBA* colour, const double* sum,
                                 PixelRGBA* result) const {
    const double instants = double(s_.instants);
    pool.ParallelFor(s_.height, [&](int64_t row) {
        const int32_t y = int32_t(row);
        for (int32_t x = 0; x < s_.width; ++x) {
            const size_t i = size_t(y) * size_t(s_.width) + size_t(x);
            const int32_t tile = (y / kShutterTile) * tilesX_ + x / kShutterTile;
            // With 8 instants and a tile changed at 3, the sum holds 3 colours and the source
            // colour counts 5 times. An instant that was never accumulated would count as rest.
            const double still = double(s_.instants - changedInstants_[size_t(tile)]);
            const PixelRGBA& c = colour[i];
            result[i] = {float((sum[i * 4 + 0] + still * double(c.red)) / instants),
                         float((sum[i * 4 + 1] + still * double(c.green)) / instants),
                         float((sum[i * 4 + 2] + still * double(c.blue)) / instants),
                         float((sum[i * 4 + 3] + still * double(c.alpha)) / instants)};
        }
    });
}

}  // namespace tessaroon::shutter_v1
