// The line landing in SSE2, the path every x86-64 processor can take.
#include "shutter/ShutterLines.h"
#include "smear/Sse2Lanes.h"
#include "shutter/ShutterLineLanes.h"
#include "shutter/ShutterLookLanes.h"

namespace tessaroon {

const ShutterLaneKernels kShutterLanesSse2 = {&ShutterLineLanding<Sse2Lanes>::Land, &ShutterLookLanes<Sse2Lanes>::EdgeStep};

}  // namespace tessaroon
