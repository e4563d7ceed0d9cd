// The Shutter model as it stood in its first version (instants over the whole
// frame, a push-pull fill): kept only as the benchmarks' yardstick.
// The Shutter model on the CPU: decoded planes in, the frame averaged over
// the shutter's instants out, on the render's worker pool. The result is the
// same whatever the pool's size: every pixel sums its landings in one fixed
// order (its own source first when it rests, then the moving sources in scan
// order of the grown grid), and the instants are summed in order, in double
// precision, so a pixel that nothing moves near comes out as its source.
#pragma once

#include <cstdint>

#include "common/RenderSettings.h"
#include "common/WorkerPool.h"
#include "smear/OrderedSmearCpu.h"

namespace tessaroon::shutter_v1 {

// The same inputs, outputs and codes as the smear. The abort check is asked
// on the calling thread before every instant and between the tiles it takes;
// resultPlane is written only on kSmearDone and may be the source plane.
int32_t ShutterCpu(WorkerPool& pool, const RenderSettings& settings, const SmearInput& input,
                   const SmearOutput& output, const AbortCheck& abort);

}  // namespace tessaroon::shutter_v1
