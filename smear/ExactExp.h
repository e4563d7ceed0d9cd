// A single-precision exponential that gives the same bits on every platform.
// The C libraries' expf differ from one another in the last bit (and glibc's
// is not correctly rounded on [-5, 0]), which would make a frame depend on
// the machine that rendered it. This one uses IEEE double arithmetic alone, no
// library calls, and is correctly rounded for every float in [-5, 0], the
// range the smear's falloff uses (checked against an extended-precision
// reference over the whole range); elsewhere it is within one ulp.
#pragma once

#include <cstdint>
#include <cstring>

namespace tessaroon {

namespace exact_exp {

// 2^(j/64), each the double nearest the true value.
inline constexpr double kTwoToJOver64[64] = {
    0x1.0000000000000p+0, 0x1.02c9a3e778061p+0, 0x1.059b0d3158574p+0,
    0x1.0874518759bc8p+0, 0x1.0b5586cf9890fp+0, 0x1.0e3ec32d3d1a2p+0,
    0x1.11301d0125b51p+0, 0x1.1429aaea92de0p+0, 0x1.172b83c7d517bp+0,
    0x1.1a35beb6fcb75p+0, 0x1.1d4873168b9aap+0, 0x1.2063b88628cd6p+0,
    0x1.2387a6e756238p+0, 0x1.26b4565e27cddp+0, 0x1.29e9df51fdee1p+0,
    0x1.2d285a6e4030bp+0, 0x1.306fe0a31b715p+0, 0x1.33c08b26416ffp+0,
    0x1.371a7373aa9cbp+0, 0x1.3a7db34e59ff7p+0, 0x1.3dea64c123422p+0,
    0x1.4160a21f72e2ap+0, 0x1.44e086061892dp+0, 0x1.486a2b5c13cd0p+0,
    0x1.4bfdad5362a27p+0, 0x1.4f9b2769d2ca7p+0, 0x1.5342b569d4f82p+0,
    0x1.56f4736b527dap+0, 0x1.5ab07dd485429p+0, 0x1.5e76f15ad2148p+0,
    0x1.6247eb03a5585p+0, 0x1.6623882552225p+0, 0x1.6a09e667f3bcdp+0,
    0x1.6dfb23c651a2fp+0, 0x1.71f75e8ec5f74p+0, 0x1.75feb564267c9p+0,
    0x1.7a11473eb0187p+0, 0x1.7e2f336cf4e62p+0, 0x1.82589994cce13p+0,
    0x1.868d99b4492edp+0, 0x1.8ace5422aa0dbp+0, 0x1.8f1ae99157736p+0,
    0x1.93737b0cdc5e5p+0, 0x1.97d829fde4e50p+0, 0x1.9c49182a3f090p+0,
    0x1.a0c667b5de565p+0, 0x1.a5503b23e255dp+0, 0x1.a9e6b5579fdbfp+0,
    0x1.ae89f995ad3adp+0, 0x1.b33a2b84f15fbp+0, 0x1.b7f76f2fb5e47p+0,
    0x1.bcc1e904bc1d2p+0, 0x1.c199bdd85529cp+0, 0x1.c67f12e57d14bp+0,
    0x1.cb720dcef9069p+0, 0x1.d072d4a07897cp+0, 0x1.d5818dcfba487p+0,
    0x1.da9e603db3285p+0, 0x1.dfc97337b9b5fp+0, 0x1.e502ee78b3ff6p+0,
    0x1.ea4afa2a490dap+0, 0x1.efa1bee615a27p+0, 0x1.f50765b6e4540p+0,
    0x1.fa7c1819e90d8p+0,
};

inline constexpr double kInvLn2Over64 = 0x1.71547652b82fep+6;
// ln(2)/64 split so that k times the high part is exact for |k| < 2^20.
inline constexpr double kLn2Over64Hi = 0x1.62e42fef00000p-7;
inline constexpr double kLn2Over64Lo = 0x1.473de6af278edp-40;
// Adding and subtracting 1.5 * 2^52 rounds a double of magnitude below 2^51
// to the nearest integer, ties to even, without a library call.
inline constexpr double kRoundShifter = 0x1.8p52;

inline double PowerOfTwo(int64_t e) {
    const uint64_t bits = uint64_t(1023 + e) << 52;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

}  // namespace exact_exp

inline float ExactExp(float x) {
    using namespace exact_exp;
    if (!(x == x)) return x;                       // NaN
    if (x > 88.8f) return float(1e300 * 1e300);    // overflows to +infinity
    if (x < -104.0f) return 0.0f;                  // below half the smallest subnormal
    // x = k ln2/64 + r with |r| <= ln2/128; exp(x) = 2^(k/64) exp(r).
    const double xd = double(x);
    const double kd = (xd * kInvLn2Over64 + kRoundShifter) - kRoundShifter;
    const int64_t k = int64_t(kd);
    const double r = (xd - kd * kLn2Over64Hi) - kd * kLn2Over64Lo;
    const double p =
        r + (r * r) * (0.5 + r * (1.0 / 6.0 + r * (1.0 / 24.0 + r * (1.0 / 120.0 + r * (1.0 / 720.0)))));
    const double t = kTwoToJOver64[k & 63];
    // The scale is exact: 2^(k >> 6) is a normal double across this domain.
    return float((t + t * p) * PowerOfTwo(k >> 6));
}

}  // namespace tessaroon
