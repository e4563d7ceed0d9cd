#include "frame/ParamsSetup.h"

#include <cstring>

namespace tessaroon {

void CopyParamName(A_char (&dest)[32], const char* name) {
    static_assert(sizeof(dest) == PF_MAX_EFFECT_PARAM_NAME_LEN + 1);
    std::memset(dest, 0, sizeof(dest));
    if (name == nullptr) return;
    for (size_t i = 0; i < PF_MAX_EFFECT_PARAM_NAME_LEN && name[i] != '\0'; ++i) {
        dest[i] = name[i];
    }
}

namespace {

void FillFloatSlider(const ParamSpec& entry, PF_FloatSliderDef* fs) {
    fs->valid_min = static_cast<float>(entry.validMin);
    fs->valid_max = static_cast<float>(entry.validMax);
    fs->slider_min = static_cast<float>(entry.sliderMin);
    fs->slider_max = static_cast<float>(entry.sliderMax);
    fs->value = entry.dephault;
    fs->dephault = entry.dephault;
    fs->precision = entry.decimals;
}

void FillSlider(const ParamSpec& entry, PF_SliderDef* sd) {
    sd->valid_min = static_cast<A_long>(entry.validMin);
    sd->valid_max = static_cast<A_long>(entry.validMax);
    sd->slider_min = static_cast<A_long>(entry.sliderMin);
    sd->slider_max = static_cast<A_long>(entry.sliderMax);
    sd->value = static_cast<A_long>(entry.dephault);
    sd->dephault = static_cast<A_long>(entry.dephault);
}

}  // namespace

PF_ParamDef MakeParamDef(PF_ParamIndex index, const ParamSpec& entry) {
    PF_ParamDef def{};
    CopyParamName(def.name, entry.name);
    def.param_type = entry.type;
    def.id = index;
    def.ui_flags = entry.uiFlags;
    def.flags = entry.flags;
    switch (entry.type) {
        case PF_Param_LAYER:
            def.u.ld.dephault = static_cast<A_long>(entry.dephault);
            break;
        case PF_Param_FLOAT_SLIDER:
            FillFloatSlider(entry, &def.u.fs_d);
            break;
        case PF_Param_SLIDER:
            FillSlider(entry, &def.u.sd);
            break;
        case PF_Param_POPUP:
            def.u.pd.num_choices = entry.numChoices;
            def.u.pd.dephault = static_cast<A_short>(entry.dephault);
            def.u.pd.value = static_cast<A_long>(entry.dephault);
            def.u.pd.namesptr = entry.choices;
            break;
        case PF_Param_CHECKBOX:
            def.u.bd.dephault = static_cast<A_long>(entry.dephault);
            def.u.bd.value = static_cast<A_long>(entry.dephault);
            def.u.bd.nameptr = "";  // the control's name is its only label
            break;
        default:  // groups carry a name and flags only
            break;
    }
    return def;
}

PF_Err SetupParameters(PF_InData* inData, PF_OutData* outData) {
    if (inData == nullptr || outData == nullptr || inData->inter.add_param == nullptr) {
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    PF_ParamIndex index = kParamSource;
    for (const ParamSpec& entry : kParamTable) {
        PF_ParamDef def = MakeParamDef(++index, entry);
        const PF_Err err = inData->inter.add_param(inData->effect_ref, -1, &def);
        if (err != PF_Err_NONE) return err;
    }
    outData->num_params = kParamCount;
    return PF_Err_NONE;
}

}  // namespace tessaroon
