#include "decode/SmartRenderCpu.h"

namespace tessaroon {

PF_Err SmartRenderCpu(PF_InData*, PF_OutData*, PF_SmartRenderExtra*) { return PF_Err_NONE; }

}  // namespace tessaroon
