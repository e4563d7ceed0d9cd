// The effect's face to OpenFX hosts: its description, its regions and its
// render, on the same core as the other host face. Every action runs behind
// one barrier; no exception reaches the host.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

#include "common/ParamsTable.h"
#include "common/RenderSettings.h"
#include "decode/CpuFrame.h"
#include "ofx/OfxControls.h"
#include "ofx/OfxImages.h"
#include "ofx/OfxSuites.h"

#if defined(_WIN32)
#define TESSAROON_OFX_EXPORT extern "C" __declspec(dllexport)
#else
#define TESSAROON_OFX_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace tessaroon::ofx {

namespace {

constexpr char kPluginId[] = "com.tessaroon.vectorblur";
constexpr char kVectorsClip[] = "Vectors";
constexpr char kDepthClip[] = "Depth";
// Beyond the motion, what else the render reads around a pixel: the Shutter
// model's look behind an edge and the guard band at the frame's edge reach
// past the motion by at most this.
constexpr double kReadMargin = 64.0;

OfxPropertySetHandle EffectProps(OfxImageEffectHandle effect) {
    OfxPropertySetHandle props = nullptr;
    Check(TheSuites().effects->getPropertySet(effect, &props));
    return props;
}

OfxParamSetHandle ParamSet(OfxImageEffectHandle effect) {
    OfxParamSetHandle params = nullptr;
    Check(TheSuites().effects->getParamSet(effect, &params));
    return params;
}

OfxImageClipHandle Clip(OfxImageEffectHandle effect, const char* name) {
    OfxImageClipHandle clip = nullptr;
    Check(TheSuites().effects->clipGetHandle(effect, name, &clip, nullptr));
    return clip;
}

bool Connected(OfxImageEffectHandle effect, const char* name) {
    OfxImageClipHandle clip = nullptr;
    OfxPropertySetHandle props = nullptr;
    if (TheSuites().effects->clipGetHandle(effect, name, &clip, &props) != kOfxStatOK) return false;
    int connected = 0;
    TheSuites().props->propGetInt(props, kOfxImageClipPropConnected, 0, &connected);
    return connected != 0;
}

void Tell(OfxImageEffectHandle effect, const char* text) {
    if (TheSuites().messages != nullptr) {
        TheSuites().messages->message(effect, kOfxMessageError, nullptr, "%s", text);
    }
}

OfxStatus Describe(OfxImageEffectHandle effect) {
    const Suites& s = TheSuites();
    OfxPropertySetHandle p = EffectProps(effect);
    Check(s.props->propSetString(p, kOfxPropLabel, 0, "Tessaroon Vector Blur"));
    Check(s.props->propSetString(p, kOfxImageEffectPluginPropGrouping, 0, "Tessaroon"));
    Check(s.props->propSetString(p, kOfxPropPluginDescription, 0,
                                 "Depth-aware vector motion blur: the source blurred along its motion "
                                 "vectors, far surfaces never bleeding over near ones."));
    Check(s.props->propSetString(p, kOfxImageEffectPropSupportedContexts, 0, kOfxImageEffectContextGeneral));
    Check(s.props->propSetString(p, kOfxImageEffectPropSupportedContexts, 1, kOfxImageEffectContextFilter));
    Check(s.props->propSetString(p, kOfxImageEffectPropSupportedPixelDepths, 0, kOfxBitDepthByte));
    Check(s.props->propSetString(p, kOfxImageEffectPropSupportedPixelDepths, 1, kOfxBitDepthShort));
    Check(s.props->propSetString(p, kOfxImageEffectPropSupportedPixelDepths, 2, kOfxBitDepthFloat));
    // Each render keeps to its own buffers and threads: any number may run at
    // once. It runs its own threads, so the host need not split frames.
    Check(s.props->propSetString(p, kOfxImageEffectPluginRenderThreadSafety, 0, kOfxImageEffectRenderFullySafe));
    Check(s.props->propSetInt(p, kOfxImageEffectPluginPropHostFrameThreading, 0, 0));
    Check(s.props->propSetInt(p, kOfxImageEffectPropSupportsTiles, 0, 1));
    Check(s.props->propSetInt(p, kOfxImageEffectPropSupportsMultiResolution, 0, 0));
    Check(s.props->propSetInt(p, kOfxImageEffectPropSupportsMultipleClipDepths, 0, 0));
    Check(s.props->propSetInt(p, kOfxImageEffectPropTemporalClipAccess, 0, 0));
    return kOfxStatOK;
}

void DefineClip(OfxImageEffectHandle effect, const char* name, bool optional) {
    const Suites& s = TheSuites();
    OfxPropertySetHandle props = nullptr;
    Check(s.effects->clipDefine(effect, name, &props));
    Check(s.props->propSetString(props, kOfxImageEffectPropSupportedComponents, 0, kOfxImageComponentRGBA));
    Check(s.props->propSetInt(props, kOfxImageEffectPropSupportsTiles, 0, 1));
    Check(s.props->propSetInt(props, kOfxImageClipPropOptional, 0, optional ? 1 : 0));
}

OfxStatus DescribeInContext(OfxImageEffectHandle effect, OfxPropertySetHandle inArgs) {
    char* context = nullptr;
    Check(TheSuites().props->propGetString(inArgs, kOfxImageEffectPropContext, 0, &context));
    const bool filter = context != nullptr && std::strcmp(context, kOfxImageEffectContextFilter) == 0;
    DefineClip(effect, kOfxImageEffectOutputClipName, false);
    DefineClip(effect, kOfxImageEffectSimpleSourceClipName, false);
    DefineClip(effect, kVectorsClip, filter);
    DefineClip(effect, kDepthClip, true);
    DescribeControls(ParamSet(effect));
    return kOfxStatOK;
}

OfxRectD SourceDefinition(OfxImageEffectHandle effect, OfxTime time) {
    OfxRectD rod{0, 0, 0, 0};
    Check(TheSuites().effects->clipGetRegionOfDefinition(Clip(effect, kOfxImageEffectSimpleSourceClipName), time,
                                                         &rod));
    return rod;
}

OfxStatus RegionOfDefinition(OfxImageEffectHandle effect, OfxPropertySetHandle inArgs,
                             OfxPropertySetHandle outArgs) {
    OfxTime time = 0;
    Check(TheSuites().props->propGetDouble(inArgs, kOfxPropTime, 0, &time));
    const OfxRectD rod = SourceDefinition(effect, time);
    Check(TheSuites().props->propSetDoubleN(outArgs, kOfxImageEffectPropRegionOfDefinition, 4, &rod.x1));
    return kOfxStatOK;
}

// How far from an output pixel the render reads its inputs, in full-size
// pixels; nothing bounds raw vectors, so then the whole input.
std::optional<double> ReadReach(const ControlValues& v) {
    if (v.vectorMapping != 1) return std::nullopt;  // raw vectors
    return 2.0 * std::abs(v.blurMultiplier * v.maxDisplacement) + kReadMargin;
}

OfxStatus RegionsOfInterest(OfxImageEffectHandle effect, OfxPropertySetHandle inArgs,
                            OfxPropertySetHandle outArgs) {
    const Suites& s = TheSuites();
    OfxTime time = 0;
    OfxRectD window{};
    Check(s.props->propGetDouble(inArgs, kOfxPropTime, 0, &time));
    Check(s.props->propGetDoubleN(inArgs, kOfxImageEffectPropRegionOfInterest, 4, &window.x1));
    const std::optional<double> reach = ReadReach(ReadControls(ParamSet(effect), time));
    for (const char* name : {kOfxImageEffectSimpleSourceClipName, kVectorsClip, kDepthClip}) {
        OfxRectD roi = window;
        if (reach) {
            roi = {window.x1 - *reach, window.y1 - *reach, window.x2 + *reach, window.y2 + *reach};
        } else {
            OfxRectD rod{};
            if (s.effects->clipGetRegionOfDefinition(Clip(effect, name), time, &rod) == kOfxStatOK) {
                roi = {std::min(rod.x1, window.x1), std::min(rod.y1, window.y1), std::max(rod.x2, window.x2),
                       std::max(rod.y2, window.y2)};
            }
        }
        const std::string property = std::string("OfxImageClipPropRoI_") + name;
        Check(s.props->propSetDoubleN(outArgs, property.c_str(), 4, &roi.x1));
    }
    return kOfxStatOK;
}

OfxRectI Intersect(const OfxRectI& a, const OfxRectI& b) {
    return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

OfxStatus StatusOf(PF_Err err) {
    switch (err) {
        case PF_Err_NONE:
        case PF_Interrupt_CANCEL: return kOfxStatOK;  // the host asked it to stop and drops the frame
        case PF_Err_OUT_OF_MEMORY: return kOfxStatErrMemory;
        default: return kOfxStatFailed;
    }
}

OfxStatus Render(OfxImageEffectHandle effect, OfxPropertySetHandle inArgs) {
    const Suites& s = TheSuites();
    OfxTime time = 0;
    OfxRectI window{};
    OfxPointD scale{1.0, 1.0};
    Check(s.props->propGetDouble(inArgs, kOfxPropTime, 0, &time));
    Check(s.props->propGetIntN(inArgs, kOfxImageEffectPropRenderWindow, 4, &window.x1));
    s.props->propGetDoubleN(inArgs, kOfxImageEffectPropRenderScale, 2, &scale.x);

    const ControlValues controls = ReadControls(ParamSet(effect), time);
    RenderSettings settings = DefaultRenderSettings();
    ApplyControls(controls, &settings);
    // At a proxy scale the motion shrinks with the picture.
    if (scale.x != 1.0) settings.blurMultiplier *= float(scale.x);

    const ClipImage output(Clip(effect, kOfxImageEffectOutputClipName), time);
    const ClipImage source(Clip(effect, kOfxImageEffectSimpleSourceClipName), time);
    if (!output.present() || !source.present()) {
        Tell(effect, "Tessaroon: the host gave no source or output image");
        return kOfxStatFailed;
    }
    std::optional<ClipImage> vectors, depth;
    if (Connected(effect, kVectorsClip)) vectors.emplace(Clip(effect, kVectorsClip), time);
    if (Connected(effect, kDepthClip)) depth.emplace(Clip(effect, kDepthClip), time);

    const PF_PixelFormat format = FormatOf(output.depth());
    const ClipImage* const images[] = {&output, &source, vectors ? &*vectors : nullptr, depth ? &*depth : nullptr};
    for (const ClipImage* image : images) {
        if (image == nullptr || !image->present()) continue;
        if (FormatOf(image->depth()) != format || format == 0 || image->components() != kOfxImageComponentRGBA) {
            Tell(effect, "Tessaroon: every image must be RGBA of one bit depth (8, 16 or 32-bit float)");
            return kOfxStatErrImageFormat;
        }
    }

    // The frame made over the window and what the motion may carry into it:
    // every source that can reach a window pixel is in, so each window pixel
    // is what the whole frame gives it.
    OfxRectI region = source.bounds();
    if (const std::optional<double> reach = ReadReach(controls)) {
        const int64_t grow = int64_t(std::ceil(std::min(*reach * scale.x, 1e9)));
        const auto at = [](int64_t v) {
            return int(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
        };
        const OfxRectI grown{at(window.x1 - grow), at(window.y1 - grow), at(window.x2 + grow), at(window.y2 + grow)};
        region = Intersect(grown, source.bounds());
    }
    if (region.x2 <= region.x1 || region.y2 <= region.y1) {
        CopyOut(OwnedWorld{}, region, output, window, format);
        return kOfxStatOK;
    }

    OwnedWorld sourceWorld = WorldOf(source, format);
    std::optional<OwnedWorld> vectorWorld, depthWorld;
    if (vectors && vectors->present()) vectorWorld = WorldOf(*vectors, format);
    if (depth && depth->present()) depthWorld = WorldOf(*depth, format);
    OwnedWorld result = EmptyWorld(region, format);

    FrameWorlds worlds;
    worlds.source = &sourceWorld.world;
    worlds.vectors = vectorWorld ? &vectorWorld->world : nullptr;
    worlds.depth = depthWorld ? &depthWorld->world : nullptr;
    worlds.output = &result.world;
    worlds.sourceFormat = worlds.vectorsFormat = worlds.depthFormat = format;
    settings.pixelFormat = uint32_t(format);
    CompleteFrameSettings(worlds, LayerPresence::HostPixels, &settings);

    FrameHooks hooks;
    hooks.abort = [effect] { return TheSuites().effects->abort(effect) != 0; };
    hooks.message = [effect](const char* text) { Tell(effect, text); };
    const PF_Err err = RenderCpuFrame(hooks, settings, worlds);
    if (err != PF_Err_NONE) return StatusOf(err);
    CopyOut(result, region, output, window, format);
    return kOfxStatOK;
}

OfxStatus MainEntry(const char* action, const void* handle, OfxPropertySetHandle inArgs,
                    OfxPropertySetHandle outArgs) {
    const auto effect = static_cast<OfxImageEffectHandle>(const_cast<void*>(handle));
    try {
        if (std::strcmp(action, kOfxActionLoad) == 0) {
            return TheSuites().props != nullptr ? kOfxStatOK : kOfxStatErrMissingHostFeature;
        }
        if (std::strcmp(action, kOfxActionDescribe) == 0) return Describe(effect);
        if (std::strcmp(action, kOfxImageEffectActionDescribeInContext) == 0) {
            return DescribeInContext(effect, inArgs);
        }
        if (std::strcmp(action, kOfxImageEffectActionGetRegionOfDefinition) == 0) {
            return RegionOfDefinition(effect, inArgs, outArgs);
        }
        if (std::strcmp(action, kOfxImageEffectActionGetRegionsOfInterest) == 0) {
            return RegionsOfInterest(effect, inArgs, outArgs);
        }
        if (std::strcmp(action, kOfxImageEffectActionRender) == 0) return Render(effect, inArgs);
        if (std::strcmp(action, kOfxActionCreateInstance) == 0 ||
            std::strcmp(action, kOfxActionInstanceChanged) == 0) {
            UpdateGreying(effect);
            return kOfxStatOK;
        }
        return kOfxStatReplyDefault;
    } catch (const OfxFailure& f) {
        return f.status;
    } catch (const std::bad_alloc&) {
        if (std::strcmp(action, kOfxImageEffectActionRender) == 0) {
            Tell(effect, "Tessaroon: not enough memory for this frame");
        }
        return kOfxStatErrMemory;
    } catch (...) {
        return kOfxStatFailed;
    }
}

void SetHost(OfxHost* host) { FetchSuites(host); }

OfxPlugin gPlugin = {kOfxImageEffectPluginApi, 1, kPluginId, 1, 0, &SetHost, &MainEntry};

}  // namespace

}  // namespace tessaroon::ofx

TESSAROON_OFX_EXPORT int OfxGetNumberOfPlugins(void) { return 1; }

TESSAROON_OFX_EXPORT OfxPlugin* OfxGetPlugin(int nth) {
    return nth == 0 ? &tessaroon::ofx::gPlugin : nullptr;
}
