// The one settings model of a render: derived once from the parameters at
// pre-render, carried byte for byte through the pre-render data, completed by
// the render stage with what its worlds tell, and read as it is by the CPU
// smear and (inside its argument blocks) by the device. Plain and trivially
// copyable.
#pragma once

#include <cstdint>
#include <type_traits>

namespace tessaroon {

// "Blur Model" choices.
enum BlurModel : int32_t {
    kBlurModelSmear = 1,
    kBlurModelShutter = 2,
};

enum OutputMode : int32_t {
    kOutputFinal = 1,
    kOutputAdjustedDepth = 2,
    kOutputRawVectors = 3,
};

struct RenderSettings {
    // Written by pre-render (fields 1 to 12).
    float maxDisplacement;
    float blurMultiplier;
    int32_t vectorMapping;
    float depthBlackPoint;
    float depthWhitePoint;
    bool invertDepth;
    int32_t depthChannel;
    int32_t outputMode;
    int32_t orderingPrecision;
    float depthTolerance;
    int32_t falloffCurve;
    float smearStrength;
    // Filled in by the render stage in its own copy (fields 13 to 21).
    bool hasDepthLayer;
    bool hasVectorLayer;
    uint32_t pixelFormat;
    int32_t sourceOffsetX;
    int32_t sourceOffsetY;
    int32_t vectorOffsetX;
    int32_t vectorOffsetY;
    int32_t depthOffsetX;
    int32_t depthOffsetY;
    // Written by pre-render, appended: a record without it means the smear.
    int32_t blurModel;
};

static_assert(std::is_trivially_copyable_v<RenderSettings>);

// The settings controls' values as a host stores them (sliders as doubles,
// popups 1-based); initialised to the defaults the parameter table declares.
struct ControlValues {
    double maxDisplacement = 64.0;
    double blurMultiplier = 0.5;
    int32_t vectorMapping = 1;  // "Red/Green (Normalized)"
    double depthBlackPoint = 0.0;
    double depthWhitePoint = 1.0;
    bool invertDepth = false;
    int32_t depthChannel = 5;  // "Luminance (Rec709)"
    int32_t outputMode = 1;    // "Final Render"
    int32_t orderingPrecision = 5;  // "131,072"
    double depthTolerancePercent = 0.5;
    int32_t falloffCurve = 4;  // "Exponential"
    double smearStrengthPercent = 35.0;
    int32_t blurModel = 1;  // "Smear"
};
inline constexpr ControlValues kControlDefaults{};

// Conversions pre-render applies to the popup and slider values.
constexpr int32_t OrderingPrecisionFromPopup(int32_t popupValue) {
    constexpr int32_t kCounts[6] = {256, 1024, 4096, 65536, 131072, 262144};
    return kCounts[popupValue < 1 ? 0 : popupValue > 6 ? 5 : popupValue - 1];
}

// Narrowed to float first, then times the float 0.01, clamped to [0, 1].
constexpr float PercentToFraction(double sliderValue) {
    const float product = static_cast<float>(sliderValue) * 0.01f;
    if (product < 0.0f) return 0.0f;
    if (product > 1.0f) return 1.0f;
    return product;
}

constexpr int32_t OutputModeFromPopup(int32_t popupValue) {
    switch (popupValue) {
        case 2: return kOutputRawVectors;     // popup "Raw Vectors"
        case 3: return kOutputAdjustedDepth;  // popup "Adjusted Depth"
        default: return kOutputFinal;
    }
}

constexpr int32_t FalloffCurveFromPopup(int32_t popupValue) {
    return popupValue < 1 ? 1 : popupValue > 4 ? 4 : popupValue;
}

// Anything but "Shutter" is the smear.
constexpr int32_t BlurModelFromPopup(int32_t popupValue) {
    return popupValue == kBlurModelShutter ? kBlurModelShutter : kBlurModelSmear;
}

// The pre-render fields from the controls' values: the one rule every host
// face applies.
constexpr void ApplyControls(const ControlValues& v, RenderSettings* s) {
    s->maxDisplacement = static_cast<float>(v.maxDisplacement);
    s->blurMultiplier = static_cast<float>(v.blurMultiplier);
    s->vectorMapping = v.vectorMapping;
    s->depthBlackPoint = static_cast<float>(v.depthBlackPoint);
    s->depthWhitePoint = static_cast<float>(v.depthWhitePoint);
    s->invertDepth = v.invertDepth;
    s->depthChannel = v.depthChannel;
    s->outputMode = OutputModeFromPopup(v.outputMode);
    s->orderingPrecision = OrderingPrecisionFromPopup(v.orderingPrecision);
    s->depthTolerance = PercentToFraction(v.depthTolerancePercent);
    s->falloffCurve = FalloffCurveFromPopup(v.falloffCurve);
    s->smearStrength = PercentToFraction(v.smearStrengthPercent);
    s->blurModel = BlurModelFromPopup(v.blurModel);
}

// Every pre-render field as the controls' defaults give it.
constexpr RenderSettings DefaultRenderSettings() {
    RenderSettings s{};
    ApplyControls(kControlDefaults, &s);
    return s;
}

// What a render stage starts from when no record arrives: the defaults, but
// mapping 0 and channel 0, outside the popups on purpose: each decoder has a
// rule for them.
constexpr RenderSettings FallbackRenderSettings() {
    RenderSettings s = DefaultRenderSettings();
    s.vectorMapping = 0;
    s.depthChannel = 0;
    return s;
}

}  // namespace tessaroon
