#include "cli/plan/RenderPasses.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cli/common/ToolError.h"
#include "cli/image/ImageLayers.h"
#include "cli/plan/FrameScan.h"

namespace tessaroon::cli {

namespace {

// Blender: the Vector pass is per frame, so the default shutter scales it;
// the Depth pass holds this where nothing was hit.
constexpr float kBlenderShutter = 0.5f;
constexpr float kBlenderBackground = 1e10f;

[[noreturn]] void Usage(const std::string& message) { throw ToolError(kExitUsage, message); }

// Nine digits: typed back as --depth-range, the same float.
std::string Exact(float v) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", double(v));
    return text;
}

std::string Named(const std::string& path, const std::string& layer) {
    return layer.empty() ? path : path + ":" + layer;
}

VectorConvention PlanVectors(const PassArgs& a, bool blender) {
    VectorConvention v;
    if (blender) {
        v.directions = {VectorDirection::ToPrevious, VectorDirection::FromNext};
        v.scale = kBlenderShutter;
    }
    if (a.encoding) v.encoding = *a.encoding;
    if (v.encoding == VectorEncoding::Centred) {
        if (!a.vectorMax) {
            Usage("--vector-encoding centred needs --vector-max PIXELS, the motion 0 and 1 stand for");
        }
        v.maxPixels = *a.vectorMax;
    } else if (a.vectorMax) {
        Usage("--vector-max is for --vector-encoding centred");
    }
    if (a.yDown) v.yDown = *a.yDown;
    if (!a.directions.empty()) v.directions = a.directions;
    if (a.shutter) v.scale = *a.shutter;
    if (a.vectorScale) v.scale = *a.vectorScale;
    return v;
}

DepthConvention PlanDepth(const PassArgs& a, bool blender) {
    DepthConvention d;
    if (blender) {
        d.kind = DepthKind::Distance;
        d.background = kBlenderBackground;
    }
    if (a.depthKind) {
        d.kind = *a.depthKind;
    } else if (!blender) {
        Usage("--depth-range and --depth-background need --depth-kind distance or inverse");
    }
    if (d.kind == DepthKind::Normalised && (a.depthRange || a.depthBackground)) {
        Usage("--depth-range and --depth-background are for --depth-kind distance or inverse");
    }
    if (a.depthBackground) d.background = *a.depthBackground;
    return d;
}

// Two channels a direction; Blender's four by name when none are picked.
void FitChannels(LayerInput& layer, const VectorConvention& v, bool blender) {
    const size_t wanted = 2 * v.directions.size();
    if (layer.channels.empty() && wanted == 4) {
        if (!blender) Usage("two --vector-direction values need four --vector-channels, a pair each");
        layer.channels = {"X", "Y", "Z", "W"};
    } else if (!layer.channels.empty() && layer.channels.size() != wanted) {
        Usage("--vector-channels gives " + std::to_string(layer.channels.size()) + " channels and " +
              "--vector-direction " + std::to_string(v.directions.size()) +
              " direction(s): give two channels for each direction");
    }
}

std::string DirectionText(VectorDirection d) {
    switch (d) {
        case VectorDirection::ToNext: return "to-next";
        case VectorDirection::FromPrevious: return "from-previous";
        case VectorDirection::ToPrevious: return "to-previous";
        case VectorDirection::FromNext: return "from-next";
    }
    return "";
}

std::string Describe(const VectorConvention& v) {
    const char* encodings[] = {"raw pixels", "centred", "normalised"};
    std::string text = std::string("vectors: ") + encodings[int(v.encoding)];
    if (v.encoding == VectorEncoding::Centred) text += " (max " + Exact(v.maxPixels) + " px)";
    text += v.yDown ? ", +y down, " : ", +y up, ";
    for (size_t i = 0; i < v.directions.size(); ++i) {
        text += (i ? " and " : "") + DirectionText(v.directions[i]);
    }
    if (v.directions.size() > 1) text += " averaged";
    return text + ", times " + Exact(v.scale) + ": raw pixels over the shutter";
}

// A parameter value converted layers need, unless the user gave one.
// A module without the parameter may do without it when `why` is given.
void SetUnlessGiven(RenderPlan& plan, const std::vector<ParamInfo>& params, const char* name,
                    const char* value, const char* why = nullptr) {
    const ParamInfo* param = nullptr;
    try {
        param = &FindParam(params, name);
    } catch (const ToolError&) {
        if (why != nullptr) return;
        throw ToolError(kExitModule, std::string("the module has no parameter \"") + name +
                                         "\", which converted vectors need");
    }
    for (const ParamSetting& s : plan.settings) {
        if (s.index == param->index) return;
    }
    plan.settings.insert(plan.settings.begin(), ParseValue(*param, value));
    plan.passes.notes.push_back(std::string("  with \"") + name + "=" + value + "\"" +
                                (why != nullptr ? std::string(", ") + why : std::string()) +
                                " (--set changes it)");
}

}  // namespace

bool IsConverted(const RenderPlan& plan, const LayerInput& layer) {
    return (layer.paramIndex == kVectorsLayer && plan.passes.vectors) ||
           (layer.paramIndex == kDepthLayer && plan.passes.depth);
}

void PlanPasses(RenderPlan& plan, const PassArgs& a, const std::vector<ParamInfo>& params) {
    const bool blender = a.preset == PassPreset::Blender;
    plan.passes.preset = a.preset;
    if (a.shutter && a.vectorScale) Usage("--shutter F is --vector-scale F: give one of them");
    LayerInput* vectors = FindLayer(plan, kVectorsLayer);
    LayerInput* depth = FindLayer(plan, kDepthLayer);
    if (blender || a.anyVectorOption()) {
        if (!blender && vectors == nullptr) Usage("the --vector options and --shutter need --vectors");
        plan.passes.vectors = PlanVectors(a, blender);
        if (vectors != nullptr) FitChannels(*vectors, *plan.passes.vectors, blender);
        plan.passes.notes.push_back(Describe(*plan.passes.vectors));
        SetUnlessGiven(plan, params, "Vector Channel Mapping", "Raw Vectors (Float)");
        SetUnlessGiven(plan, params, "Blur Multiplier", "1");
        // A renderer's passes promise a physical shutter: the model that
        // gives one, where the module's own default stays the smear.
        if (a.preset != PassPreset::None) {
            SetUnlessGiven(plan, params, "Blur Model", "Shutter", "the blur a real shutter gives");
        }
    } else if (vectors != nullptr && vectors->channels.size() == 4) {
        Usage("four --vector-channels hold two vectors: give --vector-direction for both pairs, "
              "e.g. to-previous,from-next");
    }
    if (blender || a.anyDepthOption()) {
        if (!blender && depth == nullptr) Usage("the --depth options need --depth");
        plan.passes.depth = PlanDepth(a, blender);
        plan.passes.depthRange = a.depthRange;
        if (depth != nullptr && blender && depth->channels.empty()) depth->channels = {"Z"};
    }
}

void SettlePresetLayers(RenderPlan& plan, ImageCodec& codec) {
    if (plan.passes.preset != PassPreset::Blender) return;
    LayerInput& source = plan.layers.front();
    const bool needVectors = FindLayer(plan, kVectorsLayer) == nullptr;
    const bool needDepth = FindLayer(plan, kDepthLayer) == nullptr;
    const std::string path = source.pattern.path(plan.frames.first);
    if (source.layer.empty()) {
        const std::vector<ImagePart> parts = codec.ReadParts(path);
        std::vector<std::string> views;
        for (const FileLayer& l : ListLayers(parts)) {
            const std::string& n = l.name;
            if (n == "Combined" || (n.size() > 9 && n.compare(n.size() - 9, 9, ".Combined") == 0)) {
                views.push_back(n);
            }
        }
        if (views.size() > 1) {
            std::string list;
            for (const std::string& v : views) list += (list.empty() ? "" : ", ") + v;
            throw ToolError(kExitInput, path + " holds several view layers (" + list +
                                            "): name the one to render as " + source.pattern.text() +
                                            ":NAME.Combined");
        }
        if (views.empty()) {
            if (!needVectors && !needDepth) return;
            throw ToolError(kExitInput, "--from blender takes the passes from the layers of a multi-layer "
                                        "OpenEXR file, but " + path + " has no Combined layer; its layers: " +
                                        LayerListText(parts) + ". Name them as FILE.exr:LAYER, or give "
                                        "--vectors and --depth");
        }
        source.layer = views.front();
    }
    const size_t dot = source.layer.rfind('.');
    const std::string view = dot == std::string::npos ? "" : source.layer.substr(0, dot + 1);
    const FramePattern pattern = source.pattern;  // `source` moves as layers are added
    auto add = [&](int index, const char* label, const char* pass, std::vector<std::string> channels) {
        LayerInput layer;
        layer.paramIndex = index;
        layer.label = label;
        layer.pattern = pattern;
        layer.layer = view + pass;
        layer.channels = std::move(channels);
        plan.layers.push_back(std::move(layer));
    };
    if (needVectors) {
        const bool halves = plan.passes.vectors && plan.passes.vectors->directions.size() == 2;
        add(kVectorsLayer, "vectors", "Vector", halves ? std::vector<std::string>{"X", "Y", "Z", "W"}
                                                       : std::vector<std::string>{});
    }
    if (needDepth) add(kDepthLayer, "depth", "Depth", {"Z"});
    plan.passes.notes.insert(plan.passes.notes.begin(),
                             "--from blender: the layers " + view + "Combined, " + view + "Vector and " +
                                 view + "Depth of " + pattern.text() + " where not given");
}

namespace {

// The frame of the depth sequence the held range comes from, and how to say so.
struct RangeFrame {
    int frame;
    std::string which;
};

RangeFrame DepthRangeFrame(const RenderPlan& plan, const LayerInput& depth) {
    if (!depth.pattern.isSequence()) return {plan.frames.first, ""};
    const std::optional<int> first = FirstFrameOnDisk(depth.pattern);
    if (first) return {*first, ", the first of the sequence on disk, and held for every frame"};
    return {plan.frames.first, ", the first rendered, and held for every frame"};
}

const LayerInput* RangedDepth(const RenderPlan& plan) {
    if (!plan.passes.depth || plan.passes.depth->kind == DepthKind::Normalised) return nullptr;
    return FindLayer(plan, kDepthLayer);
}

// Whether the range leaves the surfaces of its frame a depth order: a range
// wider than a float holds, or one that misses every surface, gives them all
// one depth (refused); one they fill only a sliver of, or distances behind the
// camera, are most likely a wrong --depth-range or --depth-kind (warned).
std::vector<std::string> CheckDepthOrder(const DepthRange& r, const std::optional<DepthRange>& surfaces,
                                         bool given, const std::string& named) {
    const std::string range = given ? "--depth-range " + Exact(r.nearest) + "," + Exact(r.farthest)
                                    : "the depth range of " + named;
    const int exit = given ? kExitUsage : kExitInput;
    if (!std::isfinite(r.farthest - r.nearest)) {
        throw ToolError(exit, range + " is wider than a float holds: every surface would get one depth");
    }
    std::vector<std::string> warnings;
    if (given && surfaces) {
        const std::string seen = "the distances of " + named + " (" + Exact(surfaces->nearest) + " to " +
                                 Exact(surfaces->farthest) + ")";
        if (surfaces->farthest < r.nearest || surfaces->nearest > r.farthest) {
            throw ToolError(exit, range + " misses " + seen + ": every surface would get one depth");
        }
        const float filled = std::min(r.farthest, surfaces->farthest) - std::max(r.nearest, surfaces->nearest);
        if (filled < (r.farthest - r.nearest) * 1e-4f) {
            warnings.push_back(seen + " fill less than 0.01 % of " + range +
                               ": surfaces near each other may get one depth");
        }
    }
    if (r.nearest < 0.0f) {
        warnings.push_back(range + " reaches below 0, behind the camera: is --depth-kind right?");
    }
    return warnings;
}

}  // namespace

std::optional<std::string> DepthRangeFile(const RenderPlan& plan) {
    if (!plan.passes.depthRangeFile.empty()) return plan.passes.depthRangeFile;
    const LayerInput* depth = RangedDepth(plan);
    if (depth == nullptr) return std::nullopt;
    return depth->pattern.path(DepthRangeFrame(plan, *depth).frame);
}

std::vector<std::string> SettleDepthRange(RenderPlan& plan, ImageCodec& codec) {
    const LayerInput* depth = RangedDepth(plan);
    if (depth == nullptr) return {};
    const DepthConvention& convention = *plan.passes.depth;
    // The range is read from this frame, or checked against it when given.
    const auto [frame, which] = DepthRangeFrame(plan, *depth);
    const std::string path = depth->pattern.path(frame);
    plan.passes.depthRangeFile = path;
    const PixelImage image = ReadLayer(codec, path, depth->layer);
    const int channel = DepthChannel(image.header, depth->channels, path);
    const std::optional<DepthRange> surfaces = SurfaceRange(image, channel, convention);
    const bool given = plan.passes.depthRange.has_value();
    std::string from = "as given";
    if (!given) {
        plan.passes.depthRange = surfaces;
        if (!surfaces) {
            throw ToolError(kExitInput, "cannot take the depth range from " + Named(path, depth->layer) +
                                            ": nothing was hit anywhere in it; give --depth-range NEAR,FAR");
        }
        from = "from " + Named(path, depth->layer) + which + " (--depth-range NEAR,FAR sets them)";
    }
    const DepthRange& r = *plan.passes.depthRange;
    std::vector<std::string> warnings = CheckDepthOrder(r, surfaces, given, Named(path, depth->layer));
    plan.passes.notes.push_back(
        std::string("depth: ") + (convention.kind == DepthKind::Distance ? "distance" : "inverse distance") +
        ", nearest " + Exact(r.nearest) + " becomes 1, farthest " + Exact(r.farthest) + " becomes 0.05, " +
        "nothing hit 0; range " + from);
    if (r.farthest >= 1e9f && convention.background > r.farthest) {
        plan.passes.notes.push_back("note: the farthest distance, " + Exact(r.farthest) +
                                    ", may be a renderer's value for nothing hit: give it as "
                                    "--depth-background");
    }
    return warnings;
}

}  // namespace tessaroon::cli
