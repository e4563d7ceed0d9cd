#include "frame/ParamsSetup.h"

namespace tessaroon {

PF_Err SetupParameters(PF_InData*, PF_OutData*) { return PF_Err_NONE; }

}  // namespace tessaroon
