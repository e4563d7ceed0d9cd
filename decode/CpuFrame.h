// One frame on the CPU once its worlds are in hand: the two diagnostic views,
// the tinted frame without vectors, and the full render. The smart render
// command and the GPU render's fall-back both end here.
#pragma once

#include "common/RenderSettings.h"
#include "decode/FrameWorlds.h"
#include "hostapi/EffectApi.h"

namespace tessaroon {

// Renders with settings already completed (layers, format, offsets). Running
// out of memory raises std::bad_alloc, a worker thread that cannot start its
// own exception; the module's entry turns them into host codes.
// A failure the user can act on also leaves a message in outData (may be null).
PF_Err RenderCpuFrame(const PF_InData* inData, PF_OutData* outData, const RenderSettings& settings,
                      const FrameWorlds& worlds);

inline constexpr char kTooManySourcesMessage[] =
    "Tessaroon: the motion reaches too far beyond the frame (more than 67,108,864 moving "
    "sources); lower Vector Max Displacement or Blur Multiplier.";

}  // namespace tessaroon
