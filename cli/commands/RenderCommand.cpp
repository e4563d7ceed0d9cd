// tessaroon render: source, vectors and depth files through the module, one
// frame or a sequence, written the way the files are named.
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "cli/commands/Commands.h"
#include "cli/commands/RenderContactSheet.h"
#include "cli/common/ToolError.h"
#include "cli/image/ImageFiles.h"
#include "cli/image/ImageLayers.h"
#include "cli/image/SampleTraits.h"
#include "cli/plan/ExtraArgs.h"
#include "cli/plan/FinishedFrames.h"
#include "cli/plan/FrameList.h"
#include "cli/plan/FrameRecord.h"
#include "cli/plan/LayerValues.h"
#include "cli/plan/Preflight.h"
#include "cli/plan/Progress.h"
#include "cli/plan/SequenceRunner.h"
#include "cli/platform/PhysicalMemory.h"
#include "cli/platform/Processors.h"
#include "cli/platform/SignalCancel.h"
#include "cli/session/FrameRenderer.h"
#include "cli/session/LayerPrefetch.h"
#include "cli/session/ModuleSession.h"

namespace tessaroon::cli {

namespace {

std::string DepthText(int bits) { return bits == 32 ? "32-bit float" : std::to_string(bits) + "-bit"; }

// A host with a CUDA device sets it up once; every render thread's host then
// passes the same device data back with its GPU renders.
void* SetUpGpu(host::Host& host) {
    const host::CommandResult r = host.GpuDeviceSetup();
    if (r.err != PF_Err_NONE || host.gpuData() == nullptr) {
        std::fprintf(stderr,
                     "tessaroon: warning: the module set up no CUDA device (%s); frames render "
                     "on the CPU\n",
                     r.err != PF_Err_NONE ? ("error " + HostErrorText(r.err)).c_str()
                                          : "it returned no device data");
        return nullptr;
    }
    return host.gpuData();
}

uint64_t BytesPerFrame(const RenderPlan& plan) {
    const uint64_t pixels = uint64_t(plan.width) * uint64_t(plan.height);
    const uint64_t worldBytes = uint64_t(host::BytesPerPixel(FormatForBits(plan.bits)));
    // Worlds of the layers and the output, the file buffer, and the module's
    // own planes for one frame (about 100 bytes a pixel).
    return pixels * (worldBytes * (plan.layers.size() + 1) + 16 + 100);
}

// A file at a frame's output name is a finished frame when it reads as an
// image of the frame's size made with these settings (as far as it says): a
// zero-byte or damaged file, one of another size or made with other
// settings, is rendered again.
FinishedCheck FinishedFrameCheck(const RenderPlan& plan, ImageCodec& codec, const std::string& settings) {
    return [&plan, &codec, settings](const std::string& path) -> std::string {
        try {
            const ImageHeader h = codec.ReadHeader(path);
            if (h.width != plan.width || h.height != plan.height) {
                return "it is " + std::to_string(h.width) + "x" + std::to_string(h.height) + ", not " +
                       std::to_string(plan.width) + "x" + std::to_string(plan.height);
            }
            return OtherSettings(h, settings);
        } catch (const ToolError& e) {
            return e.what();
        }
    };
}

struct Worker {
    std::unique_ptr<ModuleSession> session;  // null for the first thread: it uses the primary
    std::unique_ptr<FrameRenderer> renderer;
};

}  // namespace

int RunRender(const Options& options) {
    const RenderArgs args = ParseRenderArgs(ExpandExtraArgs(options.args));
    if (args.help) {
        std::fputs(kRenderUsage, stdout);
        std::fputs(kPassUsage, stdout);
        return 0;
    }
    // Before the module starts any frame: it reads the cap at every render.
    if (args.threads > 0) CapFrameThreads(args.threads);
    ModuleSession primary(options.modulePath);
    const std::vector<ParamInfo> params = DescribeParams(primary.host().params());
    RenderPlan plan = MakeRenderPlan(args, params);
    std::unique_ptr<ImageCodec> codec = MakeImageCodec({plan.compression});
    std::vector<std::string> warnings = Preflight(plan, *codec);
    for (std::string& w : CheckLayerValues(plan, ExpectedLayerValues(plan, params), *codec)) {
        warnings.push_back(std::move(w));
    }
    for (const std::string& w : warnings) {
        if (args.strict) throw ToolError(kExitInput, w + " (--strict)");
        std::fprintf(stderr, "tessaroon: warning: %s\n", w.c_str());
    }
    for (const std::string& note : plan.passes.notes) std::fprintf(stderr, "%s\n", note.c_str());
    CheckContactSheet(plan, *codec);
    const std::string settings = SettingsText(plan, params), model = ModelText(plan, params);
    std::vector<RedoneFrame> redone;
    const FrameList frames = FramesToRender(plan, FinishedFrameCheck(plan, *codec, settings), &redone);
    for (const RedoneFrame& r : redone) {
        std::fprintf(stderr, "frame %d: %s is not a finished frame (%s); rendering it again\n", r.frame,
                     plan.output.path(r.frame).c_str(), r.why.c_str());
    }
    if (frames.leftOut() > 0) {
        const int64_t asked = AskedFrames(plan);
        std::fprintf(stderr,
                     "%" PRId64 " of %" PRId64 " frame%s already written, left as %s (--skip-existing)\n",
                     frames.leftOut(), asked, asked == 1 ? "" : "s",
                     frames.leftOut() == 1 ? "it is" : "they are");
    }

    SignalCancel signals;
    const int64_t total = frames.count();
    const int jobs = ChooseJobs(total, primary.threadedRendering(), plan.jobs,
                                UsableProcessors(), BytesPerFrame(plan),
                                PhysicalMemory());
    // Said before the first frame starts: a long frame is not a hung tool.
    if (plan.sequence && total > 0) {
        std::fprintf(stderr, "rendering %" PRId64 " frame%s of %dx%d at %s, %d at a time\n", total,
                     total == 1 ? "" : "s", plan.width, plan.height, DepthText(plan.bits).c_str(),
                     jobs);
    } else if (total > 0) {
        std::fprintf(stderr, "rendering %s (%dx%d at %s)\n", plan.output.path(0).c_str(), plan.width,
                     plan.height, DepthText(plan.bits).c_str());
    }
    void* gpuData = plan.gpu ? SetUpGpu(primary.host()) : nullptr;
    const StillLayers stills = LoadStillLayers(plan, *codec);
    if (!plan.contactSheet.empty()) {
        // The first frame asked for, written or not, so a finished one can be looked at.
        WriteContactSheet(options.modulePath, plan, plan.frames.first, *codec, stills, signals.flag());
        std::fprintf(stderr, "contact sheet of %s written to %s\n",
                     plan.sequence ? ("frame " + std::to_string(plan.frames.first)).c_str() : "the frame",
                     plan.contactSheet.c_str());
    }
    if (total == 0) {
        std::fprintf(stderr, "every frame is already written; nothing to render\n");
        return 0;
    }
    LayerPrefetch prefetch(plan, frames, *codec, stills, jobs);

    std::vector<Worker> workers(static_cast<size_t>(jobs));
    Progress progress(total, stderr, isatty(STDERR_FILENO) != 0);
    std::atomic<int> gpuFrames{0};
    const RunReport report = RunItems(total, jobs, signals.flag(), [&](int w, int64_t item) {
        Worker& worker = workers[size_t(w)];
        if (!worker.renderer) {
            host::Host* host = &primary.host();
            if (w > 0) {
                worker.session = std::make_unique<ModuleSession>(options.modulePath);
                worker.session->host().setGpuData(gpuData);
                host = &worker.session->host();
            }
            worker.renderer = std::make_unique<FrameRenderer>(*host, plan, signals.flag());
        }
        const int frame = frames.at(item);
        RenderedFrame rendered = worker.renderer->Render(prefetch.Take(item));
        if (signals.flag().load()) throw Cancelled();
        const std::string out = plan.output.path(frame);
        PixelImage image = OutputImage(*codec, *rendered.world, out, plan.colourIn, plan.colourOut);
        const LayerInput& source = plan.layers.front();
        const std::string sourcePath = source.pattern.path(frame);
        if (plan.keepLayers) image = WithOtherLayers(*codec, std::move(image), sourcePath, source.layer);
        RecordFrame(image.header, ReadLayerHeader(*codec, sourcePath, source.layer), plan, settings, model, frame);
        SaveImage(*codec, image, out);
        if (rendered.renderedOnGpu) ++gpuFrames;
        if (plan.sequence) progress.FrameWritten(frame, out);
    });
    progress.Finish();
    for (Worker& w : workers) {
        w.renderer.reset();
        // Only the primary host set the device up, and only it sets it down.
        if (w.session) w.session->host().setGpuData(nullptr);
    }

    if (report.cancelled) {
        std::fprintf(stderr,
                     "tessaroon: cancelled; %" PRId64 " of %" PRId64
                     " frames were written, no partial file is left\n",
                     report.completed, total);
        return signals.signalNumber() != 0 ? signals.exitCode() : 130;
    }
    if (report.failure) std::rethrow_exception(report.failure);
    const double seconds = progress.elapsedSeconds();
    if (plan.sequence) {
        std::fprintf(stderr, "rendered %" PRId64 " frame%s to %s in %s (%.2f fps)\n", total,
                     total == 1 ? "" : "s", plan.output.text().c_str(), DurationText(seconds).c_str(),
                     seconds > 0.0 ? double(total) / seconds : 0.0);
    } else {
        std::fprintf(stderr, "wrote %s (%dx%d, %s)\n", plan.output.path(0).c_str(), plan.width,
                     plan.height, DepthText(plan.bits).c_str());
    }
    if (plan.gpu) {
        std::fprintf(stderr, "%d of %" PRId64 " frames were sent to the module's GPU render\n",
                     gpuFrames.load(), total);
    }
    return 0;
}

}  // namespace tessaroon::cli
