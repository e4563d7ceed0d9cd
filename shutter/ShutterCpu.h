// The Shutter model on the CPU: decoded planes in, the frame composited over
// the shutter out, on the render's worker pool, tile by tile. The result is
// the same whatever the pool's size: every pixel meets its sources in one
// fixed order (nearest first), and a pixel that nothing moves near comes out
// as its source.
#pragma once

#include <cstdint>

#include "common/RenderSettings.h"
#include "common/WorkerPool.h"
#include "smear/OrderedSmearCpu.h"

namespace tessaroon {

// The same inputs, outputs and codes as the smear, and kSmearTooManySources
// when the motion would take more sources or index entries than a render
// may hold (reaching far beyond the frame). The abort check is asked
// on the calling thread before the work, between bands and between the tiles
// it takes; resultPlane is written only on kSmearDone and may be the source
// plane. `progress` is told row by row of tiles.
int32_t ShutterCpu(WorkerPool& pool, const RenderSettings& settings, const SmearInput& input,
                   const SmearOutput& output, const AbortCheck& abort, const FrameProgress& progress = {});

}  // namespace tessaroon
