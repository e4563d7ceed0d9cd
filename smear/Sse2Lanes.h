// The tile kernels' lane operations in SSE2, which every x86-64 processor
// has: four floats a vector, the exponential's polynomial two doubles at a
// time.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "smear/ExactExpLanes.h"
#include "smear/ExpTable.h"
#include "smear/Source.h"

namespace tessaroon {

struct Sse2Lanes {
    using F = __m128;
    using I = __m128i;
    using M = F;  // a mask: all bits set where true
    static constexpr int32_t kWidth = 4;

    static void Leave() {}

    static F Set(float v) { return _mm_set1_ps(v); }
    static F Load(const float* p) { return _mm_loadu_ps(p); }
    static void Store(float* p, F v) { _mm_storeu_ps(p, v); }
    static F Add(F a, F b) { return _mm_add_ps(a, b); }
    static F Sub(F a, F b) { return _mm_sub_ps(a, b); }
    static F Mul(F a, F b) { return _mm_mul_ps(a, b); }
    static F Div(F a, F b) { return _mm_div_ps(a, b); }
    static F Abs(F a) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), a); }
    // a > b ? a : b and a < b ? a : b, lane by lane: b where a is NaN.
    static F Max(F a, F b) { return _mm_max_ps(a, b); }
    static F Min(F a, F b) { return _mm_min_ps(a, b); }
    // The least and the greatest lane, of lanes that hold no NaN.
    static float LeastLane(F a) {
        a = _mm_min_ps(a, _mm_shuffle_ps(a, a, _MM_SHUFFLE(1, 0, 3, 2)));
        return _mm_cvtss_f32(_mm_min_ss(a, _mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 3, 0, 1))));
    }
    static float GreatestLane(F a) {
        a = _mm_max_ps(a, _mm_shuffle_ps(a, a, _MM_SHUFFLE(1, 0, 3, 2)));
        return _mm_cvtss_f32(_mm_max_ss(a, _mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 3, 0, 1))));
    }

    // Comparisons are false for NaN but NotLessEq.
    static M Equal(F a, F b) { return _mm_cmpeq_ps(a, b); }
    static M Less(F a, F b) { return _mm_cmplt_ps(a, b); }
    static M LessEq(F a, F b) { return _mm_cmple_ps(a, b); }
    static M GreaterEq(F a, F b) { return _mm_cmpge_ps(a, b); }
    static M NotLessEq(F a, F b) { return _mm_cmpnle_ps(a, b); }
    static M And(M a, M b) { return _mm_and_ps(a, b); }
    static M Or(M a, M b) { return _mm_or_ps(a, b); }
    static M AndNot(M a, M b) { return _mm_andnot_ps(a, b); }  // b and not a
    // a where m is set, else b.
    static F Select(M m, F a, F b) { return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b)); }
    static int32_t Bits(M m) { return _mm_movemask_ps(m); }  // lane i to bit i

    static I SetInt(int32_t v) { return _mm_set1_epi32(v); }
    static void Store(int32_t* p, I v) { _mm_storeu_si128(reinterpret_cast<I*>(p), v); }
    static I Add(I a, I b) { return _mm_add_epi32(a, b); }
    static I Sub(I a, I b) { return _mm_sub_epi32(a, b); }
    static M Greater(I a, I b) { return _mm_castsi128_ps(_mm_cmpgt_epi32(a, b)); }
    static I Max(I a, I b) { return Pick(_mm_cmpgt_epi32(a, b), a, b); }
    static I Min(I a, I b) { return Pick(_mm_cmpgt_epi32(a, b), b, a); }
    // first, first + 1, ... in the lanes.
    static F Columns(float first) { return _mm_add_ps(_mm_set1_ps(first), _mm_set_ps(3, 2, 1, 0)); }
    static F ToFloat(I v) { return _mm_cvtepi32_ps(v); }
    static I Times16(I v) { return _mm_slli_epi32(v, 4); }
    static I Truncate(F v) { return _mm_cvttps_epi32(v); }
    // sum[i] += double(v[i]) in the lanes of m.
    static void AddWidened(double* sum, F v, M m) {
        const __m128d keep[2] = {_mm_castps_pd(_mm_unpacklo_ps(m, m)), _mm_castps_pd(_mm_unpackhi_ps(m, m))};
        const __m128d wide[2] = {_mm_cvtps_pd(v), _mm_cvtps_pd(_mm_movehl_ps(v, v))};
        for (int32_t h = 0; h < 2; ++h) {
            const __m128d s = _mm_loadu_pd(sum + 2 * h);
            const __m128d added = _mm_add_pd(s, wide[h]);
            _mm_storeu_pd(sum + 2 * h, _mm_or_pd(_mm_and_pd(keep[h], added), _mm_andnot_pd(keep[h], s)));
        }
    }
    static I Or(I a, I b) { return _mm_or_si128(a, b); }
    // flag where m is set, else 0.
    static I Flags(M m, int32_t flag) {
        return _mm_and_si128(_mm_castps_si128(m), _mm_set1_epi32(flag));
    }

    // dx, dy and length, and x and y, of the sources q[0 ... kWidth): each
    // pair of loads reads fields that lie together in the record.
    static void Sources(const Source* const* q, F& dx, F& dy, F& length, I& x, I& y) {
        const F a0 = _mm_loadu_ps(&q[0]->dx), a1 = _mm_loadu_ps(&q[1]->dx);
        const F a2 = _mm_loadu_ps(&q[2]->dx), a3 = _mm_loadu_ps(&q[3]->dx);
        const F t0 = _mm_unpacklo_ps(a0, a1), t1 = _mm_unpackhi_ps(a0, a1);
        const F t2 = _mm_unpacklo_ps(a2, a3), t3 = _mm_unpackhi_ps(a2, a3);
        dx = _mm_movelh_ps(t0, t2);
        dy = _mm_movehl_ps(t2, t0);
        length = _mm_movelh_ps(t1, t3);
        const F xy01 = _mm_castsi128_ps(_mm_unpacklo_epi64(XY(q[0]), XY(q[1])));
        const F xy23 = _mm_castsi128_ps(_mm_unpacklo_epi64(XY(q[2]), XY(q[3])));
        x = _mm_castps_si128(_mm_shuffle_ps(xy01, xy23, 0x88));
        y = _mm_castps_si128(_mm_shuffle_ps(xy01, xy23, 0xDD));
    }

    struct Doubles {
        using Vec = __m128d;
        static Vec Set(double v) { return _mm_set1_pd(v); }
        static Vec Add(Vec a, Vec b) { return _mm_add_pd(a, b); }
        static Vec Mul(Vec a, Vec b) { return _mm_mul_pd(a, b); }
    };

    // exp in every lane, for lanes in [-5, 0] (ExactExpLanes.h).
    static F Exp(F x) {
        const I k = _mm_cvtps_epi32(_mm_mul_ps(x, _mm_set1_ps(-128.0f)));
        const F r = Add(x, Mul(_mm_cvtepi32_ps(k), Set(1.0f / 128.0f)));
        alignas(16) int32_t at[4];
        _mm_store_si128(reinterpret_cast<I*>(at), k);
        const double* t = kExpOfMinusKOver128;
        const __m128d low = ExpOfSplit<Doubles>(_mm_set_pd(t[at[1]], t[at[0]]), _mm_cvtps_pd(r));
        const __m128d high =
            ExpOfSplit<Doubles>(_mm_set_pd(t[at[3]], t[at[2]]), _mm_cvtps_pd(_mm_movehl_ps(r, r)));
        return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
    }

private:
    static I Pick(I m, I a, I b) {
        return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b));
    }
    static I XY(const Source* q) { return _mm_loadl_epi64(reinterpret_cast<const I*>(&q->x)); }
};

}  // namespace tessaroon
