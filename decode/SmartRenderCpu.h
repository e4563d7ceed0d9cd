// The CPU smart render: one frame request into pixels of the output world.
#pragma once

#include "common/PreRenderData.h"
#include "hostapi/EffectApi.h"

namespace tessaroon {

PF_Err SmartRenderCpu(PF_InData* inData, PF_OutData* outData, PF_SmartRenderExtra* extra,
                      RecordlessCheck recordless);

}  // namespace tessaroon
