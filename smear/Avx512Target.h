// KernelTarget.h for a file built for AVX-512.
#pragma once

// GCC 12 takes the AVX-512 intrinsics' undefined start values for
// uninitialised variables (GCC 13 does not); the kernels' templates are
// checked where the other paths build them.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "smear/KernelTarget.h"
