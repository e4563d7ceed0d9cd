// The Shutter model on the device. The host prepares what the CPU form does
// once per frame (motion in pixels, depth, the movers in composite order) and
// the tile index band by band; one thread per pixel gathers its tile's movers
// with the CPU form's arithmetic and order.
#include <vector>

#include "common/WorkerPool.h"
#include "gpu/DeviceBuffer.h"
#include "gpu/DeviceFrame.h"
#include "shutter/ShutterSources.h"
#include "shutter/ShutterTiles.h"
#include "smear/SmearSources.h"

namespace tessaroon {

namespace {

FrameOutcome Checked(DeviceApi& device, void* stream) {
    if (device.StreamSynchronize(stream) != kDeviceSuccess) {
        device.GetLastError();
        return FrameOutcome::FailedAtFinalCheck;
    }
    return device.GetLastError() == kDeviceSuccess ? FrameOutcome::Rendered
                                                   : FrameOutcome::FailedAtFinalCheck;
}

}  // namespace

FrameOutcome ShutterOnDevice(DeviceApi& device, void* stream, const GPURenderParams& p,
                             const DecodedPlanes& planes) {
    const RenderSettings& s = p.settings;
    WorkerPool pool(HardwareThreads());
    const ShutterSources sources = PrepareShutterSources(
        pool, p.width, p.height, planes.vectorX.data(), planes.vectorY.data(),
        planes.depthOrdering ? planes.depth.data() : nullptr, s.blurMultiplier * s.maxDisplacement);
    const ShutterTiling tiling = PlanShutterTiles(pool, sources, kBandEntryBudget, kShutterDeviceTileSize);
    DeviceBuffer motionX(device), motionY(device), depth(device), movers(device);
    if (!motionX.Upload(sources.motionX, stream) || !motionY.Upload(sources.motionY, stream) ||
        !depth.Upload(sources.depth, stream) || !movers.Upload(sources.movers, stream)) {
        return FrameOutcome::Failed;
    }
    for (const ShutterTileRows& rows : tiling.bands) {
        // Without movers every band's tiles are empty and every pixel its source.
        const ShutterBand band = BuildShutterBand(pool, sources, tiling, rows);
        DeviceBuffer tileStart(device), entries(device);
        if (!tileStart.Upload(band.tileStart, stream) || !entries.Upload(band.entries, stream)) {
            return FrameOutcome::Failed;
        }
        const int32_t bandHeight = (rows.last - rows.first) * kShutterDeviceTileSize;
        LaunchKernel(device, OutputShape(p.width, bandHeight), stream,
                     ShutterGatherArgs{p.source, motionX.as<const float>(), motionY.as<const float>(),
                                       depth.as<const float>(), movers.as<const ShutterMover>(),
                                       tileStart.as<const uint64_t>(), entries.as<const uint32_t>(),
                                       rows.first, rows.last, p.width, p.height, tiling.tilesX,
                                       s.depthTolerance, p.output, p.outputPitch});
        // The band's index lives until its kernel is done with it.
        if (device.StreamSynchronize(stream) != kDeviceSuccess) {
            device.GetLastError();
            return FrameOutcome::FailedAtFinalCheck;
        }
    }
    return Checked(device, stream);
}

}  // namespace tessaroon
