// The CPU fall-back for hosts whose GPU worlds live only in device memory.
// Reading such worlds on the CPU would show a black frame and report success;
// instead their pixels travel through the device layer to host copies, the
// CPU renders those, and the result travels back to the device output.
#pragma once

#include "gpu/DeviceApi.h"
#include "gpu/GPURenderParams.h"
#include "hostapi/EffectApi.h"

namespace tessaroon {

struct DeviceWorlds {
    const PF_EffectWorld* source;
    const PF_EffectWorld* vectors;  // null: absent
    const PF_EffectWorld* depth;    // null: absent
    PF_EffectWorld* output;
    const GPURenderParams& params;  // the device addresses of the worlds
};

// True when the source or the output carries no host pixels.
bool NeedsDeviceWorldFallback(const PF_EffectWorld* source, const PF_EffectWorld* output);

// Out of memory gives 4, a failed device transfer 512; the output world is
// written only when the whole frame succeeded.
PF_Err RenderDeviceWorldsOnCpu(DeviceApi& device, void* stream, PF_InData* inData,
                               PF_OutData* outData, PF_SmartRenderExtra* extra,
                               const DeviceWorlds& worlds);

}  // namespace tessaroon
