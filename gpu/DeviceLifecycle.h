// GPU device set-up and set-down: one engine per CUDA device the host offers.
#pragma once

#include "gpu/DeviceApi.h"
#include "hostapi/EffectApi.h"

namespace tessaroon {

PF_Err GpuDeviceSetup(PF_InData* inData, PF_OutData* outData, PF_GPUDeviceSetupExtra* extra);
// The same with engines on a chosen device layer.
PF_Err GpuDeviceSetupWith(DeviceApi& device, PF_InData* inData, PF_OutData* outData,
                          PF_GPUDeviceSetupExtra* extra);
PF_Err GpuDeviceSetdown(PF_InData* inData, PF_OutData* outData,
                        PF_GPUDeviceSetdownExtra* extra);

}  // namespace tessaroon
