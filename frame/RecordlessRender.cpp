#include "frame/RecordlessRender.h"

#include "common/HostMessage.h"
#include "common/RenderSettings.h"
#include "frame/ParamGuard.h"
#include "common/ParamsTable.h"

namespace tessaroon {

PF_Err CheckRecordlessRender(const PF_InData* inData, PF_OutData* outData) {
    const ParamGuard model(inData, kParamBlurModel);
    if (!model.checkedOut()) return model.error();
    if (BlurModelFromPopup(model.popupValue()) != kBlurModelShutter) return PF_Err_NONE;
    ShowHostMessage(outData, kRecordlessShutterMessage);
    return PF_Err_BAD_CALLBACK_PARAM;
}

}  // namespace tessaroon
