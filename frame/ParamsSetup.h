// Declares the effect's controls to the host.
#pragma once

#include "hostapi/EffectApi.h"

namespace tessaroon {

PF_Err SetupParameters(PF_InData* inData, PF_OutData* outData);

}  // namespace tessaroon
