// An effect module that is not Tessaroon: it loads and registers like any
// effect, under another match name.
#include "hostapi/Suites.h"

extern "C" {

__attribute__((visibility("default"))) PF_Err PluginDataEntryFunction2(
    PF_PluginDataPtr inPtr, PF_PluginDataCB2 callback, const SPBasicSuite*, const A_char*,
    const A_char*) {
    return callback(inPtr, "Other Blur", "ACME_OtherBlur", "Blur & Sharpen", "EffectMain", 0x65464B54,
                    13, 29, 0, "");
}

__attribute__((visibility("default"))) PF_Err EffectMain(PF_Cmd, PF_InData*, PF_OutData*,
                                                         PF_ParamDef*[], PF_LayerDef*, void*) {
    return PF_Err_NONE;
}
}
