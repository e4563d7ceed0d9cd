// exp(-k/128) for k = 0 ... 640, the nearest doubles: the tile kernels'
// exponential takes the part of its argument that is a whole number of
// 128ths from here.
#pragma once

#include <cstdint>

namespace tessaroon {

constexpr int32_t kExpTableSize = 641;

extern const double kExpOfMinusKOver128[kExpTableSize];

// exp(-21 j / 128) for j = 0 ... 31, the nearest doubles: a table small
// enough for the AVX-512 exponential to hold in four registers.
constexpr int32_t kExpShortTableSize = 32;

extern const double kExpOfMinus21JOver128[kExpShortTableSize];

}  // namespace tessaroon
