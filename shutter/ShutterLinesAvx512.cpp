// The line landing in AVX-512: a vector is a whole tile line.

// GCC 12 takes the AVX-512 intrinsics' undefined start values for
// uninitialised variables (GCC 13 does not).
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "shutter/ShutterLines.h"
#include "smear/KernelTarget.h"

TESSAROON_TARGET_BEGIN("avx512f")

#include "smear/Avx512Lanes.h"
#include "shutter/ShutterLineLanes.h"

namespace tessaroon {

const ShutterLineKernel kShutterLinesAvx512 = &ShutterLineLanding<Avx512Lanes>::Land;

}  // namespace tessaroon

TESSAROON_TARGET_END
