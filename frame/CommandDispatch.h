// Routes each host command to its handler. Exceptions pass through: the
// exported entry point is the one barrier that turns them into a code.
#pragma once

#include "hostapi/EffectApi.h"

namespace tessaroon {

PF_Err DispatchCommand(PF_Cmd cmd, PF_InData* inData, PF_OutData* outData,
                       PF_ParamDef* params[], PF_LayerDef* output, void* extra);

}  // namespace tessaroon
