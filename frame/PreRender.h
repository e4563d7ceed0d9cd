// Smart pre-render: layer requests, the settings snapshot and the GPU offer.
#pragma once

#include "hostapi/EffectApi.h"

namespace tessaroon {

PF_Err SmartPreRender(PF_InData* inData, PF_OutData* outData, PF_PreRenderExtra* extra);

}  // namespace tessaroon
