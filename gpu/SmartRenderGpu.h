// The GPU smart render command, with its fall-back to the CPU render.
#pragma once

#include "hostapi/EffectApi.h"

namespace tessaroon {

PF_Err SmartRenderGpu(PF_InData* inData, PF_OutData* outData, PF_SmartRenderExtra* extra);

}  // namespace tessaroon
