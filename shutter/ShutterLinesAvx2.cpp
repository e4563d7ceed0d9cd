// The line landing in AVX2, for processors that have it.
#include "shutter/ShutterLines.h"
#include "smear/KernelTarget.h"

TESSAROON_TARGET_BEGIN("avx2")

#include "smear/Avx2Lanes.h"
#include "shutter/ShutterLineLanes.h"

namespace tessaroon {

const ShutterLineKernel kShutterLinesAvx2 = &ShutterLineLanding<Avx2Lanes>::Land;

}  // namespace tessaroon

TESSAROON_TARGET_END
