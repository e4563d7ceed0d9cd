#include "frame/RecordlessRender.h"

#include <cstring>

#include "common/RenderSettings.h"
#include "frame/ParamGuard.h"
#include "frame/ParamsTable.h"

namespace tessaroon {

PF_Err CheckRecordlessRender(const PF_InData* inData, PF_OutData* outData) {
    const ParamGuard model(inData, kParamBlurModel);
    if (!model.checkedOut()) return model.error();
    if (BlurModelFromPopup(model.popupValue()) != kBlurModelShutter) return PF_Err_NONE;
    if (outData != nullptr) {
        static_assert(sizeof(kRecordlessShutterMessage) <= sizeof(outData->return_msg));
        std::memcpy(outData->return_msg, kRecordlessShutterMessage,
                    sizeof(kRecordlessShutterMessage));
        outData->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
    }
    return PF_Err_BAD_CALLBACK_PARAM;
}

}  // namespace tessaroon
