// Greys the depth controls out while no depth layer is chosen.
#pragma once

#include "hostapi/EffectApi.h"

namespace tessaroon {

PF_Err UpdateParameterUi(PF_InData* inData);

}  // namespace tessaroon
