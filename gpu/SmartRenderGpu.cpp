#include "gpu/SmartRenderGpu.h"

namespace tessaroon {

PF_Err SmartRenderGpu(PF_InData*, PF_OutData*, PF_SmartRenderExtra*) { return PF_Err_NONE; }

}  // namespace tessaroon
