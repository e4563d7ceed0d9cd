// The line landing in AVX-512: a vector is a whole tile line.

#include "shutter/ShutterLines.h"
#include "smear/Avx512Target.h"

TESSAROON_TARGET_BEGIN("avx512f")

#include "smear/Avx512Lanes.h"
#include "shutter/ShutterLineLanes.h"

namespace tessaroon {

const ShutterLineKernel kShutterLinesAvx512 = &ShutterLineLanding<Avx512Lanes>::Land;

}  // namespace tessaroon

TESSAROON_TARGET_END
