// The CPU smear as the CPU render driver sees it: decoded planes in, the
// blurred image out. It reads the caller's planes in place, builds the sorted
// sources once, then for each band of tile rows builds that band's tile index
// and smears its tiles on the worker pool, tile rows taken as threads come
// free. It polls for cancellation on the calling thread between the items it
// takes, and writes the caller's result only when the whole frame succeeded.
#pragma once

#include <cstdint>
#include <functional>

#include "common/PixelRGBA.h"
#include "common/RenderSettings.h"
#include "common/WorkerPool.h"
#include "smear/SmearSources.h"
#include "smear/TileProgress.h"

namespace tessaroon {

// Planes of width x height elements, row-major. The vector planes are used
// only when both are given; depthPlane may be null.
struct SmearInput {
    const PixelRGBA* sourcePlane;
    const float* vectorX;
    const float* vectorY;
    const float* depthPlane;
    int32_t width;
    int32_t height;
};

struct SmearOutput {
    PixelRGBA* resultPlane;
    int32_t width;
    int32_t height;
};

// Returns true when the host asks the render to stop. May be empty.
using AbortCheck = std::function<bool()>;

enum SmearCode : int32_t {
    kSmearDone = 0,
    kSmearCancelled = 1,
    kSmearBadInput = 2,
    kSmearOutOfMemory = 3,
    kSmearTooManySources = 4,  // the Shutter model: motion reaching too far beyond the frame
};

// Returns a SmearCode. Running out of memory (or a band's tile index past its
// cap) gives kSmearOutOfMemory; any other failure inside raises its own
// exception. resultPlane is written only on kSmearDone and may be the source
// plane itself.
// `bandBudget` groups tile rows into bands of at most that many index
// entries; tests make it small to split frames into many bands.
int32_t OrderedSmearCpu(WorkerPool& pool, const RenderSettings& settings, const SmearInput& input,
                        const SmearOutput& output, const AbortCheck& abort,
                        uint64_t bandBudget = kBandEntryBudget, const FrameProgress& progress = {});

// The same on a pool of its own: every hardware thread, or the count given.
int32_t OrderedSmearCpu(const RenderSettings& settings, const SmearInput& input,
                        const SmearOutput& output, AbortCheck abort);
int32_t OrderedSmearCpuWith(unsigned hardwareThreads, const RenderSettings& settings,
                            const SmearInput& input, const SmearOutput& output, AbortCheck abort);

}  // namespace tessaroon
