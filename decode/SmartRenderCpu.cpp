#include "decode/SmartRenderCpu.h"

#include "common/PreRenderData.h"
#include "decode/CpuFrame.h"
#include "decode/PixelWorld.h"

namespace tessaroon {

PF_Err SmartRenderCpu(PF_InData* inData, PF_OutData* outData, PF_SmartRenderExtra* extra,
                      RecordlessCheck recordless) {
    if (inData == nullptr || extra == nullptr || extra->cb == nullptr) {
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    RenderSettings settings = FallbackRenderSettings();
    const bool recorded = extra->input != nullptr && extra->input->pre_render_data != nullptr &&
                          ReadPreRenderRecord(inData, extra->input->pre_render_data, &settings);
    if (!recorded && recordless != nullptr) {
        if (const PF_Err refused = recordless(inData, outData)) return refused;
    }
    FrameWorlds worlds;
    const PF_Err err = CheckoutFrameWorlds(inData, extra, &worlds);
    if (err != PF_Err_NONE) return err;
    if (worlds.output->width <= 0 || worlds.output->height <= 0) return PF_Err_NONE;

    QueryWorldFormats(inData, outData, &worlds, &settings);
    if (const PF_Err rows = CheckWorldRows(worlds, settings.pixelFormat)) return rows;
    CompleteFrameSettings(worlds, LayerPresence::HostPixels, &settings);
    return RenderCpuFrame(inData, outData, settings, worlds);
}

}  // namespace tessaroon
