#include "frame/BasicCommands.h"

#include "frame/ModuleIdentity.h"

namespace tessaroon {

PF_Err About(const PF_InData* inData, PF_OutData* outData) {
    if (inData == nullptr || inData->utils == nullptr || inData->utils->sprintf == nullptr ||
        outData == nullptr) {
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    inData->utils->sprintf(outData->return_msg, "%s %s\r%s", kIdentity.effectName,
                           kIdentity.versionText, kIdentity.description);
    return PF_Err_NONE;
}

PF_Err GlobalSetup(PF_OutData* outData) {
    if (outData == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
    outData->my_version = kIdentity.packedVersion;
    outData->out_flags = kIdentity.outFlags;
    outData->out_flags2 = kIdentity.outFlags2;
    return PF_Err_NONE;
}

PF_Err LegacyRender(const PF_InData* inData, PF_ParamDef* params[], PF_LayerDef* output) {
    PF_EffectWorld* input = params != nullptr && params[0] != nullptr ? &params[0]->u.ld.world
                                                                      : nullptr;
    if (input == nullptr || output == nullptr) return PF_Err_NONE;
    if (inData == nullptr || inData->utils == nullptr || inData->utils->copy == nullptr) {
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    return inData->utils->copy(inData->effect_ref, input, output, nullptr, nullptr);
}

}  // namespace tessaroon
