#include "smear/SmearTiles.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "smear/SmearPixel.h"

namespace tessaroon {

namespace {

constexpr int32_t kTilePixels = kSmearTileSize * kSmearTileSize;

// One tile's rows of the band, held apart by channel while its sources land.
struct TileBlock {
    int32_t x0, x1, y0, y1;  // frame pixels [x0, x1) x [y0, y1)
    SmearColour colour[kTilePixels];
    float depth[kTilePixels];

    SmearColour& At(int32_t x, int32_t y) { return colour[(y - y0) * kSmearTileSize + (x - x0)]; }
};

// floor(v) for v within int32 range.
int32_t FloorToInt(float v) {
    const int32_t t = int32_t(v);
    return float(t) > v ? t - 1 : t;
}

// Where a segment can reach in each row: |across| < 1 and |along| < half its
// length hold on column intervals whose centres move linearly with the row.
// A row keeps the integers of the open interval one pixel wider on each side
// than the estimate, several times what the estimate's rounding and that of
// the per-pixel test can move it. An estimate is used only where that holds;
// elsewhere the box bounds the row and the per-pixel test decides.
struct RowReach {
    float acrossSlope, acrossHalf;  // half 0: no estimate
    float alongSlope, alongHalf;
};

RowReach RowReachOf(const SmearAxis& axis) {
    RowReach r{0.0f, 0.0f, 0.0f, 0.0f};
    const float aux = std::fabs(axis.ux), auy = std::fabs(axis.uy);
    if (auy >= 1e-3f) {
        r.acrossSlope = axis.ux / axis.uy;
        r.acrossHalf = 1.0f / auy + 1.0f;
    }
    if (aux >= 1e-2f && axis.halfLength + 2.0f < 2e5f * aux) {
        r.alongSlope = -axis.uy / axis.ux;
        r.alongHalf = axis.halfLength / aux + 1.0f;
    }
    return r;
}

// Narrows [lo, hi], column offsets within the box, for row offset ey. The
// float ends stay within [lo - 1, hi + 1], so the conversions are in range.
void ReachableColumns(const RowReach& r, float ey, int32_t& lo, int32_t& hi) {
    float flo = float(lo) - 1.0f, fhi = float(hi) + 1.0f;
    if (r.acrossHalf > 0.0f) {
        const float c = ey * r.acrossSlope;
        flo = std::max(flo, c - r.acrossHalf);
        fhi = std::min(fhi, c + r.acrossHalf);
    }
    if (r.alongHalf > 0.0f) {
        const float c = ey * r.alongSlope;
        flo = std::max(flo, c - r.alongHalf);
        fhi = std::min(fhi, c + r.alongHalf);
    }
    fhi = std::max(fhi, flo);
    lo = FloorToInt(flo) + 1;
    hi = -FloorToInt(-fhi) - 1;
}

// Across is monotone in the column, rounding included, so when both ends of
// a row lie a full pixel or more to the same side, every pixel between does:
// a row beside a level segment costs two evaluations instead of sixteen.
bool WholeRowAcross(const SmearAxis& axis, float exLo, float exHi, float ey) {
    const float a = SmearAcross(axis, exLo, ey), b = SmearAcross(axis, exHi, ey);
    return (a >= 1.0f && b >= 1.0f) || (a <= -1.0f && b <= -1.0f);
}

// How far a source reaches from its own pixel along one axis: its half
// vector plus the segment's width, with a pixel to spare.
int64_t Reach(float component) { return int64_t(std::fabs(component) * 0.5f + 2.0f); }

// The pixels of one tile block that a source reaches and the depth test lets
// through, gathered first so the falloffs, exponentials included, run in a
// tight loop of their own.
struct Reached {
    int32_t count;
    int32_t cell[kTilePixels];
    float ramp[kTilePixels];
    float tau[kTilePixels];  // becomes the falloff
    float depthFactor[kTilePixels];
};

void GatherReached(const Source& q, const SmearAxis& axis, const SmearTerms& terms,
                   const TileBlock& block, Reached& out) {
    out.count = 0;
    const int64_t reachX = Reach(q.dx), reachY = Reach(q.dy);
    const int32_t ya = int32_t(std::max<int64_t>(block.y0, q.y - reachY));
    const int32_t yb = int32_t(std::min<int64_t>(block.y1 - 1, q.y + reachY));
    const int32_t colLo = int32_t(std::max<int64_t>(block.x0 - q.x, -reachX));
    const int32_t colHi = int32_t(std::min<int64_t>(block.x1 - 1 - q.x, reachX));
    if (ya > yb || colLo > colHi) return;
    const RowReach reach = RowReachOf(axis);
    for (int32_t y = ya; y <= yb; ++y) {
        const float ey = float(y - q.y);
        int32_t lo = colLo, hi = colHi;
        ReachableColumns(reach, ey, lo, hi);
        if (lo > hi || WholeRowAcross(axis, float(lo), float(hi), ey)) continue;
        const int32_t rowCell = (y - block.y0) * kSmearTileSize + q.x - block.x0;
        for (int32_t ex = lo; ex <= hi; ++ex) {
            if (ex == 0 && y == q.y) continue;  // a pixel never receives its own smear
            float ramp, tau;
            if (!SmearReach<SmearCpuForm>(axis, float(ex), ey, ramp, tau)) continue;
            const int32_t cell = rowCell + ex;
            const float factor = SmearDepthFactorFor(terms, block.depth[cell], q.depth);
            if (factor <= 0.0f) continue;
            out.cell[out.count] = cell;
            out.ramp[out.count] = ramp;
            out.tau[out.count] = tau;
            out.depthFactor[out.count] = factor;
            ++out.count;
        }
    }
}

template <int32_t Curve>
void FalloffsOf(float* tau, int32_t n) {
    for (int32_t i = 0; i < n; ++i) tau[i] = SmearFalloff<SmearCpuForm>(Curve, tau[i]);
}

void Falloffs(int32_t curve, float* tau, int32_t n) {
    switch (curve) {
        case 2: FalloffsOf<2>(tau, n); break;
        case 3: FalloffsOf<3>(tau, n); break;
        case 4: FalloffsOf<4>(tau, n); break;
        default: FalloffsOf<1>(tau, n); break;
    }
}

void SmearSourceOverTile(const Source& q, const SmearColour& c, const SmearTerms& terms,
                         TileBlock& block, Reached& reached) {
    const float coverage = SmearCoverage(c);
    if (coverage <= 0.0f) return;  // alpha 0 covers nothing anywhere
    GatherReached(q, SmearAxisOf(q), terms, block, reached);
    Falloffs(terms.falloffCurve, reached.tau, reached.count);
    for (int32_t i = 0; i < reached.count; ++i) {
        const float w = SmearScaledWeight(reached.ramp[i], reached.tau[i], reached.depthFactor[i], terms);
        if (w <= kSmearMinWeight) continue;
        SmearCompositeCovered<SmearCpuForm>(block.colour[reached.cell[i]], w, c, coverage);
    }
}

void SmearTile(const SmearChunk& chunk, const SmearTerms& terms, int32_t tx, int32_t ty,
               int32_t y0, int32_t y1, TileBlock& block, Reached& reached) {
    const OrderedSources& os = *chunk.sources;
    const size_t width = size_t(chunk.width);
    block.x0 = tx * kSmearTileSize;
    block.x1 = std::min(chunk.width, block.x0 + kSmearTileSize);
    block.y0 = y0;
    block.y1 = y1;
    const CpuPixelFetch fetch{chunk.pixels, chunk.width};
    for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = block.x0; x < block.x1; ++x) {
            block.At(x, y) = fetch(x, y);
            block.depth[(y - y0) * kSmearTileSize + (x - block.x0)] = os.depth[size_t(y) * width + size_t(x)];
        }
    }
    const size_t t = size_t(ty) * size_t(os.tilesX) + size_t(tx);
    // Without strength every weight is 0: the pixels stay as they are.
    const uint64_t end = terms.strength > 0.0f ? os.tileStart[t + 1] : os.tileStart[t];
    for (uint64_t k = os.tileStart[t]; k < end; ++k) {
        const Source& q = os.sources[size_t(os.tileSources[k])];
        SmearSourceOverTile(q, fetch(q.x, q.y), terms, block, reached);
    }
    for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = block.x0; x < block.x1; ++x) {
            chunk.result[size_t(y) * width + size_t(x)] = ToPixelRGBA(block.At(x, y));
        }
    }
}

}  // namespace

void SmearTileRows(const SmearChunk& chunk, int32_t firstRow, int32_t lastRow) {
    const SmearSettings& s = *chunk.settings;
    const SmearTerms terms =
        MakeSmearTerms(chunk.depthOrdering, s.smearStrength, s.falloffCurve, s.depthTolerance);
    TileBlock block;
    Reached reached;
    for (int32_t y0 = firstRow; y0 < lastRow;) {
        const int32_t ty = y0 / kSmearTileSize;
        const int32_t y1 = std::min(lastRow, (ty + 1) * kSmearTileSize);
        for (int32_t tx = 0; tx < chunk.sources->tilesX; ++tx) SmearTile(chunk, terms, tx, ty, y0, y1, block, reached);
        y0 = y1;
    }
}

}  // namespace tessaroon
