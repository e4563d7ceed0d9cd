// The tile kernels' lane operations in AVX-512 (the foundation set alone):
// sixteen floats a vector, a whole block row, masks in mask registers, the
// exponential eight doubles at a time. Only TileBlockAvx512.cpp and
// shutter/ShutterLinesAvx512.cpp include this, after switching their code to
// AVX-512 and after every header this one includes, so no other file gets
// AVX-512 code.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "smear/ExpTable.h"
#include "smear/Source.h"

namespace tessaroon {

struct Avx512Lanes {
    using F = __m512;
    using I = __m512i;
    using M = __mmask16;  // bit i for lane i
    static constexpr int32_t kWidth = 16;

    static void Leave() { _mm256_zeroupper(); }

    static F Set(float v) { return _mm512_set1_ps(v); }
    static F Load(const float* p) { return _mm512_loadu_ps(p); }
    static void Store(float* p, F v) { _mm512_storeu_ps(p, v); }
    static F Add(F a, F b) { return _mm512_add_ps(a, b); }
    static F Sub(F a, F b) { return _mm512_sub_ps(a, b); }
    static F Mul(F a, F b) { return _mm512_mul_ps(a, b); }
    static F Div(F a, F b) { return _mm512_div_ps(a, b); }
    static F Abs(F a) { return _mm512_abs_ps(a); }
    // a > b ? a : b and a < b ? a : b, lane by lane: b where a is NaN.
    static F Max(F a, F b) { return _mm512_max_ps(a, b); }
    static F Min(F a, F b) { return _mm512_min_ps(a, b); }
    // The least and the greatest lane, of lanes that hold no NaN.
    static float LeastLane(F a) { return _mm512_reduce_min_ps(a); }
    static float GreatestLane(F a) { return _mm512_reduce_max_ps(a); }

    // Comparisons are false for NaN but NotLessEq.
    static M Equal(F a, F b) { return _mm512_cmp_ps_mask(a, b, _CMP_EQ_OQ); }
    static M Less(F a, F b) { return _mm512_cmp_ps_mask(a, b, _CMP_LT_OQ); }
    static M LessEq(F a, F b) { return _mm512_cmp_ps_mask(a, b, _CMP_LE_OQ); }
    static M GreaterEq(F a, F b) { return _mm512_cmp_ps_mask(a, b, _CMP_GE_OQ); }
    static M NotLessEq(F a, F b) { return _mm512_cmp_ps_mask(a, b, _CMP_NLE_UQ); }
    static M And(M a, M b) { return M(a & b); }
    static M Or(M a, M b) { return M(a | b); }
    static M AndNot(M a, M b) { return M(~a & b); }  // b and not a
    // a where m is set, else b.
    static F Select(M m, F a, F b) { return _mm512_mask_blend_ps(m, b, a); }
    static int32_t Bits(M m) { return int32_t(m); }

    static I SetInt(int32_t v) { return _mm512_set1_epi32(v); }
    static void Store(int32_t* p, I v) { _mm512_storeu_si512(p, v); }
    static I Add(I a, I b) { return _mm512_add_epi32(a, b); }
    static I Sub(I a, I b) { return _mm512_sub_epi32(a, b); }
    static M Greater(I a, I b) { return _mm512_cmpgt_epi32_mask(a, b); }
    static I Max(I a, I b) { return _mm512_max_epi32(a, b); }
    static I Min(I a, I b) { return _mm512_min_epi32(a, b); }
    // first, first + 1, ... in the lanes.
    static F Columns(float first) {
        return _mm512_add_ps(_mm512_set1_ps(first),
                             _mm512_setr_ps(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    }
    static F ToFloat(I v) { return _mm512_cvtepi32_ps(v); }
    static I Times16(I v) { return _mm512_slli_epi32(v, 4); }
    static I Truncate(F v) { return _mm512_cvttps_epi32(v); }
    // sum[i] += double(v[i]) in the lanes of m.
    static void AddWidened(double* sum, F v, M m) {
        const __m256 low = _mm512_castps512_ps256(v);
        const __m256 high = _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(v), 1));
        const __m512d s0 = _mm512_loadu_pd(sum), s1 = _mm512_loadu_pd(sum + 8);
        _mm512_storeu_pd(sum, _mm512_mask_add_pd(s0, __mmask8(m), s0, _mm512_cvtps_pd(low)));
        _mm512_storeu_pd(sum + 8, _mm512_mask_add_pd(s1, __mmask8(m >> 8), s1, _mm512_cvtps_pd(high)));
    }
    static I Or(I a, I b) { return _mm512_or_si512(a, b); }
    // flag where m is set, else 0.
    static I Flags(M m, int32_t flag) { return _mm512_maskz_set1_epi32(m, flag); }

    // dx, dy and length, and x and y, of the sources q[0 ... kWidth): each
    // load reads fields that lie together in the record. Quarter j of a
    // vector holds sources 4j ... 4j + 3, as in four SSE transposes.
    static void Sources(const Source* const* q, F& dx, F& dy, F& length, I& x, I& y) {
        F a[4];
        for (int32_t i = 0; i < 4; ++i) {
            a[i] = _mm512_castps128_ps512(_mm_loadu_ps(&q[i]->dx));
            for (int32_t j = 1; j < 4; ++j) a[i] = Insert(a[i], _mm_loadu_ps(&q[i + 4 * j]->dx), j);
        }
        const F t0 = _mm512_unpacklo_ps(a[0], a[1]), t1 = _mm512_unpackhi_ps(a[0], a[1]);
        const F t2 = _mm512_unpacklo_ps(a[2], a[3]), t3 = _mm512_unpackhi_ps(a[2], a[3]);
        dx = _mm512_shuffle_ps(t0, t2, 0x44);
        dy = _mm512_shuffle_ps(t0, t2, 0xEE);
        length = _mm512_shuffle_ps(t1, t3, 0x44);
        F xy[2];
        for (int32_t h = 0; h < 2; ++h) {
            xy[h] = _mm512_castps128_ps512(Pair(q[2 * h], q[2 * h + 1]));
            for (int32_t j = 1; j < 4; ++j) {
                xy[h] = Insert(xy[h], Pair(q[4 * j + 2 * h], q[4 * j + 2 * h + 1]), j);
            }
        }
        x = _mm512_castps_si512(_mm512_shuffle_ps(xy[0], xy[1], 0x88));
        y = _mm512_castps_si512(_mm512_shuffle_ps(xy[0], xy[1], 0xDD));
    }

    // exp in every lane, for lanes in [-5, 0]: the other sets' split
    // (ExactExpLanes.h) needs a table too large for registers, and gathers
    // from it cost as much as the rest together. Here x = -21 j / 128 + r,
    // j in [0, 30], exactly in single precision (21 j / 128 is exact, and x
    // and it are multiples of x's last place), |r| <= 21/256; then
    // exp(x) = exp(-21 j / 128) exp(r), the first from four registers, the
    // second a polynomial of degree 9 (truncated below 4e-18). Correctly
    // rounded for every float of [-5, 0] (tessaroon_exp_proof checks each
    // one), so the bits are ExactExp's; the fused multiply-adds only make the
    // double result closer.
    static F Exp(F x) {
        const I j = _mm512_cvtps_epi32(_mm512_mul_ps(x, _mm512_set1_ps(-128.0f / 21.0f)));
        const F r = Add(x, Mul(_mm512_cvtepi32_ps(j), Set(21.0f / 128.0f)));
        const __m512d rd = _mm512_castps_pd(r);
        const __m256 lowRest = _mm256_castpd_ps(_mm512_castpd512_pd256(rd));
        const __m256 highRest = _mm256_castpd_ps(_mm512_extractf64x4_pd(rd, 1));
        const __m256d lowFloats =
            _mm256_castps_pd(ExpOfShortSplit(_mm512_castsi512_si256(j), _mm512_cvtps_pd(lowRest)));
        const __m256d highFloats = _mm256_castps_pd(
            ExpOfShortSplit(_mm512_extracti64x4_epi64(j, 1), _mm512_cvtps_pd(highRest)));
        const __m512d joined = _mm512_insertf64x4(_mm512_castpd256_pd512(lowFloats), highFloats, 1);
        return _mm512_castpd_ps(joined);
    }

private:
    // exp(-21 j / 128 + r) for eight j and r, rounded to floats.
    static __m256 ExpOfShortSplit(__m256i j, __m512d r) {
        const double* t = kExpOfMinus21JOver128.data();
        const __m512i at = _mm512_cvtepu32_epi64(j);
        const __m512d low = _mm512_permutex2var_pd(_mm512_loadu_pd(t), at, _mm512_loadu_pd(t + 8));
        const __m512d high =
            _mm512_permutex2var_pd(_mm512_loadu_pd(t + 16), at, _mm512_loadu_pd(t + 24));
        const __m512d scale =
            _mm512_mask_blend_pd(_mm512_test_epi64_mask(at, _mm512_set1_epi64(16)), low, high);
        // exp(r) - 1 = r + r^2 (a + r^2 (b + r^2 (c + r^2 d))), each of a ... d
        // linear in r (Estrin's scheme: a short chain of dependent steps).
        const auto linear = [r](double c0, double c1) {
            return _mm512_fmadd_pd(r, _mm512_set1_pd(c1), _mm512_set1_pd(c0));
        };
        const __m512d r2 = _mm512_mul_pd(r, r);
        __m512d q = linear(1.0 / 40320.0, 1.0 / 362880.0);
        q = _mm512_fmadd_pd(r2, q, linear(1.0 / 720.0, 1.0 / 5040.0));
        q = _mm512_fmadd_pd(r2, q, linear(1.0 / 24.0, 1.0 / 120.0));
        q = _mm512_fmadd_pd(r2, q, linear(0.5, 1.0 / 6.0));
        const __m512d p = _mm512_fmadd_pd(q, r2, r);
        return _mm512_cvtpd_ps(_mm512_fmadd_pd(scale, p, scale));
    }
    // v with quarter j replaced by q.
    static F Insert(F v, __m128 q, int32_t j) {
        switch (j) {
            case 1: return _mm512_insertf32x4(v, q, 1);
            case 2: return _mm512_insertf32x4(v, q, 2);
            default: return _mm512_insertf32x4(v, q, 3);
        }
    }
    // x and y of a, then of b.
    static __m128 Pair(const Source* a, const Source* b) {
        return _mm_castsi128_ps(_mm_unpacklo_epi64(XY(a), XY(b)));
    }
    static __m128i XY(const Source* q) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&q->x));
    }
};

}  // namespace tessaroon
