#include "previous/shutter/ShutterCpu.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

#include "previous/shutter/ShutterFill.h"
#include "previous/shutter/ShutterInstant.h"
#include "previous/shutter/ShutterSources.h"

namespace tessaroon::shutter_v1 {

namespace {

bool ValidInput(const SmearInput& input, const SmearOutput& output) {
    return input.sourcePlane != nullptr && input.width > 0 && input.height > 0 &&
           output.resultPlane != nullptr && output.width == input.width &&
           output.height == input.height;
}

int32_t Render(WorkerPool& pool, const RenderSettings& s, const SmearInput& in,
               const SmearOutput& out, const AbortCheck& abort) {
    const AbortCheck noAbort;
    const AbortCheck& poll = abort ? abort : noAbort;
    if (poll && poll()) return kSmearCancelled;
    const bool depthOrdering = s.hasDepthLayer && in.depthPlane != nullptr;
    const ShutterSources sources =
        PrepareShutterSources(pool, in.width, in.height, in.vectorX, in.vectorY,
                              depthOrdering ? in.depthPlane : nullptr,
                              s.blurMultiplier * s.maxDisplacement);
    const size_t n = size_t(in.width) * size_t(in.height);
    if (sources.instants == 0) {
        // Nothing moves: every instant is the frame itself.
        if (out.resultPlane != in.sourcePlane) {
            std::copy(in.sourcePlane, in.sourcePlane + n, out.resultPlane);
        }
        return kSmearDone;
    }

    ShutterFill fill(pool, in.width, in.height, in.sourcePlane, sources.depth.data());
    ShutterInstantTiles tiles(sources);
    std::vector<double> sum(n * 4, 0.0);
    for (int32_t k = 0; k < sources.instants; ++k) {
        if (poll && poll()) return kSmearCancelled;
        const float t = ShutterInstant(k, sources.instants);
        bool holes = false;
        if (!tiles.Land(pool, t, s.depthTolerance, in.sourcePlane, fill.finest(), &holes, poll)) {
            return kSmearCancelled;
        }
        if (holes) fill.Fill(pool, tiles.changed());
        tiles.Accumulate(pool, fill.finest(), sum.data());
        fill.Restore(pool, tiles.changed());
    }
    // Tiles still at an instant hold their source colour; summed in double
    // the source comes out exact.
    tiles.Finish(pool, in.sourcePlane, sum.data(), out.resultPlane);
    return kSmearDone;
}

}  // namespace

int32_t ShutterCpu(WorkerPool& pool, const RenderSettings& settings, const SmearInput& input,
                   const SmearOutput& output, const AbortCheck& abort) {
    if (!ValidInput(input, output)) return kSmearBadInput;
    try {
        return Render(pool, settings, input, output, abort);
    } catch (const std::bad_alloc&) {
        return kSmearOutOfMemory;
    }
}

}  // namespace tessaroon::shutter_v1
