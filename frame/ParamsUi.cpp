#include "frame/ParamsUi.h"

namespace tessaroon {

PF_Err UpdateParameterUi(PF_InData*) { return PF_Err_NONE; }

}  // namespace tessaroon
