// Declares the effect's controls to the host.
#pragma once

#include "common/ParamsTable.h"
#include "hostapi/EffectApi.h"

namespace tessaroon {

// Makes the add_param calls in table order, then stores the parameter count.
// The first refused declaration ends set-up with the host's error.
PF_Err SetupParameters(PF_InData* inData, PF_OutData* outData);

// The definition handed to add_param for one table entry.
PF_ParamDef MakeParamDef(PF_ParamIndex index, const ParamSpec& entry);

// Copies at most 31 bytes and always terminates; the host's name field is 32 bytes.
void CopyParamName(A_char (&dest)[32], const char* name);

}  // namespace tessaroon
