// exp(-k/128) for k = 0 ... 640, the nearest doubles: the tile kernels'
// exponential takes the part of its argument that is a whole number of
// 128ths from here.
#pragma once

#include <array>
#include <cstdint>

namespace tessaroon {

constexpr int32_t kExpTableSize = 641;

extern const double kExpOfMinusKOver128[kExpTableSize];

// exp(-21 j / 128) for j = 0 ... 30, entries 21 j of the table above: small
// enough for the AVX-512 exponential to hold in four registers. The last of
// its 32 repeats the one before; on [-5, 0] j never reaches it.
constexpr int32_t kExpShortTableSize = 32;

extern const std::array<double, kExpShortTableSize> kExpOfMinus21JOver128;

}  // namespace tessaroon
