// A smart render that arrives without its pre-render record can only render
// the fallback settings, which are the smear's. When the user chose the
// Shutter model that would be a different picture reported as done, so the
// render is refused and says why.
#pragma once

#include "hostapi/EffectApi.h"

namespace tessaroon {

inline constexpr char kRecordlessShutterMessage[] =
    "Tessaroon: the Shutter blur model needs its pre-render settings, which the host did not "
    "pass; the frame was not rendered.";

// The render stages' RecordlessCheck: PF_Err_NONE when the fallback settings
// are what the user chose; otherwise the code that refuses the frame (a
// refused "Blur Model" checkout's own code).
PF_Err CheckRecordlessRender(const PF_InData* inData, PF_OutData* outData);

}  // namespace tessaroon
