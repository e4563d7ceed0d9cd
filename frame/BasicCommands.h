// The small commands the entry point answers itself.
#pragma once

#include "hostapi/EffectApi.h"

namespace tessaroon {

PF_Err About(const PF_InData* inData, PF_OutData* outData);
PF_Err GlobalSetup(PF_OutData* outData);
// Hosts without smart rendering get the source passed through unchanged.
PF_Err LegacyRender(const PF_InData* inData, PF_ParamDef* params[], PF_LayerDef* output);

}  // namespace tessaroon
