// The tile kernels' lane operations in AVX2 (no FMA): eight floats a vector,
// the exponential's polynomial four doubles at a time. Only TileBlockAvx2.cpp
// and shutter/ShutterLinesAvx2.cpp include this, after switching their code to
// AVX2 and after every header this one includes but ExactExpLanes.h, so no
// other file gets AVX2 code.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "smear/ExactExpLanes.h"
#include "smear/ExpTable.h"
#include "smear/Source.h"

namespace tessaroon {

struct Avx2Lanes {
    using F = __m256;
    using I = __m256i;
    using M = F;  // a mask: all bits set where true
    static constexpr int32_t kWidth = 8;

    static void Leave() { _mm256_zeroupper(); }

    static F Set(float v) { return _mm256_set1_ps(v); }
    static F Load(const float* p) { return _mm256_loadu_ps(p); }
    static void Store(float* p, F v) { _mm256_storeu_ps(p, v); }
    static F Add(F a, F b) { return _mm256_add_ps(a, b); }
    static F Sub(F a, F b) { return _mm256_sub_ps(a, b); }
    static F Mul(F a, F b) { return _mm256_mul_ps(a, b); }
    static F Div(F a, F b) { return _mm256_div_ps(a, b); }
    static F Abs(F a) { return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), a); }
    // a > b ? a : b and a < b ? a : b, lane by lane: b where a is NaN.
    static F Max(F a, F b) { return _mm256_max_ps(a, b); }
    static F Min(F a, F b) { return _mm256_min_ps(a, b); }
    // The least and the greatest lane, of lanes that hold no NaN.
    static float LeastLane(F a) {
        __m128 h = _mm_min_ps(_mm256_castps256_ps128(a), _mm256_extractf128_ps(a, 1));
        h = _mm_min_ps(h, _mm_shuffle_ps(h, h, _MM_SHUFFLE(1, 0, 3, 2)));
        return _mm_cvtss_f32(_mm_min_ss(h, _mm_shuffle_ps(h, h, _MM_SHUFFLE(2, 3, 0, 1))));
    }
    static float GreatestLane(F a) {
        __m128 h = _mm_max_ps(_mm256_castps256_ps128(a), _mm256_extractf128_ps(a, 1));
        h = _mm_max_ps(h, _mm_shuffle_ps(h, h, _MM_SHUFFLE(1, 0, 3, 2)));
        return _mm_cvtss_f32(_mm_max_ss(h, _mm_shuffle_ps(h, h, _MM_SHUFFLE(2, 3, 0, 1))));
    }

    // Comparisons are false for NaN but NotLessEq.
    static M Equal(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_EQ_OQ); }
    static M Less(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
    static M LessEq(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
    static M GreaterEq(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_GE_OQ); }
    static M NotLessEq(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_NLE_UQ); }
    static M And(M a, M b) { return _mm256_and_ps(a, b); }
    static M Or(M a, M b) { return _mm256_or_ps(a, b); }
    static M AndNot(M a, M b) { return _mm256_andnot_ps(a, b); }  // b and not a
    // a where m is set, else b.
    static F Select(M m, F a, F b) { return _mm256_blendv_ps(b, a, m); }
    static int32_t Bits(M m) { return _mm256_movemask_ps(m); }  // lane i to bit i

    static I SetInt(int32_t v) { return _mm256_set1_epi32(v); }
    static void Store(int32_t* p, I v) { _mm256_storeu_si256(reinterpret_cast<I*>(p), v); }
    static I Add(I a, I b) { return _mm256_add_epi32(a, b); }
    static I Sub(I a, I b) { return _mm256_sub_epi32(a, b); }
    static M Greater(I a, I b) { return _mm256_castsi256_ps(_mm256_cmpgt_epi32(a, b)); }
    static I Max(I a, I b) { return _mm256_max_epi32(a, b); }
    static I Min(I a, I b) { return _mm256_min_epi32(a, b); }
    // first, first + 1, ... in the lanes.
    static F Columns(float first) {
        return _mm256_add_ps(_mm256_set1_ps(first), _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7));
    }
    static F ToFloat(I v) { return _mm256_cvtepi32_ps(v); }
    static I Times16(I v) { return _mm256_slli_epi32(v, 4); }
    static I Truncate(F v) { return _mm256_cvttps_epi32(v); }
    // sum[i] += double(v[i]) in the lanes of m.
    static void AddWidened(double* sum, F v, M m) {
        const __m128 halves[2] = {_mm256_castps256_ps128(m), _mm256_extractf128_ps(m, 1)};
        const __m128 values[2] = {_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1)};
        for (int32_t h = 0; h < 2; ++h) {
            const __m256d keep = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_castps_si128(halves[h])));
            const __m256d s = _mm256_loadu_pd(sum + 4 * h);
            _mm256_storeu_pd(sum + 4 * h, _mm256_blendv_pd(s, _mm256_add_pd(s, _mm256_cvtps_pd(values[h])), keep));
        }
    }
    static I Or(I a, I b) { return _mm256_or_si256(a, b); }
    // flag where m is set, else 0.
    static I Flags(M m, int32_t flag) {
        return _mm256_and_si256(_mm256_castps_si256(m), _mm256_set1_epi32(flag));
    }

    // dx, dy and length, and x and y, of the sources q[0 ... kWidth): each
    // load reads fields that lie together in the record.
    static void Sources(const Source* const* q, F& dx, F& dy, F& length, I& x, I& y) {
        F a[4];
        for (int32_t i = 0; i < 4; ++i) {
            a[i] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(&q[i]->dx)),
                                        _mm_loadu_ps(&q[i + 4]->dx), 1);
        }
        const F t0 = _mm256_unpacklo_ps(a[0], a[1]), t1 = _mm256_unpackhi_ps(a[0], a[1]);
        const F t2 = _mm256_unpacklo_ps(a[2], a[3]), t3 = _mm256_unpackhi_ps(a[2], a[3]);
        dx = _mm256_shuffle_ps(t0, t2, 0x44);
        dy = _mm256_shuffle_ps(t0, t2, 0xEE);
        length = _mm256_shuffle_ps(t1, t3, 0x44);
        const F xy0 = Pairs(q[0], q[1], q[4], q[5]), xy1 = Pairs(q[2], q[3], q[6], q[7]);
        x = _mm256_castps_si256(_mm256_shuffle_ps(xy0, xy1, 0x88));
        y = _mm256_castps_si256(_mm256_shuffle_ps(xy0, xy1, 0xDD));
    }

    struct Doubles {
        using Vec = __m256d;
        static Vec Set(double v) { return _mm256_set1_pd(v); }
        static Vec Add(Vec a, Vec b) { return _mm256_add_pd(a, b); }
        static Vec Mul(Vec a, Vec b) { return _mm256_mul_pd(a, b); }
    };

    // exp(-k/128) for four k. The masked form only because GCC 12 takes the
    // plain one's undefined start value for an uninitialised variable.
    static __m256d Table(__m128i k) {
        const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
        return _mm256_mask_i32gather_pd(_mm256_setzero_pd(), kExpOfMinusKOver128, k, all, 8);
    }

    // exp in every lane, for lanes in [-5, 0] (ExactExpLanes.h).
    static F Exp(F x) {
        const I k = _mm256_cvtps_epi32(_mm256_mul_ps(x, _mm256_set1_ps(-128.0f)));
        const F r = Add(x, Mul(_mm256_cvtepi32_ps(k), Set(1.0f / 128.0f)));
        const __m256d low = ExpOfSplit<Doubles>(Table(_mm256_castsi256_si128(k)),
                                                _mm256_cvtps_pd(_mm256_castps256_ps128(r)));
        const __m256d high = ExpOfSplit<Doubles>(Table(_mm256_extracti128_si256(k, 1)),
                                                 _mm256_cvtps_pd(_mm256_extractf128_ps(r, 1)));
        const __m128 lowFloats = _mm256_cvtpd_ps(low);
        return _mm256_insertf128_ps(_mm256_castps128_ps256(lowFloats), _mm256_cvtpd_ps(high), 1);
    }

private:
    // x and y of a, b in the low half, of c, d in the high.
    static F Pairs(const Source* a, const Source* b, const Source* c, const Source* d) {
        const __m128i low = _mm_unpacklo_epi64(XY(a), XY(b));
        const __m128i high = _mm_unpacklo_epi64(XY(c), XY(d));
        return _mm256_castsi256_ps(_mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1));
    }
    static __m128i XY(const Source* q) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&q->x));
    }
};

}  // namespace tessaroon
