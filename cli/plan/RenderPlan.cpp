#include "cli/plan/RenderPlan.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "cli/common/Text.h"
#include "cli/common/ToolError.h"
#include "cli/image/ImageLayers.h"
#include "cli/plan/RenderPasses.h"

namespace tessaroon::cli {

namespace {

void AddLayer(RenderPlan& plan, const std::vector<ParamInfo>& params, int index,
              const std::string& label, const std::string& path) {
    if (size_t(index) >= params.size() || params[size_t(index)].kind != ParamKind::Layer) {
        throw ToolError(kExitModule, "the module declares no layer parameter " +
                                         std::to_string(index) + " to take the " + label);
    }
    for (const LayerInput& l : plan.layers) {
        if (l.paramIndex == index) {
            throw ToolError(kExitUsage, "the layer \"" + params[size_t(index)].name +
                                            "\" is given twice (" + l.pattern.text() + " and " +
                                            path + ")");
        }
    }
    const LayerSpec named = SplitLayerSpec(path);
    LayerInput layer;
    layer.paramIndex = index;
    layer.label = label;
    layer.pattern = FramePattern(named.file);
    layer.layer = named.layer;
    plan.layers.push_back(std::move(layer));
}

void PlaceOrigin(RenderPlan& plan, const std::vector<ParamInfo>& params, const std::string& name,
                 Origin origin) {
    if (name == "output") {
        plan.outputOrigin = origin;
        return;
    }
    int index = -1;
    if (name == "source" || name == "0") index = kSourceLayer;
    if (name == "vectors") index = kVectorsLayer;
    if (name == "depth") index = kDepthLayer;
    if (index < 0) index = FindParam(params, name).index;
    LayerInput* layer = FindLayer(plan, index);
    if (layer == nullptr) {
        throw ToolError(kExitUsage, "--origin " + name + ": that layer is not given an image");
    }
    layer->origin = origin;
}

}  // namespace

int64_t AskedFrames(const RenderPlan& plan) {
    return plan.frames.count() - int64_t(plan.skippedFrames.size());
}

bool Asked(const RenderPlan& plan, int frame) {
    return !std::binary_search(plan.skippedFrames.begin(), plan.skippedFrames.end(), frame);
}

const LayerInput* FindLayer(const RenderPlan& plan, int index) {
    for (const LayerInput& l : plan.layers) {
        if (l.paramIndex == index) return &l;
    }
    return nullptr;
}

LayerInput* FindLayer(RenderPlan& plan, int index) {
    return const_cast<LayerInput*>(FindLayer(std::as_const(plan), index));
}

RenderPlan MakeRenderPlan(const RenderArgs& args, const std::vector<ParamInfo>& params) {
    RenderPlan plan;
    AddLayer(plan, params, kSourceLayer, "source", args.source);
    if (!args.vectors.empty()) AddLayer(plan, params, kVectorsLayer, "vectors", args.vectors);
    if (!args.depth.empty()) AddLayer(plan, params, kDepthLayer, "depth", args.depth);
    for (const std::string& assignment : args.settings) {
        ParamSetting s = ParseSetting(params, assignment);
        if (s.kind == ParamKind::Layer) {
            AddLayer(plan, params, s.index, params[size_t(s.index)].name, s.layerPath);
        } else {
            plan.settings.push_back(std::move(s));
        }
    }
    if (!args.vectorChannels.empty()) {
        LayerInput* vectors = FindLayer(plan, kVectorsLayer);
        if (vectors == nullptr) throw ToolError(kExitUsage, "--vector-channels needs --vectors");
        vectors->channels = args.vectorChannels;
    }
    if (!args.depthChannels.empty()) {
        LayerInput* depth = FindLayer(plan, kDepthLayer);
        if (depth == nullptr) throw ToolError(kExitUsage, "--depth-channel needs --depth");
        depth->channels = args.depthChannels;
    }
    for (const auto& [name, origin] : args.origins) PlaceOrigin(plan, params, name, origin);
    PlanPasses(plan, args.passes, params);

    plan.output = FramePattern(args.output, args.frames.has_value());
    // With --frames, '#' and '@' runs are frame fields too; without, a still
    // may hold them in its name.
    if (args.frames) {
        for (LayerInput& l : plan.layers) l.pattern = FramePattern(l.pattern.text(), true);
    }
    plan.bits = args.bits;
    plan.gpu = args.gpu;
    plan.jobs = args.jobs;
    plan.threads = args.threads;
    plan.colourIn = args.colourIn;
    plan.colourOut = args.colourOut;
    plan.keepLayers = args.keepLayers;
    if (plan.keepLayers && Lower(std::filesystem::path(args.output).extension().string()) != ".exr") {
        throw ToolError(kExitUsage, "--keep-layers writes layers, which only OpenEXR output holds");
    }
    plan.compression = args.compression;
    if (!plan.compression.empty() &&
        Lower(std::filesystem::path(args.output).extension().string()) != ".exr") {
        throw ToolError(kExitUsage, "--compression applies to OpenEXR output (.exr), not " + args.output);
    }
    plan.skipExisting = args.skipExisting;
    plan.contactSheet = args.contactSheet;
    plan.sequence = args.frames.has_value();
    if (plan.sequence) {
        plan.frames = args.frames->range;
        plan.skippedFrames = args.frames->skipped;
        if (args.frames->count() > 1 && !plan.output.isSequence()) {
            throw ToolError(kExitUsage, "the output " + args.output + " names one file for " +
                                            std::to_string(args.frames->count()) +
                                            " frames: give it a frame field (out.%04d.exr)");
        }
    } else {
        std::vector<const FramePattern*> patterns{&plan.output};
        for (const LayerInput& l : plan.layers) patterns.push_back(&l.pattern);
        for (const FramePattern* p : patterns) {
            if (p->isSequence()) {
                throw ToolError(kExitUsage, p->text() +
                                                " is a frame pattern: give the frames with --frames A-B");
            }
        }
    }
    if (plan.gpu && plan.bits != 0 && plan.bits != 32) {
        throw ToolError(kExitUsage, "--gpu renders 32-bit float worlds only (the module's GPU "
                                    "render is float): drop --bits " +
                                        std::to_string(plan.bits) + " or --gpu");
    }
    if (plan.gpu) plan.bits = 32;
    return plan;
}

}  // namespace tessaroon::cli
