// One frame on the CPU once its worlds are in hand: the two diagnostic views,
// the tinted frame without vectors, and the full render. The smart render
// command and the GPU render's fall-back both end here.
#pragma once

#include <functional>

#include "common/RenderSettings.h"
#include "decode/FrameWorlds.h"
#include "hostapi/EffectApi.h"
#include "smear/OrderedSmearCpu.h"

namespace tessaroon {

// What a host gives a frame's render besides its worlds, whatever its API:
// its stop request, its progress bar, and where a sentence for the user goes
// when a frame fails for a reason the user can act on. Each may be empty.
struct FrameHooks {
    AbortCheck abort;
    FrameProgress progress;
    std::function<void(const char* message)> message;
};

// Renders with settings already completed (layers, format, offsets). Running
// out of memory raises std::bad_alloc, a worker thread that cannot start its
// own exception; the module's entry turns them into host codes.
PF_Err RenderCpuFrame(const FrameHooks& hooks, const RenderSettings& settings, const FrameWorlds& worlds);

// The same with the hooks of the effect API's command data: its abort and
// progress callbacks, and the message left in outData (either may be null).
PF_Err RenderCpuFrame(const PF_InData* inData, PF_OutData* outData, const RenderSettings& settings,
                      const FrameWorlds& worlds);

inline constexpr char kTooManySourcesMessage[] =
    "Tessaroon: the motion reaches too far beyond the frame (more than 67,108,864 moving "
    "sources); lower Vector Max Displacement or Blur Multiplier.";

}  // namespace tessaroon
