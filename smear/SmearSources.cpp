#include "smear/SmearSources.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

#include "smear/SourceScan.h"

namespace tessaroon {

namespace {

// The inclusive tile ranges a source's box touches on a width x height frame.
struct TileSpan {
    int32_t tx0, tx1, ty0, ty1;
};

// The first and last pixel of the box within [0, size - 1] on one axis, for
// box bounds lo = position - half - 1 and hi = position + half + 1 >= 1.
// Clamping the rounded bounds equals rounding the clamped ones, and this way
// needs no saturation: the builder asks for every source and band.
int32_t FirstPixel(float lo) { return lo > 0.0f ? int32_t(lo) : 0; }

int32_t LastPixel(float hi, int32_t size) {
    if (hi >= 2147483520.0f) return size - 1;  // the largest float below 2^31
    const int32_t t = int32_t(hi);
    return std::min(float(t) < hi ? t + 1 : t, size - 1);
}

// The box is half the vector either way plus a pixel on every side for the
// width of the segment, in single precision. Inlined into each of the three
// passes over the sources: as a call the build took about 5 % longer.
[[gnu::always_inline]] inline TileSpan TilesOf(const Source& source, int32_t width,
                                               int32_t height) {
    const float hx = std::fabs(source.dx) * 0.5f;
    const float hy = std::fabs(source.dy) * 0.5f;
    const float fx = float(source.x);
    const float fy = float(source.y);
    return {FirstPixel(fx - hx - 1.0f) / kSmearTileSize,
            LastPixel(fx + hx + 1.0f, width) / kSmearTileSize,
            FirstPixel(fy - hy - 1.0f) / kSmearTileSize,
            LastPixel(fy + hy + 1.0f, height) / kSmearTileSize};
}

// Sources [first, last) of the sorted array, one part of a parallel pass.
struct SourceRange {
    size_t first, last;
};

SourceRange PartOf(int64_t part, int64_t parts, size_t count) {
    return {size_t(uint64_t(count) * uint64_t(part) / uint64_t(parts)),
            size_t(uint64_t(count) * uint64_t(part + 1) / uint64_t(parts))};
}

int64_t PartsFor(const WorkerPool& pool, size_t count) {
    return std::max<int64_t>(1, std::min<int64_t>(pool.size(), int64_t(count)));
}

}  // namespace

SortedSources SortSources(WorkerPool& pool, int32_t width, int32_t height, const float* vectorX,
                          const float* vectorY, const float* depthPlane, bool depthOrdering,
                          int32_t orderingPrecision, float vectorScale) {
    SortedSources out;
    if (width <= 0 || height <= 0) return out;
    out.width = width;
    out.height = height;
    out.tilesX = (width - 1) / kSmearTileSize + 1;  // (width + 15) / 16 without overflow
    out.tilesY = (height - 1) / kSmearTileSize + 1;
    out.depth.resize(size_t(width) * size_t(height));  // every pixel written by the scan
    const int32_t precision =
        std::clamp(orderingPrecision, kMinOrderingPrecision, kMaxOrderingPrecision);
    ScanSortedSources(pool, width, height, vectorX, vectorY, depthOrdering ? depthPlane : nullptr,
                      precision, vectorScale, out.depth, out.sources);
    return out;
}

TilePlan PlanTileBands(WorkerPool& pool, const SortedSources& sorted, uint64_t budget) {
    // Entries per tile row: each source adds its tile columns to every row it
    // touches. Each part also counts its sources by first row and notes each
    // source's first row for the grouping below.
    const size_t count = sorted.sources.size();
    const int64_t parts = PartsFor(pool, count);
    std::vector<std::vector<uint64_t>> rowEntries{size_t(parts)};
    std::vector<std::vector<uint64_t>> firstRows{size_t(parts)};
    std::vector<int32_t> reach(size_t(parts), 0);
    UninitVector<int32_t> firstRowOf(count);
    pool.ParallelFor(parts, [&](int64_t part) {
        std::vector<uint64_t>& entries = rowEntries[size_t(part)];
        std::vector<uint64_t>& first = firstRows[size_t(part)];
        entries.assign(size_t(sorted.tilesY), 0);
        first.assign(size_t(sorted.tilesY), 0);
        const SourceRange range = PartOf(part, parts, count);
        // Kept here, not in reach: parts writing neighbouring slots per source
        // would pass one cache line between their cores all along.
        int32_t longest = 0;
        for (size_t s = range.first; s < range.last; ++s) {
            const TileSpan span = TilesOf(sorted.sources[s], sorted.width, sorted.height);
            const uint64_t columns = uint64_t(span.tx1 - span.tx0 + 1);
            for (int32_t ty = span.ty0; ty <= span.ty1; ++ty) entries[size_t(ty)] += columns;
            ++first[size_t(span.ty0)];
            firstRowOf[s] = span.ty0;
            longest = std::max(longest, span.ty1 - span.ty0);
        }
        reach[size_t(part)] = longest;
    });
    TilePlan plan;
    uint64_t inBand = 0;
    for (int32_t ty = 0; ty < sorted.tilesY; ++ty) {
        uint64_t row = 0;
        for (const std::vector<uint64_t>& entries : rowEntries) row += entries[size_t(ty)];
        if (row > kMaxTileEntries) throw TileIndexOverflow();
        if (plan.bands.empty() || inBand + row > budget) {
            plan.bands.push_back({ty, ty + 1});
            inBand = row;
        } else {
            plan.bands.back().last = ty + 1;
            inBand += row;
        }
    }
    if (plan.bands.size() < 2) return plan;

    // Grouped by first row; parts placed one after another keep each row ascending.
    plan.rowReach = *std::max_element(reach.begin(), reach.end());
    plan.firstRowStart.assign(size_t(sorted.tilesY) + 1, 0);
    uint64_t total = 0;
    for (int32_t ty = 0; ty < sorted.tilesY; ++ty) {
        plan.firstRowStart[size_t(ty)] = total;
        for (std::vector<uint64_t>& first : firstRows) {
            const uint64_t n = first[size_t(ty)];
            first[size_t(ty)] = total;
            total += n;
        }
    }
    plan.firstRowStart[size_t(sorted.tilesY)] = total;
    plan.byFirstRow.resize(count);
    pool.ParallelFor(parts, [&](int64_t part) {
        std::vector<uint64_t>& next = firstRows[size_t(part)];
        const SourceRange range = PartOf(part, parts, count);
        for (size_t s = range.first; s < range.last; ++s) {
            plan.byFirstRow[size_t(next[size_t(firstRowOf[s])]++)] = int32_t(s);
        }
    });
    return plan;
}

namespace {

// The sources whose first row lies within the plan's reach of `rows`, in
// ascending order: a superset of those that touch the band (the others add
// nothing to it), found through a bitmap so the order costs no sort.
std::vector<int32_t> BandCandidates(const SortedSources& sorted, const TilePlan& plan, TileRows rows) {
    std::vector<uint64_t> marked((sorted.sources.size() + 63) / 64, 0);
    const int32_t from = std::max(0, rows.first - plan.rowReach);
    size_t count = 0;
    for (int32_t ty = from; ty < rows.last; ++ty) {
        const uint64_t end = plan.firstRowStart[size_t(ty) + 1];
        for (uint64_t k = plan.firstRowStart[size_t(ty)]; k < end; ++k) {
            const uint32_t s = uint32_t(plan.byFirstRow[size_t(k)]);
            marked[s / 64] |= uint64_t{1} << (s % 64);
        }
        count += size_t(end - plan.firstRowStart[size_t(ty)]);
    }
    std::vector<int32_t> candidates;
    candidates.reserve(count);
    for (size_t w = 0; w < marked.size(); ++w) {
        for (uint64_t bits = marked[w]; bits != 0; bits &= bits - 1) {
            candidates.push_back(int32_t(w * 64 + size_t(std::countr_zero(bits))));
        }
    }
    return candidates;
}

}  // namespace

TileBand BuildTileBand(WorkerPool& pool, const SortedSources& sorted, const TilePlan& plan,
                       TileRows rows) {
    TileBand band;
    band.rows = rows;
    const size_t tiles = size_t(rows.last - rows.first) * size_t(sorted.tilesX);
    // With one band every source is a candidate.
    const bool every = plan.byFirstRow.empty();
    const std::vector<int32_t> candidates = every ? std::vector<int32_t>{} : BandCandidates(sorted, plan, rows);
    const size_t visits = every ? sorted.sources.size() : candidates.size();
    const int64_t parts = PartsFor(pool, visits);
    // Each part counts its sources per tile; parts are contiguous runs of
    // ascending sources, so placing part after part keeps every tile ascending.
    std::vector<std::vector<uint64_t>> cursor{size_t(parts)};
    // visit(first, last, s) for each row's run of tiles [first, last] that
    // source s touches, sources ascending.
    auto forEachRunOf = [&](int64_t part, auto&& visit) {
        const SourceRange range = PartOf(part, parts, visits);
        for (size_t k = range.first; k < range.last; ++k) {
            const size_t s = every ? k : size_t(candidates[k]);
            const TileSpan span = TilesOf(sorted.sources[s], sorted.width, sorted.height);
            const int32_t ty0 = std::max(span.ty0, rows.first);
            const int32_t ty1 = std::min(span.ty1, rows.last - 1);
            for (int32_t ty = ty0; ty <= ty1; ++ty) {
                const size_t row = size_t(ty - rows.first) * size_t(sorted.tilesX);
                visit(row + size_t(span.tx0), row + size_t(span.tx1), s);
            }
        }
    };
    auto forEachRun = [&](int64_t part, auto&& visit) {
        forEachRunOf(part, [&](size_t first, size_t last, size_t) { visit(first, last); });
    };
    pool.ParallelFor(parts, [&](int64_t part) {
        // A source adds one to a run of tiles in a row: counted as a step up
        // at the run's first tile and down after its last, then summed.
        std::vector<uint64_t>& count = cursor[size_t(part)];
        count.assign(tiles + 1, 0);
        // Checked while counting: a band beyond the cap fails before it is walked.
        uint64_t total = 0;
        forEachRun(part, [&](size_t first, size_t last) {
            ++count[first];
            --count[last + 1];
            total += last - first + 1;
            if (total > kMaxTileEntries) throw TileIndexOverflow();
        });
        uint64_t sum = 0;
        for (size_t t = 0; t < tiles; ++t) count[t] = sum += count[t];
        count.pop_back();
    });
    band.tileStart.assign(tiles + 1, 0);
    uint64_t total = 0;
    for (size_t t = 0; t < tiles; ++t) {
        band.tileStart[t] = total;
        for (std::vector<uint64_t>& count : cursor) {
            const uint64_t n = count[t];
            count[t] = total;
            total += n;
        }
        if (total > kMaxTileEntries) throw TileIndexOverflow();
    }
    band.tileStart[tiles] = total;
    band.tileSources.resize(size_t(total));
    pool.ParallelFor(parts, [&](int64_t part) {
        std::vector<uint64_t>& next = cursor[size_t(part)];
        forEachRunOf(part, [&](size_t first, size_t last, size_t s) {
            for (size_t t = first; t <= last; ++t) band.tileSources[size_t(next[t]++)] = int32_t(s);
        });
    });
    return band;
}

OrderedSources BuildSmearSources(int32_t width, int32_t height, const float* vectorX,
                                 const float* vectorY, const float* depthPlane,
                                 bool depthOrdering, int32_t orderingPrecision,
                                 float vectorScale) {
    WorkerPool pool(1);
    SortedSources sorted = SortSources(pool, width, height, vectorX, vectorY, depthPlane,
                                       depthOrdering, orderingPrecision, vectorScale);
    TileBand band = BuildTileBand(pool, sorted, TilePlan{}, {0, sorted.tilesY});
    OrderedSources out;
    out.tilesX = sorted.tilesX;
    out.sources = std::move(sorted.sources);
    out.depth = std::move(sorted.depth);
    out.tileStart = std::move(band.tileStart);
    out.tileSources = std::move(band.tileSources);
    return out;
}

}  // namespace tessaroon
