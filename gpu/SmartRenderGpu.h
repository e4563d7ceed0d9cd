// The GPU smart render command, with its fall-back to the CPU render.
#pragma once

#include "common/PreRenderData.h"
#include "hostapi/EffectApi.h"

namespace tessaroon {

// Worlds that live only in device memory fall back through the engine's own
// device layer and stream.
PF_Err SmartRenderGpu(PF_InData* inData, PF_OutData* outData, PF_SmartRenderExtra* extra,
                      RecordlessCheck recordless);

}  // namespace tessaroon
