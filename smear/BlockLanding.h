// Lands sources on a TileBlock with the lanes of one instruction set, L: a
// batch of sources is prepared at once (SourceBatch.h), then each source in
// turn over the rows it reaches, in groups of L::kWidth cells, every lane
// doing exactly what SmearPixel does at its pixel. A lane that fails the
// reach test gets a weight of at most 0 (its ramp or its falloff is 0 or
// below, and every other factor lies in [0, 1]), and so does one the depth
// test blocks: the weight's threshold alone decides, as it does for the
// per-pixel walk after those tests.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "smear/ExactExpLanes.h"
#include "smear/SegmentReach.h"
#include "smear/SmearAccumulate.h"
#include "smear/SmearPixel.h"
#include "smear/SourceBatch.h"
#include "smear/TileBlock.h"

#if defined(_MSC_VER) && !defined(__clang__)
#define TESSAROON_LANDING_INLINE __forceinline
#else
#define TESSAROON_LANDING_INLINE inline __attribute__((always_inline))
#endif

namespace tessaroon {

// SmearDepthFactor's cases for a whole render: no ordering (every factor 1,
// which leaves a weight's bits as they are), a tolerance of 0 or below (a
// source behind is blocked), or the smoothstep.
enum class DepthTest { kNone, kStep, kSmooth };

template <class L, int32_t kCurve, DepthTest kDepth>
class BlockLanding {
public:
    using F = typename L::F;
    using M = typename L::M;
    using Batch = SourceBatch<L>;

    BlockLanding(const SmearTerms& terms, TileBlock& block)
        : block_(block),
          strength_(L::Set(terms.strength)),
          tolerance_(L::Set(terms.depthTolerance)) {}

    // Lands the batch's sources in order; batch.source, colour and count set.
    TESSAROON_LANDING_INLINE void Land(Batch& batch) const {
        TileBlock& b = block_;
        batch.Prepare(b.x0, b.x1, b.y0, b.y1);
        for (int32_t i = 0; i < batch.count; ++i) {
            const int32_t work = batch.work[i];
            if (work == 0) continue;
            if ((work & Batch::kWhole) != 0) {
                LandWhole(b, batch, i);
                continue;
            }
            for (int32_t rows = work & (Batch::kWhole - 1); rows != 0; rows &= rows - 1) {
                const int32_t j = std::countr_zero(uint32_t(rows));
                const int32_t row = batch.rowLo[i] + j;
                const RowLanes r{L::Set(batch.uxEy[j][i]), L::Set(batch.uyEy[j][i]),
                                 OwnColumn(row)};
                for (int32_t g = 0; g < Batch::kGroups; ++g) {
                    if ((work & Batch::kGroup << g) == 0) continue;
                    const int32_t cell = g * L::kWidth;
                    LandGroup<false>(b, LanesOf(batch, i), r, batch.rowCell[j][i] + cell,
                                     cell - batch.sourceColumn[i]);
                }
            }
        }
    }

private:
    struct SourceLanes {
        F ux, uy, halfLength, depth, coverage, c0, c1, c2;
    };
    struct RowLanes {
        F uxEy, uyEy;
        F ownEx;  // ex of the source's own pixel in this row, or one no column has
    };

    static F OwnColumn(int32_t row) { return L::Set(row == 0 ? 0.0f : 0.5f); }

    static constexpr int32_t kEveryLane = int32_t((uint32_t{1} << L::kWidth) - 1);

    static SourceLanes LanesOf(const Batch& batch, int32_t i) {
        const SmearColour& c = batch.colour[i];
        return {L::Set(batch.ux[i]),       L::Set(batch.uy[i]),
                L::Set(batch.halfLength[i]), L::Set(batch.source[i]->depth),
                L::Set(batch.coverage[i]), L::Set(c.c0),
                L::Set(c.c1),              L::Set(c.c2)};
    }

    // Source i row by row: a tall window, or a coverage that needs alpha
    // tested too.
    void LandWhole(TileBlock& b, const Batch& batch, int32_t i) const {
        const SmearAxis axis{batch.ux[i], batch.uy[i], batch.halfLength[i]};
        SegmentWindow w{batch.rowLo[i], batch.rowHi[i], batch.colLo[i], batch.colHi[i]};
        if (w.rowHi - w.rowLo + 1 >= kBandedRows) NarrowRowsByBands(axis, w);
        const SourceLanes s = LanesOf(batch, i);
        const int32_t column = batch.sourceColumn[i];
        const int32_t first = (w.colLo + column) & -L::kWidth, last = w.colHi + column;
        const float colLo = float(w.colLo), colHi = float(w.colHi);
        for (int32_t row = w.rowLo; row <= w.rowHi; ++row) {
            const float ey = float(row);
            if (WholeRowAcross(axis, colLo, colHi, ey)) continue;
            const RowLanes r{L::Set(axis.ux * ey), L::Set(axis.uy * ey), OwnColumn(row)};
            const int32_t rowCell = (batch.source[i]->y + row - b.y0) * kSmearTileSize;
            for (int32_t g = first; g <= last; g += L::kWidth) {
                LandGroup<true>(b, s, r, rowCell + g, g - column);
            }
        }
    }

    // tau in [0, 1].
    static F Falloff(F tau) {
        const F one = L::Set(1.0f);
        if constexpr (kCurve == 4) {
            // e >= e^-5, the floor, as ExactExp is monotone: no lower clamp.
            const F e = L::Exp(L::Mul(L::Set(-5.0f), tau));
            const F scaled = L::Div(L::Sub(e, L::Set(kExpFalloffFloor)), L::Set(kExpFalloffRange));
            return L::Min(scaled, one);
        } else {
            const F rest = L::Sub(one, tau);
            if constexpr (kCurve == 2) return L::Mul(rest, rest);
            if constexpr (kCurve == 3) return L::Mul(L::Mul(rest, rest), rest);
            return rest;
        }
    }

    // Block cells [cell, cell + kWidth), the first ex0 columns from the
    // source. Above the weight's threshold alpha can be 0 only for a tiny
    // coverage (SourceBatch.h): kTestAlpha for those.
    template <bool kTestAlpha>
    TESSAROON_LANDING_INLINE void LandGroup(TileBlock& b, const SourceLanes& s, const RowLanes& r,
                                            int32_t cell, int32_t ex0) const {
        const F zero = L::Set(0.0f), one = L::Set(1.0f);
        F delta = zero;
        if constexpr (kDepth != DepthTest::kNone) {
            // SmearBlockedBehind in lanes: a source that far behind every
            // cell of the group has a weight of 0 on each, nothing to work
            // out. (delta / tolerance rounds to 1 or more exactly when delta
            // >= tolerance; a NaN delta, left out here, has a factor of 1.)
            delta = L::Sub(L::Load(b.depth + cell), s.depth);
            const M behind = kDepth == DepthTest::kStep ? L::NotLessEq(delta, zero)
                                                        : L::GreaterEq(delta, tolerance_);
            if (L::Bits(behind) == kEveryLane) return;
        }
        // Exact: column offsets stay far below 2^24.
        const F ex = L::Columns(float(ex0));
        const F ramp = L::Sub(one, L::Abs(L::Sub(L::Mul(s.uy, ex), r.uxEy)));
        const F along = L::Abs(L::Add(L::Mul(s.ux, ex), r.uyEy));
        // along / halfLength is never negative or NaN: no lower clamp.
        F w = L::Mul(L::Mul(ramp, Falloff(L::Min(L::Div(along, s.halfLength), one))), strength_);
        M skip = L::Equal(ex, r.ownEx);
        if constexpr (kDepth != DepthTest::kNone) {
            if constexpr (kDepth == DepthTest::kStep) {
                // A factor of 0 where the source lies behind, else 1.
                skip = L::Or(skip, L::NotLessEq(delta, zero));
            } else {
                // Where the source is in front, r = 0 and the factor is 1.
                const F rt = L::Min(L::Max(L::Div(delta, tolerance_), zero), one);
                const F rise = L::Mul(L::Mul(rt, rt), L::Sub(L::Set(3.0f), L::Add(rt, rt)));
                w = L::Mul(w, L::Sub(one, rise));
            }
        }
        const F alpha = L::Mul(w, s.coverage);
        skip = L::Or(skip, L::LessEq(w, L::Set(kSmearMinWeight)));
        if constexpr (kTestAlpha) skip = L::Or(skip, L::LessEq(alpha, zero));
        const F keep = L::Sub(one, alpha);
        const F c0 = L::Load(b.c0 + cell), c1 = L::Load(b.c1 + cell), c2 = L::Load(b.c2 + cell);
        const F a = L::Load(b.alpha + cell);
        L::Store(b.c0 + cell, L::Select(skip, c0, L::Add(L::Mul(w, s.c0), L::Mul(keep, c0))));
        L::Store(b.c1 + cell, L::Select(skip, c1, L::Add(L::Mul(w, s.c1), L::Mul(keep, c1))));
        L::Store(b.c2 + cell, L::Select(skip, c2, L::Add(L::Mul(w, s.c2), L::Mul(keep, c2))));
        L::Store(b.alpha + cell, L::Select(skip, a, L::Add(L::Mul(keep, a), alpha)));
    }

    TileBlock& block_;
    F strength_, tolerance_;
};

// Calls run.template operator()<kCurve, kDepth>() for the render's falloff
// (SmearFalloff's numbers; anything else is linear) and depth test.
template <class Run>
void WithLandingModes(const SmearTerms& terms, Run&& run) {
    const auto withDepth = [&]<int32_t kCurve>() {
        if (!terms.depthOrdering) {
            run.template operator()<kCurve, DepthTest::kNone>();
        } else if (terms.depthTolerance <= 0.0f) {
            run.template operator()<kCurve, DepthTest::kStep>();
        } else {
            run.template operator()<kCurve, DepthTest::kSmooth>();
        }
    };
    switch (terms.falloffCurve) {
        case 2: withDepth.template operator()<2>(); break;
        case 3: withDepth.template operator()<3>(); break;
        case 4: withDepth.template operator()<4>(); break;
        default: withDepth.template operator()<1>(); break;
    }
}

// The tile's list [first, end), each source in the colour frame.pixels holds
// at its place; sources behind every pixel of the block are left out.
template <class L>
void LandSourcesWith(const SmearFrame& f, const int32_t* first, const int32_t* end,
                     TileBlock& block) {
    WithLandingModes(f.terms, [&]<int32_t kCurve, DepthTest kDepth>() {
        constexpr int32_t kWidth = L::kWidth;
        constexpr ptrdiff_t kPrefetchAhead = 2 * kWidth;
        const BlockLanding<L, kCurve, kDepth> landing(f.terms, block);
        const CpuPixelFetch fetch{f.pixels, f.width};
        SourceBatch<L> batch;
        for (const int32_t* k = first; k < end;) {
            batch.count = 0;
            while (batch.count < kWidth && k < end) {
                if (end - k > kPrefetchAhead) AskForRecord(f.sources[size_t(k[kPrefetchAhead])]);
                const Source& q = f.sources[size_t(*k++)];
                // Behind every pixel of the block: it adds nothing here.
                if (SmearBlockedBehind(f.terms, block.farthest, q.depth)) continue;
                batch.source[batch.count] = &q;
                batch.colour[batch.count++] = fetch(q.x, q.y);
            }
            if (batch.count == 0) break;
            for (int32_t i = batch.count; i < kWidth; ++i) {
                batch.source[i] = batch.source[batch.count - 1];
                batch.colour[i] = batch.colour[batch.count - 1];
            }
            landing.Land(batch);
        }
    });
}

template <class L>
void LandSourceWith(const Source& q, const SmearColour& c, const SmearTerms& terms,
                    TileBlock& block) {
    WithLandingModes(terms, [&]<int32_t kCurve, DepthTest kDepth>() {
        SourceBatch<L> batch;
        for (int32_t i = 0; i < L::kWidth; ++i) {
            batch.source[i] = &q;
            batch.colour[i] = c;
        }
        batch.count = 1;
        BlockLanding<L, kCurve, kDepth>(terms, block).Land(batch);
    });
}

// The kernel's entries for the lanes L. Each leaves the wide registers clean
// for code built for narrower sets.
template <class L>
void LandSourcesEntry(const SmearFrame& f, const int32_t* first, const int32_t* end,
                      TileBlock& block) {
    LandSourcesWith<L>(f, first, end, block);
    L::Leave();
}

template <class L>
void LandSourceEntry(const Source& q, const SmearColour& c, const SmearTerms& terms,
                     TileBlock& block) {
    LandSourceWith<L>(q, c, terms, block);
    L::Leave();
}

template <class L>
void ExpEntry(const float* x, float* out, size_t n) {
    ExpOfArray<L>(x, out, n);
    L::Leave();
}

template <class L>
constexpr TileKernel TileKernelOf() {
    return {LandSourcesEntry<L>, LandSourceEntry<L>, ExpEntry<L>};
}

}  // namespace tessaroon
