#include "frame/PreRender.h"

namespace tessaroon {

PF_Err SmartPreRender(PF_InData*, PF_OutData*, PF_PreRenderExtra*) { return PF_Err_NONE; }

}  // namespace tessaroon
