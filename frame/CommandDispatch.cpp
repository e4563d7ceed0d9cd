#include "frame/CommandDispatch.h"

#include "decode/SmartRenderCpu.h"
#include "frame/BasicCommands.h"
#include "frame/ParamsSetup.h"
#include "common/ParamsTable.h"
#include "frame/ParamsUi.h"
#include "frame/PreRender.h"
#include "frame/RecordlessRender.h"
#include "gpu/DeviceLifecycle.h"
#include "gpu/SmartRenderGpu.h"

namespace tessaroon {

PF_Err DispatchCommand(PF_Cmd cmd, PF_InData* inData, PF_OutData* outData,
                       PF_ParamDef* params[], PF_LayerDef* output, void* extra) {
    switch (cmd) {
        case PF_Cmd_ABOUT:
            return About(inData, outData);
        case PF_Cmd_GLOBAL_SETUP:
            return GlobalSetup(outData);
        case PF_Cmd_PARAMS_SETUP:
            return SetupParameters(inData, outData);
        case PF_Cmd_RENDER:
            return LegacyRender(inData, params, output);
        case PF_Cmd_USER_CHANGED_PARAM: {
            const auto* changed = static_cast<const PF_UserChangedParamExtra*>(extra);
            if (changed == nullptr || (changed->param_index != kParamDepthMapLayer &&
                                       changed->param_index != kParamBlurModel)) {
                return PF_Err_NONE;
            }
            return UpdateParameterUi(inData);
        }
        case PF_Cmd_UPDATE_PARAMS_UI:
            return UpdateParameterUi(inData);
        case PF_Cmd_SMART_PRE_RENDER:
            return SmartPreRender(inData, outData, static_cast<PF_PreRenderExtra*>(extra));
        case PF_Cmd_SMART_RENDER:
            return SmartRenderCpu(inData, outData, static_cast<PF_SmartRenderExtra*>(extra),
                                  &CheckRecordlessRender);
        case PF_Cmd_SMART_RENDER_GPU:
            return SmartRenderGpu(inData, outData, static_cast<PF_SmartRenderExtra*>(extra),
                                  &CheckRecordlessRender);
        case PF_Cmd_GPU_DEVICE_SETUP:
            return GpuDeviceSetup(inData, outData, static_cast<PF_GPUDeviceSetupExtra*>(extra));
        case PF_Cmd_GPU_DEVICE_SETDOWN:
            return GpuDeviceSetdown(inData, outData,
                                    static_cast<PF_GPUDeviceSetdownExtra*>(extra));
        default:
            return PF_Err_NONE;
    }
}

}  // namespace tessaroon
