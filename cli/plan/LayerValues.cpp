#include "cli/plan/LayerValues.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cli/image/ChannelMap.h"
#include "cli/image/ImageLayers.h"
#include "cli/image/SampleTraits.h"
#include "cli/plan/RenderPasses.h"

namespace tessaroon::cli {

namespace {

// The value a parameter renders with: given with --set, or its default.
double Effective(const RenderPlan& plan, const ParamInfo& p) {
    for (const ParamSetting& s : plan.settings) {
        if (s.index == p.index) return p.kind == ParamKind::FloatSlider ? s.floatValue : double(s.intValue);
    }
    return p.defaultValue;
}

const ParamInfo* Named(const std::vector<ParamInfo>& params, const char* name) {
    for (const ParamInfo& p : params) {
        if (p.name == name && !p.hidden) return &p;
    }
    return nullptr;
}

struct Extent {
    float low = INFINITY, high = -INFINITY;
};

// The finite values of the given channels, as the file's own units in
// floating point (8 and 16-bit files as 0 to 1).
Extent ValuesOf(const PixelImage& image, const std::vector<int>& channels) {
    Extent e;
    const size_t pixels = size_t(image.header.width) * size_t(image.header.height);
    const size_t stride = size_t(image.header.channels());
    const SampleScale scale = TraitsOf(image.header.kind).file;
    WithSamples(image, [&](const auto& samples) {
        for (size_t i = 0; i < pixels; ++i) {
            for (int c : channels) {
                if (c < 0) continue;
                const float v = Rescale(float(samples[i * stride + size_t(c)]), scale, kFloatScale);
                if (!std::isfinite(v)) continue;
                e.low = std::min(e.low, v);
                e.high = std::max(e.high, v);
            }
        }
    });
    return e;
}

std::string Number(float v) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.4g", double(v));
    return text;
}

}  // namespace

LayerExpectations ExpectedLayerValues(const RenderPlan& plan, const std::vector<ParamInfo>& params) {
    LayerExpectations e;
    // The views show layers as they are: "Raw Vectors" reads neither setting,
    // "Adjusted Depth" only the depth.
    const ParamInfo* mode = Named(params, "Output Mode");
    const double shown = mode != nullptr ? Effective(plan, *mode) : 1.0;
    if (const ParamInfo* mapping = Named(params, "Vector Channel Mapping")) {
        e.normalisedVectors = shown == 1.0 && Effective(plan, *mapping) == 1.0;
    }
    e.depth = shown != 2.0;
    const ParamInfo* black = Named(params, "Depth Black Point");
    const ParamInfo* white = Named(params, "Depth White Point");
    if (black != nullptr && white != nullptr) {
        const float a = float(Effective(plan, *black)), b = float(Effective(plan, *white));
        e.depthLow = std::min(a, b);
        e.depthHigh = std::max(a, b);
    }
    return e;
}

std::vector<std::string> CheckLayerValues(const RenderPlan& plan, const LayerExpectations& expected,
                                          ImageCodec& codec) {
    std::vector<std::string> problems;
    for (const LayerInput& l : plan.layers) {
        const bool vectors = l.paramIndex == kVectorsLayer && expected.normalisedVectors;
        const bool depth = l.paramIndex == kDepthLayer && expected.depth;
        if ((!vectors && !depth) || IsConverted(plan, l)) continue;
        const std::string path = l.pattern.path(plan.frames.first);
        const std::string named = l.layer.empty() ? path : path + ":" + l.layer;
        const PixelImage image = ReadLayer(codec, path, l.layer);
        const ChannelMap map = l.channels.empty() ? DefaultChannelMap(image.header)
                                                  : PickChannels(image.header, l.channels, named);
        if (vectors) {
            // Normalised vectors lie within 0 to 1; raw pixel vectors do not.
            const Extent e = ValuesOf(image, {map.rgba[0], map.rgba[1]});
            if (e.low < -1.0f || e.high > 2.0f) {
                problems.push_back("the vectors in " + named + " run from " + Number(e.low) + " to " +
                                   Number(e.high) + ", far outside the 0 to 1 that \"Vector Channel "
                                   "Mapping=Red/Green (Normalized)\" reads: for pixel vectors give --set "
                                   "\"Vector Channel Mapping=Raw Vectors (Float)\", or --from for a "
                                   "renderer's passes");
            }
        } else {
            const Extent e = ValuesOf(image, {map.rgba[0], map.rgba[1], map.rgba[2]});
            const float span = expected.depthHigh - expected.depthLow;
            if (e.low < expected.depthLow - span - 1.0f || e.high > expected.depthHigh + span + 1.0f) {
                problems.push_back("the depth in " + named + " runs from " + Number(e.low) + " to " +
                                   Number(e.high) + ", which cannot be normalised depth between the "
                                   "depth black and white points (" + Number(expected.depthLow) +
                                   " to " + Number(expected.depthHigh) + "): for distances give "
                                   "--depth-kind distance (or inverse), or --from for a renderer's passes");
            }
        }
    }
    return problems;
}

}  // namespace tessaroon::cli
