#include "gpu/DeviceWorldFallback.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "decode/CpuFrame.h"
#include "decode/PixelWorld.h"

namespace tessaroon {

namespace {

// A host copy of one device world: same geometry, pixels in host memory.
struct HostCopy {
    PF_EffectWorld world{};
    std::vector<uint8_t> bytes;

    size_t size() const { return size_t(world.rowbytes) * size_t(world.height); }
};

HostCopy MakeCopy(const PF_EffectWorld& from) {
    HostCopy c;
    c.world = from;
    c.world.data = nullptr;
    c.bytes.assign(size_t(from.rowbytes) * size_t(from.height), 0);
    if (!c.bytes.empty()) c.world.data = reinterpret_cast<A_char*>(c.bytes.data());
    return c;
}

// Device pixels hold blue, green, red, alpha; host float worlds alpha, red,
// green, blue: one order is the other reversed.
void ReverseChannels(HostCopy* copy) {
    for (int32_t y = 0; y < copy->world.height; ++y) {
        float* row = reinterpret_cast<float*>(copy->bytes.data() + size_t(y) * size_t(copy->world.rowbytes));
        for (int32_t x = 0; x < copy->world.width; ++x) std::reverse(row + 4 * x, row + 4 * x + 4);
    }
}

bool Download(DeviceApi& device, void* stream, const void* address, HostCopy* copy) {
    if (address == nullptr || copy->bytes.empty()) {
        copy->world.data = nullptr;  // no device pixels: the layer has none
        return true;
    }
    return device.CopyToHostAsync(copy->bytes.data(), address, copy->size(), stream) ==
           kDeviceSuccess;
}

}  // namespace

bool NeedsDeviceWorldFallback(const PF_EffectWorld* source, const PF_EffectWorld* output) {
    return source == nullptr || output == nullptr || source->data == nullptr ||
           output->data == nullptr;
}

PF_Err RenderDeviceWorldsOnCpu(const DeviceQueue& queue, PF_InData* inData, PF_OutData* outData,
                               PF_SmartRenderExtra*, const FrameWorlds& w,
                               const GPURenderParams& params) {
    if (w.output->width <= 0 || w.output->height <= 0) return PF_Err_NONE;
    DeviceApi& device = *queue.device;
    void* stream = queue.stream;
    HostCopy source = MakeCopy(*w.source);
    HostCopy output = MakeCopy(*w.output);
    HostCopy vectors, depth;
    if (w.vectors != nullptr) vectors = MakeCopy(*w.vectors);
    if (w.depth != nullptr) depth = MakeCopy(*w.depth);

    bool ok = Download(device, stream, params.source.pixels, &source);
    if (ok && w.vectors != nullptr) ok = Download(device, stream, params.vectors.pixels, &vectors);
    if (ok && w.depth != nullptr) ok = Download(device, stream, params.depth.pixels, &depth);
    if (!ok || device.StreamSynchronize(stream) != kDeviceSuccess) {
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
    for (HostCopy* c : {&source, &vectors, &depth}) {
        if (c->world.data != nullptr) ReverseChannels(c);
    }

    FrameWorlds copies;
    copies.source = &source.world;
    copies.vectors = w.vectors != nullptr ? &vectors.world : nullptr;
    copies.depth = w.depth != nullptr ? &depth.world : nullptr;
    copies.output = &output.world;
    RenderSettings settings = params.settings;
    settings.pixelFormat = queryPixelFormat(inData, outData, w.output);
    // The copies hold device pixels: every one of them in the output's format.
    copies.sourceFormat = copies.vectorsFormat = copies.depthFormat = settings.pixelFormat;
    CompleteFrameSettings(copies, LayerPresence::HostPixels, &settings);
    const PF_Err err = RenderCpuFrame(inData, outData, settings, copies);
    if (err != PF_Err_NONE) return err;
    ReverseChannels(&output);

    if (device.CopyToDeviceAsync(params.output, output.bytes.data(), output.size(), stream) !=
            kDeviceSuccess ||
        device.StreamSynchronize(stream) != kDeviceSuccess) {
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
    return PF_Err_NONE;
}

}  // namespace tessaroon
