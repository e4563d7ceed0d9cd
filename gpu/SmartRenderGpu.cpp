#include "gpu/SmartRenderGpu.h"

#include "common/PreRenderData.h"
#include "common/SuiteAccess.h"
#include "decode/FrameWorlds.h"
#include "decode/SmartRenderCpu.h"
#include "gpu/DeviceWorldFallback.h"
#include "gpu/GPUEngine.h"

namespace tessaroon {

namespace {

// A world as device code reads it, at the offset the settings hold for it.
DeviceLayer LayerOf(const PF_EffectWorld* world, void* address, int32_t offsetX,
                    int32_t offsetY) {
    return {static_cast<const float4*>(address), world->width, world->height,
            world->rowbytes / 16, offsetX, offsetY};
}

// Device rows are float4 pixels: a world whose rows cannot hold its width of
// them would make rows overlap or reads run past it.
bool DeviceRowsFit(const PF_EffectWorld* w) {
    return w == nullptr || w->width <= 0 || w->height <= 0 ||
           int64_t{w->rowbytes} >= int64_t{w->width} * int64_t{sizeof(float4)};
}

// The device addresses of the frame's worlds; false when the source or the
// output has none, or a world's rows are too short.
bool DeviceLayers(PF_InData* inData, PF_OutData* outData, const FrameWorlds& w,
                  GPURenderParams* p) {
    if (!DeviceRowsFit(w.source) || !DeviceRowsFit(w.vectors) || !DeviceRowsFit(w.depth) ||
        !DeviceRowsFit(w.output)) {
        return false;
    }
    ScopedSuite<PF_GPUDeviceSuite1> suite(inData, outData, kPFGPUDeviceSuite,
                                          kPFGPUDeviceSuiteVersion1);
    if (!suite) return false;
    auto address = [&](const PF_EffectWorld* world) {
        void* a = nullptr;
        if (world != nullptr) {
            suite->GetGPUWorldData(inData->effect_ref, const_cast<PF_EffectWorld*>(world), &a);
        }
        return a;
    };
    void* source = address(w.source);
    void* output = address(w.output);
    void* vectors = address(w.vectors);
    void* depth = address(w.depth);
    if (source == nullptr || output == nullptr) return false;

    const RenderSettings& s = p->settings;
    p->width = w.output->width;
    p->height = w.output->height;
    p->source = LayerOf(w.source, source, s.sourceOffsetX, s.sourceOffsetY);
    // An absent layer reads as an output-sized layer without pixels.
    p->vectors = w.vectors != nullptr ? LayerOf(w.vectors, vectors, s.vectorOffsetX, s.vectorOffsetY)
                                      : LayerOf(w.output, nullptr, 0, 0);
    p->depth = w.depth != nullptr ? LayerOf(w.depth, depth, s.depthOffsetX, s.depthOffsetY)
                                  : LayerOf(w.output, nullptr, 0, 0);
    p->output = static_cast<float4*>(output);
    p->outputPitch = w.output->rowbytes / 16;
    return true;
}

}  // namespace

PF_Err SmartRenderGpu(PF_InData* inData, PF_OutData* outData, PF_SmartRenderExtra* extra,
                      RecordlessCheck recordless) {
    if (inData == nullptr || extra == nullptr || extra->input == nullptr || extra->cb == nullptr) {
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    auto* engine = static_cast<IGPUEngine*>(const_cast<void*>(extra->input->gpu_data));
    if (extra->input->what_gpu != PF_GPU_Framework_CUDA || engine == nullptr) {
        return SmartRenderCpu(inData, outData, extra, recordless);
    }

    GPURenderParams p{};
    p.settings = FallbackRenderSettings();
    if (extra->input->pre_render_data != nullptr &&
        ReadPreRenderRecord(inData, extra->input->pre_render_data, &p.settings)) {
        // The device renders the final image only; the views are the CPU's.
        if (p.settings.outputMode != kOutputFinal) return PF_Err_UNRECOGNIZED_PARAM_TYPE;
    } else if (recordless != nullptr) {
        if (const PF_Err refused = recordless(inData, outData)) return refused;
    }

    FrameWorlds worlds;
    const PF_Err err = CheckoutFrameWorlds(inData, extra, &worlds);
    if (err != PF_Err_NONE) return err;
    CompleteFrameSettings(worlds, LayerPresence::CheckedOut, &p.settings);
    if (!DeviceLayers(inData, outData, worlds, &p)) return PF_Err_BAD_CALLBACK_PARAM;
    if (engine->Render(p) == 0) return PF_Err_NONE;

    // The device could not do the frame: render it on the CPU within this call.
    if (NeedsDeviceWorldFallback(worlds.source, worlds.output)) {
        return RenderDeviceWorldsOnCpu(engine->queue(), inData, outData, extra, worlds, p);
    }
    return SmartRenderCpu(inData, outData, extra, recordless);
}

}  // namespace tessaroon
