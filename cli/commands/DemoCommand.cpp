// tessaroon demo [DIR]: a synthetic scene rendered through the module with no
// input files at all; writes the source, the module's vector and depth views,
// the result and a contact sheet.
#include <cstdio>
#include <filesystem>

#include "cli/commands/Commands.h"
#include "cli/common/ToolError.h"
#include "cli/demo/ContactSheet.h"
#include "cli/demo/DemoScene.h"
#include "cli/image/ColourSpaces.h"
#include "cli/image/ImageFiles.h"
#include "cli/params/ParamValues.h"
#include "cli/session/FrameRenderer.h"
#include "cli/session/ModuleSession.h"
#include "host/ModuleLibrary.h"

namespace tessaroon::cli {

namespace {

namespace fs = std::filesystem;

// The scene's vectors are raw pixels over the shutter: a multiplier of 1
// reproduces it. Its depth is grey, so any channel holds it; red is exact.
// Full strength shows the blur plainly.
constexpr const char* kDemoSettings[] = {
    "Vector Channel Mapping=Raw Vectors (Float)",
    "Blur Multiplier=1",
    "Depth Channel=Red",
    "Smear Strength (%)=100",
};

ParamSetting DemoSetting(const std::vector<ParamInfo>& params, const std::string& assignment) {
    try {
        return ParseSetting(params, assignment);
    } catch (const ToolError& e) {
        throw ToolError(kExitModule, std::string("the module does not take the demo's settings: ") +
                                         e.what());
    }
}

std::unique_ptr<host::HostWorld> RenderView(host::Host& host, const ParamSetting& mode,
                                            const host::HostWorld& source, const char* what) {
    ApplySetting(host, mode);
    auto out = std::make_unique<host::HostWorld>(source.width(), source.height(), source.format());
    host::FrameRequest request;
    request.output = out.get();
    const host::FrameResult r = host.RenderFrame(request);
    if (r.err() != PF_Err_NONE) {
        throw ToolError(kExitFailure, std::string("the module failed the demo's ") + what +
                                          " with error " + HostErrorText(r.err()));
    }
    return out;
}

}  // namespace

int RunDemo(const Options& options) {
    if (options.args.size() > 1) return FailWith(kExitUsage, "demo takes at most one folder");
    const fs::path dir = options.args.empty() ? "tessaroon-demo" : options.args[0];
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        throw ToolError(kExitOutput, "cannot create the folder " + dir.string() +
                                         (ec ? ": " + ec.message() : ""));
    }
    ModuleSession session(options.modulePath);
    host::Host& host = session.host();
    const std::vector<ParamInfo> params = DescribeParams(host.params());
    for (const char* s : kDemoSettings) ApplySetting(host, DemoSetting(params, s));
    const ParamSetting finalRender = OutputModeSetting(params, "Final Render");
    const ParamSetting vectorsView = OutputModeSetting(params, "Raw Vectors");
    const ParamSetting depthView = OutputModeSetting(params, "Adjusted Depth");
    const ParamSetting smear = DemoSetting(params, "Blur Model=Smear");
    const ParamSetting shutter = DemoSetting(params, "Blur Model=Shutter");

    const DemoScene scene = BuildDemoScene();
    const auto source = DemoSourceWorld(scene);
    const auto vectors = DemoVectorWorld(scene);
    const auto depth = DemoDepthWorld(scene);
    host.setLayer(0, source.get());
    host.setLayer(1, vectors.get());
    host.setLayer(2, depth.get());
    ApplySetting(host, smear);
    const auto result = RenderView(host, finalRender, *source, "final render");
    const auto vectorsOut = RenderView(host, vectorsView, *source, "raw vectors view");
    const auto depthOut = RenderView(host, depthView, *source, "adjusted depth view");
    ApplySetting(host, shutter);
    const auto shutterResult = RenderView(host, finalRender, *source, "shutter render");
    for (int i = 0; i < 3; ++i) host.setLayer(i, nullptr);

    const std::unique_ptr<ImageCodec> codec = MakeImageCodec();
    const std::pair<const char*, const host::HostWorld*> files[] = {
        {"source.exr", source.get()},
        {"vectors.exr", vectorsOut.get()},
        {"depth.exr", depthOut.get()},
        {"result.exr", result.get()},
        {"result-shutter.exr", shutterResult.get()},
    };
    for (const auto& [name, world] : files) SaveWorld(*codec, *world, (dir / name).string());
    // The scene is scene-linear: its pictures are shown as a display shows them.
    const auto sourceShown = DisplayWorld(*codec, *source, kLinearSpace, kSrgbSpace);
    const auto smearShown = DisplayWorld(*codec, *result, kLinearSpace, kSrgbSpace);
    const auto shutterShown = DisplayWorld(*codec, *shutterResult, kLinearSpace, kSrgbSpace);
    char vectorKey[96];
    std::snprintf(vectorKey, sizeof(vectorKey),
                  "VECTORS: GREY STILL, RED X, GREEN Y, FULL RED OR GREEN %.0f PX", 
                  double(LongestVectorComponent(*vectorsOut)));
    const auto sheet = BuildContactSheet(
        {{"Source", sourceShown.get(), PanelView::Colour},
         {"Motion vectors", vectorsOut.get(), PanelView::Vectors},
         {"Adjusted depth", depthOut.get(), PanelView::Colour},
         {"Smear", smearShown.get(), PanelView::Colour},
         {"Shutter", shutterShown.get(), PanelView::Colour}},
        {vectorKey, "DEPTH: WHITE NEAR, BLACK FAR",
         "SMEAR (STRENGTH 100 %, BLUR MULTIPLIER 1): A SOFT SEGMENT CENTRED ON EACH MOVING PIXEL, THE OBJECT KEPT WHOLE WHERE IT STANDS",
         "SHUTTER (BLUR MULTIPLIER 1): WHAT A SHUTTER OPEN FOR HALF THE FRAME RECORDS, WHAT THE OBJECT HID SHOWING THROUGH"});
    SaveWorld(*codec, *sheet, (dir / "contact-sheet.png").string());

    std::printf("demo scene %dx%d, objects moving up to %.0f px, rendered through %s\n",
                scene.width, scene.height, double(scene.maxMotion()), options.modulePath.c_str());
    for (const auto& [name, world] : files) std::printf("  %s\n", (dir / name).string().c_str());
    std::printf("  %s\n", (dir / "contact-sheet.png").string().c_str());
    std::printf("try other settings on the same inputs:\n"
                "  '%s' render %s --vectors %s --depth %s -o blurred.exr \\\n"
                "    --set \"Vector Channel Mapping=Raw Vectors (Float)\" --set \"Blur Multiplier=1\" \\\n"
                "    --set \"Depth Channel=Red\" --set \"Blur Model=Shutter\"\n",
                host::ModuleLibrary::ProgramPath().c_str(), (dir / "source.exr").string().c_str(),
                (dir / "vectors.exr").string().c_str(), (dir / "depth.exr").string().c_str());
    return 0;
}

}  // namespace tessaroon::cli
