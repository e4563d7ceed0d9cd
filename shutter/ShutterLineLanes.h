// ShutterLines.h's landing for the lane operations L (smear/*Lanes.h). Only
// the ShutterLines*.cpp files include this, each after switching to its
// instruction set and after every header but the lanes' own.
#pragma once

#include <bit>

namespace tessaroon {

template <class L>
struct ShutterLineLanding {
    using F = typename L::F;
    using M = typename L::M;
    static constexpr int32_t kWidth = L::kWidth;
    static constexpr int32_t kBlocks = kShutterCpuTileSize / kWidth;
    static constexpr int32_t kTile = kShutterCpuTileSize;

    // ShutterFloor in every lane, as a float.
    static F Floor(F v) {
        const F t = L::ToFloat(L::Truncate(v));
        return L::Select(L::Less(v, t), L::Sub(t, L::Set(1.0f)), t);
    }

    // ShutterTentArea in every lane.
    static F TentArea(F u) {
        const F one = L::Set(1.0f), half = L::Set(0.5f);
        const F a = L::Add(u, one);
        const F b = L::Sub(one, u);
        F r = L::Sub(one, L::Mul(L::Mul(half, b), b));
        r = L::Select(L::LessEq(u, L::Set(0.0f)), L::Mul(L::Mul(half, a), a), r);
        r = L::Select(L::GreaterEq(u, one), one, r);
        return L::Select(L::LessEq(u, L::Set(-1.0f)), L::Set(0.0f), r);
    }

    // ShutterAdd in the lanes of cells [cell, cell + kWidth) of slice k,
    // first pixel li; w is 0 in lanes the mover does not cover.
    static void Add(ShutterTileState& st, int32_t k, int32_t li, F w, const ShutterLineJob& job) {
        const int32_t cell = k * ShutterTileState::kPixels + li;
        const F zero = L::Set(0.0f);
        M active = L::And(L::Less(zero, w), L::Less(zero, L::Load(st.free + cell)));
        if (L::Bits(active) == 0) return;
        F weight = L::Load(st.weight + cell);
        const F front = L::Load(st.front + cell);
        M held = L::Less(zero, weight);
        const F depth = L::Set(job.depth);
        const M closing =
            L::AndNot(L::GreaterEq(depth, L::Sub(front, L::Set(job.tolerance))), L::And(active, held));
        F sums[4] = {L::Load(st.c0 + cell), L::Load(st.c1 + cell), L::Load(st.c2 + cell), L::Load(st.alpha + cell)};
        if (L::Bits(closing) != 0) Close(st, li, cell, closing, active, held, weight, sums);
        L::Store(st.front + cell, L::Select(L::AndNot(held, active), depth, front));
        L::Store(st.weight + cell, L::Select(active, L::Add(weight, w), weight));
        Accumulate(st.c0 + cell, active, w, sums[0], job.colour.c0);
        Accumulate(st.c1 + cell, active, w, sums[1], job.colour.c1);
        Accumulate(st.c2 + cell, active, w, sums[2], job.colour.c2);
        Accumulate(st.alpha + cell, active, w, sums[3], job.colour.alpha);
    }

    static void Accumulate(float* sum, M active, F w, F s, float c) {
        L::Store(sum, L::Select(active, L::Add(s, L::Mul(w, L::Set(c))), s));
    }

    // ShutterClose in the lanes where a farther surface arrives: the open
    // layer goes into the pixel's sum over slices (in double, lane by lane)
    // and is emptied; a lane left with nothing free is closed for good and
    // takes nothing more. The others are left as they are.
    static void Close(ShutterTileState& st, int32_t li, int32_t cell, M closing, M& active, M& held, F& weight,
                      F sums[4]) {
        const F zero = L::Set(0.0f), one = L::Set(1.0f);
        const F free = L::Load(st.free + cell);
        const F covered = L::Select(L::Less(weight, one), weight, one);
        const F take = L::Select(L::Less(covered, free), covered, free);
        // Lanes that do not close divide by one, not by a weight that may be
        // nothing; their result is not used.
        const F scale = L::Div(take, L::Select(closing, weight, one));
        for (int32_t c = 0; c < 4; ++c) L::AddWidened(&st.acc[c][li], L::Mul(scale, sums[c]), closing);
        F left = L::Sub(free, take);
        left = L::Select(L::Less(left, L::Set(kShutterNegligibleFree)), zero, left);
        const M done = L::AndNot(L::Less(zero, left), closing);
        for (uint32_t bits = uint32_t(L::Bits(done)); bits != 0; bits &= bits - 1) st.Closed(li + std::countr_zero(bits), 1);
        L::Store(st.free + cell, L::Select(closing, left, free));
        weight = L::Select(closing, zero, weight);
        for (int32_t c = 0; c < 4; ++c) sums[c] = L::Select(closing, zero, sums[c]);
        held = L::AndNot(closing, held);
        active = L::AndNot(done, active);
    }

    static void Land(const ShutterLineJob& job, ShutterTileState& st) {
        const ShutterPath& path = job.path;
        const F zero = L::Set(0.0f), one = L::Set(1.0f), half = L::Set(0.5f);
        const F per = L::Set(path.perMajor), slices = L::Set(float(kShutterSlices));
        // Each block of columns' window, minor position and slices
        // (ShutterColumnOf, ShutterSliceAt), lanes outside the columns tried
        // left out.
        F t0s[kBlocks], t1s[kBlocks], bs[kBlocks], ds[kBlocks], q0v[kBlocks], kFirsts[kBlocks], kLasts[kBlocks];
        M wholes[kBlocks], valids[kBlocks];
        bool anyValid = false;
        const int32_t blockFirst = (job.pFirst - job.major0) / kWidth, blockLast = (job.pLast - job.major0) / kWidth;
        for (int32_t b = blockFirst; b <= blockLast; ++b) {
            const F p = L::Columns(float(job.major0 + b * kWidth));
            const F d = L::Sub(p, L::Set(path.a0));
            const F u0 = L::Mul(L::Sub(d, one), per), u1 = L::Mul(L::Add(d, one), per);
            const M swap = L::Less(u1, u0);
            F t0 = L::Select(swap, u1, u0), t1 = L::Select(swap, u0, u1);
            const M whole = L::And(L::Less(L::Set(-0.5f), t0), L::Less(t1, L::Set(0.5f)));
            t0 = L::Select(L::Less(t0, L::Set(-0.5f)), L::Set(-0.5f), t0);
            t1 = L::Select(L::Less(L::Set(0.5f), t1), L::Set(0.5f), t1);
            const M inRange = L::And(L::GreaterEq(p, L::Set(float(job.pFirst))), L::LessEq(p, L::Set(float(job.pLast))));
            const M valid = L::And(L::Less(t0, t1), inRange);
            F tc = L::Mul(d, per);
            tc = L::Select(L::Less(tc, t0), t0, tc);
            tc = L::Select(L::Less(t1, tc), t1, tc);
            const F minor = L::Add(L::Set(path.b0), L::Mul(tc, L::Set(path.mb)));
            const F q0 = Floor(minor);
            const auto slice = [&](F t) {
                return L::ToFloat(L::Min(L::Max(L::Truncate(L::Mul(L::Add(t, half), slices)), L::SetInt(0)),
                                         L::SetInt(kShutterSlices - 1)));
            };
            t0s[b] = t0;
            t1s[b] = t1;
            bs[b] = minor;
            q0v[b] = q0;
            ds[b] = d;
            wholes[b] = whole;
            valids[b] = valid;
            kFirsts[b] = slice(t0);
            kLasts[b] = slice(t1);
            anyValid = anyValid || L::Bits(valid) != 0;
        }
        if (!anyValid) return;
        // The lines and slices any column meets.
        const F none = L::Set(std::numeric_limits<float>::infinity());
        const F noneBelow = L::Set(-std::numeric_limits<float>::infinity());
        F qLoV = none, qHiV = noneBelow, kLoV = none, kHiV = noneBelow;
        for (int32_t b = blockFirst; b <= blockLast; ++b) {
            qLoV = L::Min(qLoV, L::Select(valids[b], q0v[b], none));
            qHiV = L::Max(qHiV, L::Select(valids[b], L::Add(q0v[b], one), noneBelow));
            kLoV = L::Min(kLoV, L::Select(valids[b], kFirsts[b], none));
            kHiV = L::Max(kHiV, L::Select(valids[b], kLasts[b], noneBelow));
        }
        // Whole numbers or infinities, never NaN: the order of the reduction
        // cannot show.
        const float qLo = L::LeastLane(qLoV), qHi = L::GreatestLane(qHiV);
        const float kLo = L::LeastLane(kLoV), kHi = L::GreatestLane(kHiV);
        const int32_t lineFirst = qLo > float(job.minor0) ? int32_t(qLo) : job.minor0;
        const int32_t lineLast = qHi < float(job.minorLast) ? int32_t(qHi) : job.minorLast;
        if (lineLast < lineFirst) return;
        // Each line's coverage across (ShutterTent), in the lanes whose
        // column meets that line.
        F across[kTile][kBlocks];
        M lineMasks[kTile][kBlocks];
        int32_t lineBits[kTile][kBlocks];
        int32_t anyLine[kBlocks] = {};
        for (int32_t q = lineFirst; q <= lineLast; ++q) {
            const F qf = L::Set(float(q));
            for (int32_t b = blockFirst; b <= blockLast; ++b) {
                const F a = L::Sub(one, L::Abs(L::Sub(bs[b], qf)));
                const M near = L::Or(L::Equal(q0v[b], qf), L::Equal(L::Add(q0v[b], one), qf));
                const M m = L::And(L::And(valids[b], near), L::Less(zero, a));
                across[q - job.minor0][b] = a;
                lineMasks[q - job.minor0][b] = m;
                lineBits[q - job.minor0][b] = L::Bits(m);
                anyLine[b] |= L::Bits(m);
            }
        }
        // A resting pixel's own source goes in before the first mover that
        // comes after it in the composite order (ShutterBefore: a nearer
        // depth first, equal ones in scan order).
        if (st.restingPixels > 0) {
            const F depth = L::Set(job.depth);
            for (int32_t q = lineFirst; q <= lineLast; ++q) {
                const int32_t r = q - job.minor0;
                for (int32_t b = blockFirst; b <= blockLast; ++b) {
                    if (lineBits[r][b] == 0) continue;
                    const int32_t base = r * kTile + b * kWidth;
                    const F rest = L::Load(st.restDepth + base);
                    int32_t before = L::Bits(L::And(lineMasks[r][b], L::Less(depth, rest)));
                    const int32_t tied = L::Bits(L::And(lineMasks[r][b], L::Equal(depth, rest)));
                    for (int32_t i = 0; i < kWidth; ++i) {
                        if ((tied >> i & 1) == 0) continue;
                        const int32_t major = job.major0 + b * kWidth + i;
                        const int32_t x = path.xMajor ? major : q, y = path.xMajor ? q : major;
                        if (ShutterBefore(st.restDepth[base + i], y, x, job.depth, job.y, job.x)) before |= 1 << i;
                    }
                    for (int32_t i = 0; i < kWidth; ++i) {
                        if ((before >> i & 1) != 0) st.AddResting(base + i, job.tolerance);
                    }
                }
            }
        }
        const float wholeCoverage = float(kShutterSlices) * fabsf(path.perMajor);
        for (int32_t k = int32_t(kLo); k <= int32_t(kHi); ++k) {
            const F lo = L::Set(-0.5f + float(k) / float(kShutterSlices));
            const F hi = L::Set(-0.5f + float(k + 1) / float(kShutterSlices));
            const F kv = L::Set(float(k));
            for (int32_t b = blockFirst; b <= blockLast; ++b) {
                const M inSlice = L::And(L::LessEq(kFirsts[b], kv), L::LessEq(kv, kLasts[b]));
                if ((L::Bits(inSlice) & anyLine[b]) == 0) continue;
                // ShutterSliceCoverage.
                const F s0 = L::Max(t0s[b], lo), s1 = L::Min(t1s[b], hi);
                const M met = L::Less(s0, s1);
                const M all = L::And(wholes[b], L::And(L::Equal(s0, t0s[b]), L::Equal(s1, t1s[b])));
                const F ma = L::Set(path.ma);
                const F area = L::Sub(TentArea(L::Sub(L::Mul(s1, ma), ds[b])), TentArea(L::Sub(L::Mul(s0, ma), ds[b])));
                F along = L::Mul(L::Mul(area, slices), per);
                along = L::Select(all, L::Set(wholeCoverage), along);
                along = L::Select(met, along, zero);
                for (int32_t q = lineFirst; q <= lineLast; ++q) {
                    const int32_t r = q - job.minor0;
                    if ((L::Bits(inSlice) & lineBits[r][b]) == 0) continue;
                    const M lanes = L::And(inSlice, lineMasks[r][b]);
                    Add(st, k, r * kTile + b * kWidth, L::Select(lanes, L::Mul(along, across[r][b]), zero), job);
                }
            }
        }
    }
};

}  // namespace tessaroon
