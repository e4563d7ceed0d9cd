// The device form of the Shutter model: one thread per output pixel of a band
// of tile rows gathers what the CPU form scatters. It walks its tile's list
// of movers in composite order, adds its own resting source where that order
// puts it, takes each mover's coverage slice by slice with the same
// arithmetic, and finishes the pixel as the CPU form does. Compiled by nvcc
// for the device and by the host compiler for the emulator.
#pragma once

#include <cstdint>
#include <type_traits>

#include "common/DeviceLayer.h"
#include "shutter/ShutterModel.h"
#include "shutter/ShutterPixel.h"

namespace tessaroon {

struct ShutterGatherArgs {
    DeviceLayer source;
    const float* motionX;  // width x height, pixels
    const float* motionY;
    const float* depth;
    const ShutterMover* movers;
    const uint64_t* tileStart;  // the band's index
    const uint32_t* entries;
    int32_t firstRow;  // the band's first tile row; thread row 0 is its first pixel row
    int32_t lastRow;   // one past its last
    int32_t width, height, tilesX;
    float tolerance;
    float4* output;
    int32_t outputPitch;
};

static_assert(std::is_trivially_copyable_v<ShutterGatherArgs>);

TESSAROON_HOST_DEVICE inline ShutterColour ShutterDeviceColour(const DeviceLayer& l, int32_t x,
                                                               int32_t y) {
    const float4 p = FetchDeviceLayer(l, x, y);
    return {p.z, p.y, p.x, p.w};
}

TESSAROON_HOST_DEVICE inline void ShutterGatherThread(const ShutterGatherArgs& a, int32_t x,
                                                      int32_t bandY) {
    const int32_t y = a.firstRow * kShutterDeviceTileSize + bandY;
    if (x < 0 || bandY < 0 || x >= a.width || y >= a.height || y >= a.lastRow * kShutterDeviceTileSize) return;
    const int64_t i = int64_t(y) * a.width + x;
    const int64_t tile = int64_t(y / kShutterDeviceTileSize - a.firstRow) * a.tilesX + x / kShutterDeviceTileSize;
    float4& out = a.output[int64_t(y) * a.outputPitch + x];
    const uint64_t first = a.tileStart[tile], last = a.tileStart[tile + 1];
    if (first == last) {
        out = FetchDeviceLayer(a.source, x, y);
        return;
    }
    ShutterSlice slices[kShutterSlices];
    for (int32_t k = 0; k < kShutterSlices; ++k) slices[k] = ShutterEmptySlice();
    double acc[4] = {0.0, 0.0, 0.0, 0.0};
    bool resting = !ShutterMoves(a.motionX[i], a.motionY[i]);
    // Slices not yet covered for good; at none, nothing later shows.
    int32_t open = kShutterSlices;
    for (uint64_t e = first; e < last && open > 0; ++e) {
        const ShutterMover m = a.movers[a.entries[e]];
        const ShutterPath path = ShutterPathOf(m);
        ShutterColumn col;
        if (!ShutterColumnOf(path, path.xMajor ? x : y, &col)) continue;
        const float across = ShutterTent(col.b - float(path.xMajor ? y : x));
        if (!(across > 0.0f)) continue;
        if (resting && ShutterBefore(a.depth[i], y, x, m.depth, m.y, m.x)) {
            open -= ShutterAddResting(slices, 1, acc, a.tolerance, ShutterDeviceColour(a.source, x, y), a.depth[i]);
            resting = false;
        }
        const ShutterColour c = ShutterDeviceColour(a.source, m.pixel % a.width, m.pixel / a.width);
        for (int32_t k = ShutterSliceAt(col.t0); k <= ShutterSliceAt(col.t1); ++k) {
            const float w = ShutterSliceCoverage(path, path.xMajor ? x : y, col, k) * across;
            open -= ShutterAdd(slices[k], acc, a.tolerance, w, c, m.depth) ? 1 : 0;
        }
    }
    if (resting) ShutterAddResting(slices, 1, acc, a.tolerance, ShutterDeviceColour(a.source, x, y), a.depth[i]);
    const auto colourAt = [&](int32_t u, int32_t v) { return ShutterDeviceColour(a.source, u, v); };
    const auto depthAt = [&](int32_t u, int32_t v) { return a.depth[int64_t(v) * a.width + u]; };
    const auto holes = [&](ShutterHoles* h, bool early, bool late) {
        const float mx = a.motionX[i], my = a.motionY[i];
        if (early) h->early = ShutterLookBehind(colourAt, depthAt, a.width, a.height, x, y, mx, my, 1.0f, a.tolerance);
        if (late) h->late = ShutterLookBehind(colourAt, depthAt, a.width, a.height, x, y, mx, my, -1.0f, a.tolerance);
        h->own = ShutterSurfaceAround(colourAt, depthAt, a.width, a.height, x, y, a.tolerance);
        h->length = sqrtf(mx * mx + my * my);
    };
    const ShutterColour r = ShutterFinish(slices, 1, acc, holes);
    // Device pixels hold blue, green, red, alpha.
    out = float4{r.c2, r.c1, r.c0, r.alpha};
}

}  // namespace tessaroon
