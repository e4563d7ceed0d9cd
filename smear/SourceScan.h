// The first half of the source builder: every pixel's depth, and one source
// per moving pixel, stable-sorted by depth key (far first, then scan order).
#pragma once

#include <cstdint>
#include <vector>

#include "common/UninitVector.h"
#include "common/WorkerPool.h"
#include "smear/Source.h"

namespace tessaroon {

// vectorX, vectorY may be null (no motion); depthPlane null means every depth
// and key is 0. precision is already clamped; vectorScale converts plane
// units to pixels. depth must hold width x height entries. The order is the
// same whatever the pool's size: a counting sort whose per-thread counts are
// laid out in scan order.
void ScanSortedSources(WorkerPool& pool, int32_t width, int32_t height, const float* vectorX,
                       const float* vectorY, const float* depthPlane, int32_t precision,
                       float vectorScale, UninitVector<float>& depth, UninitVector<Source>& sources);

}  // namespace tessaroon
