// The line landing in AVX-512: a vector is a whole tile line.

#include "shutter/ShutterLines.h"
#include "smear/Avx512Target.h"

TESSAROON_TARGET_BEGIN("avx512f")

#include "smear/Avx512Lanes.h"
#include "shutter/ShutterLineLanes.h"
#include "shutter/ShutterLookLanes.h"

namespace tessaroon {

const ShutterLaneKernels kShutterLanesAvx512 = {&ShutterLineLanding<Avx512Lanes>::Land, &ShutterLookLanes<Avx512Lanes>::EdgeStep};

}  // namespace tessaroon

TESSAROON_TARGET_END
