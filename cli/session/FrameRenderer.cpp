#include "cli/session/FrameRenderer.h"

#include <cstring>
#include <vector>

#include "cli/common/ToolError.h"
#include "cli/image/ImageFiles.h"
#include "cli/image/SampleTraits.h"
#include "cli/plan/Preflight.h"
#include "cli/session/LayerWorlds.h"

namespace tessaroon::cli {

namespace {

// Reads one layer of one frame: the file's channels at the plan's depth,
// placed at its --origin (or the file's own origin).
std::unique_ptr<host::HostWorld> LoadLayer(const LayerInput& layer, const std::string& path,
                                           const RenderPlan& plan, ImageCodec& codec) {
    auto world = LoadInputWorld(codec, layer, path, plan);
    if (layer.origin) world->setOrigin(layer.origin->x, layer.origin->y);
    return world;
}

}  // namespace

StillLayers LoadStillLayers(const RenderPlan& plan, ImageCodec& codec) {
    StillLayers stills;
    for (const LayerInput& l : plan.layers) {
        if (!l.pattern.isSequence()) {
            stills[l.paramIndex] = LoadLayer(l, l.pattern.path(0), plan, codec);
        }
    }
    return stills;
}

// What the module asked the host to show with its error, if anything.
static std::string ModuleMessage(const PF_OutData& out) {
    if ((out.out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE) == 0) return "";
    const std::string text(out.return_msg, strnlen(out.return_msg, sizeof(out.return_msg)));
    return text.empty() ? "" : ": " + text;
}

std::string HostErrorText(PF_Err err) {
    switch (err) {
        case PF_Err_OUT_OF_MEMORY: return "4, out of memory";
        case PF_Err_INTERNAL_STRUCT_DAMAGED: return "512, internal failure";
        case PF_Err_UNRECOGNIZED_PARAM_TYPE: return "514, unsupported request";
        case PF_Err_BAD_CALLBACK_PARAM: return "516, missing world or bad input";
        case PF_Interrupt_CANCEL: return "517, cancelled";
        default: return std::to_string(err);
    }
}

FrameLayers LoadFrameLayers(const RenderPlan& plan, ImageCodec& codec, const StillLayers& stills,
                            int frame) {
    FrameLayers f;
    f.frame = frame;
    for (const LayerInput& l : plan.layers) {
        host::HostWorld* world = nullptr;
        const std::string path = l.pattern.path(frame);
        if (auto still = stills.find(l.paramIndex); still != stills.end()) {
            world = still->second.get();
        } else {
            f.owned.push_back(LoadLayer(l, path, plan, codec));
            world = f.owned.back().get();
        }
        if (l.paramIndex == kSourceLayer) {
            f.sourcePath = path;
        } else {
            const host::HostWorld* source = f.layers.front().second;
            CheckLayerSize(l, path, world->width(), world->height(), f.sourcePath, source->width(),
                           source->height());
        }
        f.layers.emplace_back(l.paramIndex, world);
    }
    return f;
}

FrameRenderer::FrameRenderer(host::Host& host, const RenderPlan& plan,
                             const std::atomic<bool>& cancel)
    : host_(host), plan_(plan), cancel_(cancel) {
    host_.recordCalls(false);
    host_.shareCancelFlag(&cancel_);
    for (const ParamSetting& s : plan_.settings) ApplySetting(host_, s);
}

RenderedFrame FrameRenderer::Render(FrameLayers frameLayers) {
    if (cancel_.load()) throw Cancelled();
    const int frame = frameLayers.frame;
    const std::string& sourcePath = frameLayers.sourcePath;
    const auto& layers = frameLayers.layers;
    for (const auto& [index, world] : layers) host_.setLayer(index, world);

    const host::HostWorld& source = *layers.front().second;
    RenderedFrame result;
    result.world = std::make_unique<host::HostWorld>(source.width(), source.height(),
                                                     source.format());
    const PF_EffectWorld* s = source.world();
    const Origin origin = plan_.outputOrigin.value_or(Origin{s->origin_x, s->origin_y});
    result.world->setOrigin(origin.x, origin.y);

    host::FrameRequest request;
    request.output = result.world.get();
    request.time = frame;
    request.gpu = plan_.gpu;
    const host::FrameResult r = host_.RenderFrame(request);
    for (const auto& [index, world] : layers) host_.setLayer(index, nullptr);
    if (cancel_.load()) throw Cancelled();
    if (r.err() != PF_Err_NONE) {
        const char* stage = r.preRenderErr != PF_Err_NONE ? "pre-render" : "render";
        throw ToolError(kExitFailure, "the module failed the " + std::string(stage) + " of " +
                                          (plan_.sequence ? "frame " + std::to_string(frame) + " (" +
                                                                sourcePath + ")"
                                                          : sourcePath) +
                                          " with error " + HostErrorText(r.err()) + ModuleMessage(r.out));
    }
    result.renderedOnGpu = r.renderedOnGpu;
    return result;
}

}  // namespace tessaroon::cli
