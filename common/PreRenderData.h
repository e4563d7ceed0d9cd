// The pre-render data handed to the host: a small envelope around the host
// handle that holds the frame's RenderSettings. The host gives the envelope
// back to the render call and, once done, to DeletePreRenderData; the envelope
// carries the host's own dispose callback because that function receives
// nothing else.
#pragma once

#include "common/RenderSettings.h"
#include "hostapi/EffectApi.h"

namespace tessaroon {

struct PreRenderData {
    PF_Handle handle;                  // from host_new_handle, holds one RenderSettings
    void (*disposeHandle)(PF_Handle);  // the host's host_dispose_handle
};

// Registered as the pre-render data's delete function: disposes of the handle
// through the host's callback and frees the envelope. Accepts null.
void DeletePreRenderData(void* preRenderData);

// For render stages: copies the record out of the pre-render data and returns
// true; returns false, leaving *record as it was, when there is no data or the
// handle yields no pointer, so the caller keeps its fallback copy.
bool ReadPreRenderRecord(const PF_InData* inData, const void* preRenderData,
                         RenderSettings* record);

// Asked by a render stage that could read no record: PF_Err_NONE renders the
// fallback settings, anything else refuses the frame with that code. The face
// that knows the controls supplies it; null renders the fallback.
using RecordlessCheck = PF_Err (*)(const PF_InData* inData, PF_OutData* outData);

}  // namespace tessaroon
