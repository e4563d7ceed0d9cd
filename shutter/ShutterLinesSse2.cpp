// The line landing in SSE2, the path every x86-64 processor can take.
#include "shutter/ShutterLines.h"
#include "smear/Sse2Lanes.h"
#include "shutter/ShutterLineLanes.h"

namespace tessaroon {

const ShutterLineKernel kShutterLinesSse2 = &ShutterLineLanding<Sse2Lanes>::Land;

}  // namespace tessaroon
