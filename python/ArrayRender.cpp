/*
 * Opens a module session for each parameter listing, render or read, and drives it with images in
 * memory or with the tool's argument text. A render narrows the calling thread's processors,
 * parses control texts against the parameters the module declares, turns the given images into
 * worlds and copies the rendered world back out. The reading path plans from arguments instead,
 * and returns layers and control texts in the form a render request takes. Failures leave as
 * exceptions, and destructors close the session and put the processor mask back.
 */
#include "python/ArrayRender.h"

#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "cli/common/ToolError.h"
#include "cli/image/ImageFiles.h"
#include "cli/image/SampleTraits.h"
#include "cli/image/WorldConvert.h"
#include "cli/params/ParamValues.h"
#include "cli/plan/Preflight.h"
#include "cli/plan/RenderPlan.h"
#include "cli/session/FrameRenderer.h"
#include "cli/session/ModuleSession.h"

namespace tessaroon::python {

namespace {

using cli::ToolError;

// One render's processors: a thread's workers start with its affinity and
// the module counts the processors it may use, so a cap held on this thread
// alone leaves other callers' renders as they are. The mask comes back when
// the render ends.
class ProcessorCap {
public:
    explicit ProcessorCap(int threads) {
        // With no cap asked for, or a mask that cannot be read, capped_ stays false and the
        // destructor leaves the thread alone.
        if (threads <= 0 || pthread_getaffinity_np(pthread_self(), sizeof(saved_), &saved_) != 0) return;
        if (CPU_COUNT(&saved_) <= threads) return;
        // Renders started together spread over the processors.
        static std::atomic<unsigned> next{0};
        const int count = CPU_COUNT(&saved_);
        // From here threads is below count, so the positions picked are distinct. With 8
        // processors and renders of 3 threads, skip runs 0, 3, 6, and the third render takes
        // positions 6, 7 and 0. The counter is unsigned, so its overflow wraps.
        const int skip = int(next.fetch_add(unsigned(threads)) % unsigned(count));
        // The mask may have gaps, so positions go through this list to processor numbers: with 2,
        // 3, 6 and 7 allowed, position 2 is processor 6.
        std::vector<int> allowed;
        for (int cpu = 0; cpu < CPU_SETSIZE && int(allowed.size()) < count; ++cpu) {
            if (CPU_ISSET(cpu, &saved_)) allowed.push_back(cpu);
        }
        cpu_set_t capped;
        CPU_ZERO(&capped);
        for (int i = 0; i < threads; ++i) CPU_SET(allowed[size_t((skip + i) % count)], &capped);
        // If the narrower mask is refused, the render goes on with the full one and nothing is
        // restored later.
        capped_ = pthread_setaffinity_np(pthread_self(), sizeof(capped), &capped) == 0;
    }
    ~ProcessorCap() {
        if (capped_) pthread_setaffinity_np(pthread_self(), sizeof(saved_), &saved_);
    }
    ProcessorCap(const ProcessorCap&) = delete;
    ProcessorCap& operator=(const ProcessorCap&) = delete;

private:
    cpu_set_t saved_{};
    bool capped_ = false;
};

// Keeps the order of the controls; an index given twice yields two settings. The index is used as
// a position in params.
std::vector<cli::ParamSetting> Settings(const std::vector<cli::ParamInfo>& params,
                                        const std::vector<ControlValue>& controls) {
    std::vector<cli::ParamSetting> settings;
    for (const ControlValue& c : controls) {
        if (c.index < 0 || size_t(c.index) >= params.size()) {
            throw ToolError(cli::kExitUsage, "the module has no parameter " + std::to_string(c.index));
        }
        settings.push_back(cli::ParseValue(params[size_t(c.index)], c.text));
    }
    return settings;
}

// Kinds other than a float slider are written from intValue, so they come out as a whole number
// and not as a choice's name.
std::string SettingText(const cli::ParamSetting& s) {
    if (s.kind != cli::ParamKind::FloatSlider) return std::to_string(s.intValue);
    // The longest finite double in this format takes 24 characters, as in
    // -1.2345678901234567e-308, plus the terminator.
    char text[40];
    std::snprintf(text, sizeof(text), "%.17g", s.floatValue);  // round-trips exactly
    return text;
}

}  // namespace

// Looks up which loaded binary holds this very function: if that is /a/b/x.so, the result is
// /a/b/Tessaroon.so. Whether that file exists is not checked here.
std::string PackagedModulePath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&PackagedModulePath), &info) == 0 || info.dli_fname == nullptr) {
        throw ToolError(cli::kExitModule, "cannot tell where the tessaroon package is installed");
    }
    return (std::filesystem::path(info.dli_fname).parent_path() / "Tessaroon.so").string();
}

std::vector<cli::ParamInfo> ModuleParameters(const std::string& modulePath) {
    cli::ModuleSession session(modulePath);
    return cli::DescribeParams(session.host().params());
}

cli::PixelImage RenderArrays(const std::string& modulePath, const ArrayRenderRequest& request,
                             const std::atomic<bool>& cancel, const RenderProgress& progress) {
    // Declared before the session, so the mask is already narrow when the module starts work and
    // comes back only after the session has closed.
    const ProcessorCap cap(request.threads);
    cli::ModuleSession session(modulePath);
    const std::vector<cli::ParamInfo> params = cli::DescribeParams(session.host().params());
    cli::RenderPlan plan;
    plan.settings = Settings(params, request.controls);
    plan.bits = request.bits;
    const PF_PixelFormat format = cli::FormatForBits(request.bits);

    const std::pair<int, const cli::PixelImage*> given[] = {
        {cli::kSourceLayer, request.source}, {cli::kVectorsLayer, request.vectors}, {cli::kDepthLayer, request.depth}};
    // Read with the layer index below, so the three layer constants must be 0, 1 and 2 in this
    // order.
    const char* const names[] = {"source", "vectors", "depth"};
    cli::FrameLayers frame;
    frame.sourcePath = "the source array";
    for (const auto& [index, image] : given) {
        if (image == nullptr) continue;
        // The source must not be null: the other images are measured against it.
        if (image->header.width != request.source->header.width ||
            image->header.height != request.source->header.height) {
            throw ToolError(cli::kExitUsage,
                            std::string(names[index]) + " is " + std::to_string(image->header.width) + "x" +
                                std::to_string(image->header.height) + ", the source " +
                                std::to_string(request.source->header.width) + "x" +
                                std::to_string(request.source->header.height));
        }
        // owned keeps the world alive while layers points at it, so both travel together in the
        // frame handed to Render.
        frame.owned.push_back(cli::ImageWorld(*image, names[index], {}, format));
        frame.layers.emplace_back(index, frame.owned.back().get());
    }
    host::Host& host = session.host();
    host.onProgress([&progress](A_long done, A_long total) {
        if (progress) progress(long(done), long(total));
    });
    cli::FrameRenderer renderer(host, plan, cancel);
    cli::RenderedFrame rendered = renderer.Render(std::move(frame));
    // The callback refers to the caller's progress, so it is taken off after the frame. If Render
    // throws, this is skipped and the session ends with the function.
    host.onProgress({});
    return cli::FromWorld(*rendered.world);
}

ReadLayers ReadAsTheToolWould(const std::string& modulePath, std::vector<std::string> args) {
    // The plan is made as for a render whose output is never written.
    args.push_back("-o");
    args.push_back((std::filesystem::temp_directory_path() / "tessaroon-never-written.exr").string());
    cli::ModuleSession session(modulePath);
    const std::vector<cli::ParamInfo> params = cli::DescribeParams(session.host().params());
    cli::RenderPlan plan = cli::MakeRenderPlan(cli::ParseRenderArgs(args), params);
    std::unique_ptr<cli::ImageCodec> codec = cli::MakeImageCodec({});
    ReadLayers read;
    read.warnings = cli::Preflight(plan, *codec);
    read.notes = plan.passes.notes;
    read.bits = plan.bits;
    const cli::FrameLayers frame = cli::LoadFrameLayers(plan, *codec, {}, plan.frames.first);
    // Three slots whatever was given, so a layer's place tells which it is; one that was not
    // loaded stays empty.
    read.layers.resize(3);
    for (const auto& [index, world] : frame.layers) {
        if (index >= 0 && index < 3) read.layers[size_t(index)] = cli::FromWorld(*world);
    }
    for (const cli::ParamSetting& s : plan.settings) {
        // Layer parameters are left out, since their pixels are returned in read.layers.
        if (s.kind != cli::ParamKind::Layer) read.controls.push_back({s.index, SettingText(s)});
    }
    return read;
}

void WriteImage(const std::string& path, const cli::PixelImage& image) {
    std::unique_ptr<cli::ImageCodec> codec = cli::MakeImageCodec({});
    cli::MakeFolderFor(path);
    cli::SaveImage(*codec, image, path);
}

}  // namespace tessaroon::python
