// The GPU smart render command, with its fall-back to the CPU render.
#pragma once

#include "gpu/DeviceApi.h"
#include "hostapi/EffectApi.h"

namespace tessaroon {

PF_Err SmartRenderGpu(PF_InData* inData, PF_OutData* outData, PF_SmartRenderExtra* extra);

// The same through a chosen device layer; the fall-back for worlds that live
// only in device memory uses it to move pixels.
PF_Err SmartRenderGpuWith(DeviceApi& device, PF_InData* inData, PF_OutData* outData,
                          PF_SmartRenderExtra* extra);

}  // namespace tessaroon
