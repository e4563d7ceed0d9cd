#include "smear/OrderedSmearCpu.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#include "smear/SmearSources.h"
#include "smear/SmearTile.h"

namespace tessaroon {

namespace {

// Work items a band offers each thread at the least.
constexpr int32_t kItemsPerThread = 8;

bool ValidInput(const SmearInput& input, const SmearOutput& output) {
    return input.sourcePlane != nullptr && input.width > 0 && input.height > 0 &&
           output.resultPlane != nullptr && output.width == input.width &&
           output.height == input.height;
}

int32_t Smear(WorkerPool& pool, const RenderSettings& s, const SmearInput& in,
              const SmearOutput& out, const AbortCheck& abort, uint64_t bandBudget,
              const FrameProgress& progress) {
    const AbortCheck noAbort;
    const AbortCheck& poll = abort ? abort : noAbort;
    if (poll && poll()) return kSmearCancelled;
    // One plane alone is no motion: a vector needs both components.
    const bool motion = in.vectorX != nullptr && in.vectorY != nullptr;
    const bool depthOrdering = s.hasDepthLayer && in.depthPlane != nullptr;
    const SortedSources sorted = SortSources(
        pool, in.width, in.height, motion ? in.vectorX : nullptr, motion ? in.vectorY : nullptr,
        in.depthPlane, depthOrdering, s.orderingPrecision, s.blurMultiplier * s.maxDisplacement);
    const TilePlan plan = PlanTileBands(pool, sorted, bandBudget);

    // The result stays private until the frame is done: it may be the source
    // plane, which every tile reads. Every tile writes all its pixels.
    const size_t n = size_t(in.width) * size_t(in.height);
    UninitVector<PixelRGBA> result(n);
    const SmearFrame frame{in.width,           in.height,
                           in.sourcePlane,     sorted.depth.data(),
                           sorted.sources.data(), SmearTermsOf(s, depthOrdering),
                           result.data()};
    TileProgress told(progress, sorted.tilesX, sorted.tilesY);
    const AbortCheck pollAndTell = [&] {
        told.Tell();
        return poll && poll();
    };
    for (const TileRows& rows : plan.bands) {
        if (poll && poll()) return kSmearCancelled;
        const TileBand band = BuildTileBand(pool, sorted, plan, rows);
        const int32_t bandRows = rows.last - rows.first;
        // A band of few rows is cut across as well, so that every thread finds
        // tiles to take; tiles are independent, so the cut changes no bit.
        const int32_t cuts = std::clamp(int32_t(kItemsPerThread * pool.size()) / bandRows, 1,
                                        sorted.tilesX);
        const int32_t span = (sorted.tilesX + cuts - 1) / cuts;
        const int32_t itemsPerRow = (sorted.tilesX + span - 1) / span;
        const bool done = pool.ParallelFor(
            int64_t(bandRows) * itemsPerRow,
            [&](int64_t item) {
                const int32_t row = int32_t(item / itemsPerRow);
                const int32_t tx0 = int32_t(item % itemsPerRow) * span;
                const int32_t tx1 = std::min(sorted.tilesX, tx0 + span);
                const size_t rowStart = size_t(row) * size_t(sorted.tilesX);
                for (int32_t tx = tx0; tx < tx1; ++tx) {
                    const uint64_t* t = &band.tileStart[rowStart + size_t(tx)];
                    SmearTile(frame, tx, rows.first + row, band.tileSources.data() + t[0],
                              band.tileSources.data() + t[1]);
                }
                told.Done(tx1 - tx0);
            },
            pollAndTell);
        // Asked once more when the band is done: a stop that came while other
        // threads took every item still ends the frame.
        if (!done || (poll && poll())) return kSmearCancelled;
        told.Tell();
    }
    ParallelCopy(pool, result.data(), n, out.resultPlane);
    return kSmearDone;
}

}  // namespace

int32_t OrderedSmearCpu(WorkerPool& pool, const RenderSettings& settings, const SmearInput& input,
                        const SmearOutput& output, const AbortCheck& abort, uint64_t bandBudget,
                        const FrameProgress& progress) {
    if (!ValidInput(input, output)) return kSmearBadInput;
    try {
        return Smear(pool, settings, input, output, abort, bandBudget, progress);
    } catch (const std::bad_alloc&) {
        return kSmearOutOfMemory;
    }
}

int32_t OrderedSmearCpuWith(unsigned hardwareThreads, const RenderSettings& settings,
                            const SmearInput& input, const SmearOutput& output, AbortCheck abort) {
    // Owned here so the callable is released on every way out of this call.
    const AbortCheck check = std::move(abort);
    if (!ValidInput(input, output)) return kSmearBadInput;
    WorkerPool pool(hardwareThreads);
    return OrderedSmearCpu(pool, settings, input, output, check);
}

int32_t OrderedSmearCpu(const RenderSettings& settings, const SmearInput& input,
                        const SmearOutput& output, AbortCheck abort) {
    return OrderedSmearCpuWith(HardwareThreads(), settings, input, output, std::move(abort));
}

}  // namespace tessaroon
