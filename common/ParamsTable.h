// The effect's controls in declaration order, for every host face. Projects store values by id, and
// each id equals the control's index, so this order is a stored format: entries
// are never removed or reordered, hidden ones included.
#pragma once

#include <cstddef>
#include <iterator>

#include "common/RenderSettings.h"
#include "hostapi/EffectApi.h"

namespace tessaroon {

enum ParamIndex : PF_ParamIndex {
    kParamSource = 0,  // added by the host
    kParamMotionVectorsLayer = 1,
    kParamDepthMapLayer = 2,
    kParamMaxDisplacement = 3,
    kParamBlurMultiplier = 4,
    kParamVectorChannelMapping = 5,
    kParamLegacyOutputMode = 6,
    kParamOversamplingPrecision = 7,
    kParamOversamplingAmount = 8,
    kParamMinBlurSamples = 9,
    kParamGpuAcceleration = 10,
    kParamEdgeMode = 11,
    kParamDepthGroupStart = 12,
    kParamDepthChannel = 13,
    kParamDepthBlackPoint = 14,
    kParamDepthWhitePoint = 15,
    kParamInvertDepth = 16,
    kParamDepthSlices = 17,
    kParamSliceRangeMin = 18,
    kParamSliceRangeMax = 19,
    kParamFallbackBaseLayer = 20,
    kParamDepthGroupEnd = 21,
    kParamBackgroundBleedReduction = 22,
    kParamBleedSoftness = 23,
    kParamSmearStrength = 24,
    kParamFalloffCurve = 25,
    kParamDepthTolerance = 26,
    kParamDepthOrderingPrecision = 27,
    kParamOutputMode = 28,
    kParamBlurModel = 29,
    kParamCount = 30,  // the source layer and the 29 declared controls
};

// "GPU Acceleration" choice that keeps rendering on the CPU.
inline constexpr A_long kGpuAccelerationOff = 3;

// One control as declared. Ranges and the default apply to sliders; integer
// sliders take them as whole numbers, popups and checkboxes use the default only.
struct ParamSpec {
    PF_ParamType type;
    const char* name;
    double validMin, validMax;
    double sliderMin, sliderMax;
    double dephault;
    A_short decimals;
    A_short numChoices;
    const char* choices;
    PF_ParamUIFlags uiFlags;
    PF_ParamFlags flags;
};

// Builders for the table below; each leaves the fields its type has no use for at 0.
constexpr ParamSpec LayerParam(const char* name, PF_ParamFlags flags = PF_ParamFlag_NONE) {
    return {PF_Param_LAYER, name, 0, 0, 0, 0, PF_LayerDefault_NONE, 0, 0, nullptr, 0, flags};
}
constexpr ParamSpec FloatParam(const char* name, double validMin, double validMax,
                               double sliderMin, double sliderMax, double dephault,
                               A_short decimals, PF_ParamUIFlags ui = 0) {
    return {PF_Param_FLOAT_SLIDER, name, validMin, validMax, sliderMin, sliderMax, dephault,
            decimals, 0, nullptr, ui, PF_ParamFlag_NONE};
}
constexpr ParamSpec SliderParam(const char* name, double min, double max, double dephault,
                                PF_ParamUIFlags ui = 0) {
    return {PF_Param_SLIDER, name, min, max, min, max, dephault, 0, 0, nullptr, ui,
            PF_ParamFlag_NONE};
}
constexpr ParamSpec PopupParam(const char* name, A_short numChoices, const char* choices,
                               double dephault, PF_ParamUIFlags ui = 0,
                               PF_ParamFlags flags = PF_ParamFlag_NONE) {
    return {PF_Param_POPUP, name, 0, 0, 0, 0, dephault, 0, numChoices, choices, ui, flags};
}
constexpr ParamSpec CheckBoxParam(const char* name, bool on, PF_ParamUIFlags ui = 0) {
    return {PF_Param_CHECKBOX, name, 0, 0, 0, 0, on ? 1.0 : 0.0, 0, 0, nullptr, ui,
            PF_ParamFlag_NONE};
}
constexpr ParamSpec GroupParam(PF_ParamType type, const char* name,
                               PF_ParamFlags flags = PF_ParamFlag_NONE) {
    return {type, name, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, flags};
}

inline constexpr PF_ParamUIFlags kParamHidden = PF_PUI_INVISIBLE;

// Entry i declares parameter i + 1.
// clang-format off
inline constexpr ParamSpec kParamTable[] = {
    LayerParam("Motion Vectors Layer"),
    LayerParam("Depth Map Layer", PF_ParamFlag_SUPERVISE),
    FloatParam("Vector Max Displacement", 0, 1000, 0, 500, kControlDefaults.maxDisplacement, 1),
    FloatParam("Blur Multiplier", 0, 10, 0, 5, kControlDefaults.blurMultiplier, 2),
    PopupParam("Vector Channel Mapping", 2, "Red/Green (Normalized)|Raw Vectors (Float)",
               kControlDefaults.vectorMapping),
    PopupParam("Output Mode", 4,
               "Final Render|View Depth Slices|View Raw Vectors|View Foreground", 1, kParamHidden),
    PopupParam("Oversampling Precision", 4, "Off|Low (32px)|Medium (16px)|Extreme (8px)", 3,
               kParamHidden),
    FloatParam("Oversampling Amount", 0, 1, 0, 1, 1, 2, kParamHidden),
    SliderParam("Min Blur Samples", 2, 64, 4, kParamHidden),
    PopupParam("GPU Acceleration", 3, "ON|ON if supported|OFF (CPU)", 2),
    PopupParam("Edge Mode", 2, "Repeat Edge Pixels|Fade to Transparent", 1, kParamHidden),
    GroupParam(PF_Param_GROUP_START, "Depth Channel Settings", PF_ParamFlag_START_COLLAPSED),
    PopupParam("Depth Channel", 5, "Red|Green|Blue|Alpha|Luminance (Rec709)",
               kControlDefaults.depthChannel),
    FloatParam("Depth Black Point", 0, 1, 0, 1, kControlDefaults.depthBlackPoint, 3),
    FloatParam("Depth White Point", 0, 1, 0, 1, kControlDefaults.depthWhitePoint, 3),
    CheckBoxParam("Invert Depth", kControlDefaults.invertDepth),
    SliderParam("Depth Slices", 1, 64, 8, kParamHidden),
    FloatParam("Slice Range Min", 0, 1, 0, 1, 0, 3, kParamHidden),
    FloatParam("Slice Range Max", 0, 1, 0, 1, 1, 3, kParamHidden),
    CheckBoxParam("Fallback Base Layer", false, kParamHidden),
    GroupParam(PF_Param_GROUP_END, ""),
    CheckBoxParam("Background Bleed Reduction", true, kParamHidden),
    FloatParam("Bleed Softness", 0, 1, 0, 1, 0.5, 2, kParamHidden),
    FloatParam("Smear Strength (%)", 0, 100, 0, 100, kControlDefaults.smearStrengthPercent, 1),
    PopupParam("Falloff Curve", 4, "Linear|Quadratic|Cubic|Exponential",
               kControlDefaults.falloffCurve),
    FloatParam("Depth Perception (Tolerance %)", 0, 100, 0, 10,
               kControlDefaults.depthTolerancePercent, 2),
    PopupParam("Depth Ordering Precision", 6, "256|1,024|4,096|65,536|131,072|262,144",
               kControlDefaults.orderingPrecision),
    PopupParam("Output Mode", 3, "Final Render|Raw Vectors|Adjusted Depth",
               kControlDefaults.outputMode),
    // Appended: projects saved before it hold no value and get the default.
    PopupParam("Blur Model", 2, "Smear|Shutter", kControlDefaults.blurModel, 0,
               PF_ParamFlag_SUPERVISE),
};
// clang-format on

static_assert(std::size(kParamTable) + 1 == size_t(kParamCount));

// Controls greyed out while no depth layer is chosen.
inline constexpr ParamIndex kDepthControls[] = {kParamDepthChannel, kParamDepthBlackPoint,
                                                kParamDepthWhitePoint, kParamInvertDepth};
// Controls greyed out unless the model is the Smear: the Shutter model has no
// segments, and they mean nothing to it.
inline constexpr ParamIndex kSmearControls[] = {kParamSmearStrength, kParamFalloffCurve,
                                                kParamDepthOrderingPrecision};

// The host splits a popup's list at "|"; the declared count must agree.
constexpr A_short CountChoices(const char* choices) {
    if (choices == nullptr) return 0;
    A_short n = 1;
    for (const char* c = choices; *c != '\0'; ++c) {
        if (*c == '|') ++n;
    }
    return n;
}

constexpr bool ChoiceCountsAgree() {
    for (const ParamSpec& p : kParamTable) {
        if (p.type == PF_Param_POPUP && CountChoices(p.choices) != p.numChoices) return false;
    }
    return true;
}
static_assert(ChoiceCountsAgree());

}  // namespace tessaroon
