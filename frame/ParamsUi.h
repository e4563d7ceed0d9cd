// Greys the depth controls out while no depth layer is chosen, and enables
// them once one is. Nothing else in the panel changes.
#pragma once

#include "hostapi/EffectApi.h"

namespace tessaroon {

PF_Err UpdateParameterUi(PF_InData* inData);

}  // namespace tessaroon
