#include "ofx/OfxControls.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "common/ParamsTable.h"
#include "ofx/OfxSuites.h"

namespace tessaroon::ofx {

namespace {

// The page every shown control sits on: some hosts show only paged ones.
constexpr char kPageName[] = "Controls";
constexpr char kDepthClipName[] = "Depth";

bool Shown(const ParamSpec& p) {
    return p.type != PF_Param_LAYER && p.type != PF_Param_GROUP_END && (p.uiFlags & kParamHidden) == 0;
}

const ParamSpec& SpecOf(ParamIndex index) { return kParamTable[size_t(index) - 1]; }

std::vector<std::string> Choices(const char* list) {
    std::vector<std::string> out(1);
    for (const char* c = list; *c != '\0'; ++c) {
        if (*c == '|') {
            out.emplace_back();
        } else {
            out.back() += *c;
        }
    }
    return out;
}

OfxParamHandle Handle(OfxParamSetHandle params, ParamIndex index) {
    OfxParamHandle h = nullptr;
    Check(TheSuites().params->paramGetHandle(params, ScriptName(SpecOf(index).name).c_str(), &h, nullptr));
    return h;
}

double DoubleAt(OfxParamSetHandle params, ParamIndex index, OfxTime time) {
    double v = 0.0;
    Check(TheSuites().params->paramGetValueAtTime(Handle(params, index), time, &v));
    return v;
}

int IntAt(OfxParamSetHandle params, ParamIndex index, OfxTime time) {
    int v = 0;
    Check(TheSuites().params->paramGetValueAtTime(Handle(params, index), time, &v));
    return v;
}

int32_t PopupAt(OfxParamSetHandle params, ParamIndex index, OfxTime time) {
    return int32_t(IntAt(params, index, time)) + 1;  // choices count from 0 here, from 1 there
}

void SetEnabled(OfxParamSetHandle params, ParamIndex index, bool enabled) {
    OfxPropertySetHandle props = nullptr;
    Check(TheSuites().params->paramGetPropertySet(Handle(params, index), &props));
    Check(TheSuites().props->propSetInt(props, kOfxParamPropEnabled, 0, enabled ? 1 : 0));
}

}  // namespace

std::string ScriptName(const char* shownName) {
    std::string out;
    bool capital = true;
    for (const char* c = shownName; *c != '\0'; ++c) {
        const unsigned char u = static_cast<unsigned char>(*c);
        if (std::isalnum(u) == 0) {
            capital = true;
            continue;
        }
        out += capital ? char(std::toupper(u)) : char(u);
        capital = false;
    }
    return out;
}

void DescribeControls(OfxParamSetHandle params) {
    const Suites& s = TheSuites();
    OfxPropertySetHandle page = nullptr;
    Check(s.params->paramDefine(params, kOfxParamTypePage, kPageName, &page));
    std::string group;  // the group the controls being declared sit in
    int pageChildren = 0;
    for (size_t i = 0; i < std::size(kParamTable); ++i) {
        const ParamSpec& p = kParamTable[i];
        if (p.type == PF_Param_GROUP_END) {
            group.clear();
            continue;
        }
        if (!Shown(p)) continue;
        const std::string name = ScriptName(p.name);
        OfxPropertySetHandle props = nullptr;
        switch (p.type) {
            case PF_Param_FLOAT_SLIDER:
                Check(s.params->paramDefine(params, kOfxParamTypeDouble, name.c_str(), &props));
                Check(s.props->propSetString(props, kOfxParamPropDoubleType, 0, kOfxParamDoubleTypePlain));
                Check(s.props->propSetDouble(props, kOfxParamPropDefault, 0, p.dephault));
                Check(s.props->propSetDouble(props, kOfxParamPropMin, 0, p.validMin));
                Check(s.props->propSetDouble(props, kOfxParamPropMax, 0, p.validMax));
                Check(s.props->propSetDouble(props, kOfxParamPropDisplayMin, 0, p.sliderMin));
                Check(s.props->propSetDouble(props, kOfxParamPropDisplayMax, 0, p.sliderMax));
                Check(s.props->propSetInt(props, kOfxParamPropDigits, 0, p.decimals));
                break;
            case PF_Param_SLIDER:
                Check(s.params->paramDefine(params, kOfxParamTypeInteger, name.c_str(), &props));
                Check(s.props->propSetInt(props, kOfxParamPropDefault, 0, int(p.dephault)));
                Check(s.props->propSetInt(props, kOfxParamPropMin, 0, int(p.validMin)));
                Check(s.props->propSetInt(props, kOfxParamPropMax, 0, int(p.validMax)));
                Check(s.props->propSetInt(props, kOfxParamPropDisplayMin, 0, int(p.sliderMin)));
                Check(s.props->propSetInt(props, kOfxParamPropDisplayMax, 0, int(p.sliderMax)));
                break;
            case PF_Param_POPUP: {
                Check(s.params->paramDefine(params, kOfxParamTypeChoice, name.c_str(), &props));
                const std::vector<std::string> choices = Choices(p.choices);
                for (size_t c = 0; c < choices.size(); ++c) {
                    Check(s.props->propSetString(props, kOfxParamPropChoiceOption, int(c), choices[c].c_str()));
                }
                Check(s.props->propSetInt(props, kOfxParamPropDefault, 0, int(p.dephault) - 1));
                break;
            }
            case PF_Param_CHECKBOX:
                Check(s.params->paramDefine(params, kOfxParamTypeBoolean, name.c_str(), &props));
                Check(s.props->propSetInt(props, kOfxParamPropDefault, 0, p.dephault != 0.0 ? 1 : 0));
                break;
            case PF_Param_GROUP_START:
                Check(s.params->paramDefine(params, kOfxParamTypeGroup, name.c_str(), &props));
                if ((p.flags & PF_ParamFlag_START_COLLAPSED) != 0) {
                    Check(s.props->propSetInt(props, kOfxParamPropGroupOpen, 0, 0));
                }
                break;
            default:
                continue;
        }
        Check(s.props->propSetString(props, kOfxPropLabel, 0, p.name));
        // The page holds the top level; a group brings its own controls.
        if (group.empty()) {
            Check(s.props->propSetString(page, kOfxParamPropPageChild, pageChildren++, name.c_str()));
        } else {
            Check(s.props->propSetString(props, kOfxParamPropParent, 0, group.c_str()));
        }
        if (p.type == PF_Param_GROUP_START) group = name;
    }
}

ControlValues ReadControls(OfxParamSetHandle params, OfxTime time) {
    ControlValues v;
    v.maxDisplacement = DoubleAt(params, kParamMaxDisplacement, time);
    v.blurMultiplier = DoubleAt(params, kParamBlurMultiplier, time);
    v.vectorMapping = PopupAt(params, kParamVectorChannelMapping, time);
    v.depthBlackPoint = DoubleAt(params, kParamDepthBlackPoint, time);
    v.depthWhitePoint = DoubleAt(params, kParamDepthWhitePoint, time);
    v.invertDepth = IntAt(params, kParamInvertDepth, time) != 0;
    v.depthChannel = PopupAt(params, kParamDepthChannel, time);
    v.outputMode = PopupAt(params, kParamOutputMode, time);
    v.orderingPrecision = PopupAt(params, kParamDepthOrderingPrecision, time);
    v.depthTolerancePercent = DoubleAt(params, kParamDepthTolerance, time);
    v.falloffCurve = PopupAt(params, kParamFalloffCurve, time);
    v.smearStrengthPercent = DoubleAt(params, kParamSmearStrength, time);
    v.blurModel = PopupAt(params, kParamBlurModel, time);
    return v;
}

void UpdateGreying(OfxImageEffectHandle effect) {
    const Suites& s = TheSuites();
    OfxParamSetHandle params = nullptr;
    Check(s.effects->getParamSet(effect, &params));
    OfxImageClipHandle depth = nullptr;
    OfxPropertySetHandle depthProps = nullptr;
    int connected = 0;
    if (s.effects->clipGetHandle(effect, kDepthClipName, &depth, &depthProps) == kOfxStatOK) {
        s.props->propGetInt(depthProps, kOfxImageClipPropConnected, 0, &connected);
    }
    for (ParamIndex index : kDepthControls) SetEnabled(params, index, connected != 0);
    int model = 0;
    Check(s.params->paramGetValue(Handle(params, kParamBlurModel), &model));
    const bool smear = BlurModelFromPopup(model + 1) == kBlurModelSmear;
    for (ParamIndex index : kSmearControls) SetEnabled(params, index, smear);
}

}  // namespace tessaroon::ofx
