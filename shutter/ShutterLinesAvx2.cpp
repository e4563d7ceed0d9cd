// The line landing in AVX2, for processors that have it.
#include "shutter/ShutterLines.h"
#include "smear/KernelTarget.h"

TESSAROON_TARGET_BEGIN("avx2")

#include "smear/Avx2Lanes.h"
#include "shutter/ShutterLineLanes.h"
#include "shutter/ShutterLookLanes.h"

namespace tessaroon {

const ShutterLaneKernels kShutterLanesAvx2 = {&ShutterLineLanding<Avx2Lanes>::Land, &ShutterLookLanes<Avx2Lanes>::EdgeStep};

}  // namespace tessaroon

TESSAROON_TARGET_END
