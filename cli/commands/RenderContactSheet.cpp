#include "cli/commands/RenderContactSheet.h"

#include <cstdio>
#include <filesystem>

#include "cli/common/ToolError.h"
#include "cli/demo/ContactSheet.h"
#include "cli/common/Text.h"
#include "cli/image/ColourSpaces.h"
#include "cli/plan/FrameRecord.h"
#include "cli/image/ImageFiles.h"
#include "cli/params/ParamValues.h"
#include "cli/plan/OutputAliases.h"
#include "cli/session/LayerWorlds.h"
#include "cli/session/ModuleSession.h"

namespace tessaroon::cli {

namespace fs = std::filesystem;

void CheckContactSheet(const RenderPlan& plan, ImageCodec& codec) {
    const std::string& sheet = plan.contactSheet;
    if (sheet.empty()) return;
    const std::string problem = codec.WriteProblem(sheet);
    if (!problem.empty()) {
        throw ToolError(kExitOutput, "cannot write the contact sheet " + sheet + ": " + problem);
    }
    CheckSheetAliases(plan);
}

void WriteContactSheet(const std::string& modulePath, const RenderPlan& plan, int frame,
                       ImageCodec& codec, const StillLayers& stills, const std::atomic<bool>& cancel) {
    // Its own session, so the views' output modes never reach the render's.
    ModuleSession session(modulePath);
    host::Host& host = session.host();
    const std::vector<ParamInfo> params = DescribeParams(host.params());
    RenderPlan cpu = plan;
    cpu.gpu = false;
    FrameRenderer renderer(host, cpu, cancel);
    auto view = [&](const char* mode) {
        ApplySetting(host, OutputModeSetting(params, mode));
        return std::move(renderer.Render(LoadFrameLayers(cpu, codec, stills, frame)).world);
    };
    const auto result = view("Final Render");
    const auto vectors = view("Raw Vectors");
    const auto depth = view("Adjusted Depth");
    // The source as the module saw it: the layer of the file at the world's depth.
    const LayerInput& sourceLayer = plan.layers.front();
    const std::string sourcePath = sourceLayer.pattern.path(frame);
    const auto source = stills.count(sourceLayer.paramIndex) != 0
                            ? nullptr
                            : LoadInputWorld(codec, sourceLayer, sourcePath, cpu);
    const host::HostWorld* sourceWorld =
        source ? source.get() : stills.at(sourceLayer.paramIndex).get();
    const std::string resultLabel = plan.sequence ? "Result, frame " + std::to_string(frame) : "Result";
    // Pictures shown as the sheet is viewed; the views are data.
    const std::string shown = plan.colourOut.empty() ? OutputSpace(plan.contactSheet, SampleKind::UInt8)
                                                     : plan.colourOut;
    const auto sourceShown = DisplayWorld(codec, *sourceWorld, plan.colourIn, shown);
    const auto resultShown = DisplayWorld(codec, *result, plan.colourIn, shown);
    char vectorKey[96];
    std::snprintf(vectorKey, sizeof(vectorKey), "VECTORS: GREY STILL, RED X, GREEN Y, FULL RED OR GREEN %.4g",
                  double(LongestVectorComponent(*vectors)));
    const auto sheet = BuildContactSheet({{"Source", sourceShown.get(), PanelView::Colour},
                                          {"Motion vectors", vectors.get(), PanelView::Vectors},
                                          {"Adjusted depth", depth.get(), PanelView::Colour},
                                          {resultLabel, resultShown.get(), PanelView::Colour}},
                                         {vectorKey, "DEPTH: WHITE NEAR, BLACK FAR",
                                          "RESULT: BLUR MODEL " + Upper(ModelText(plan, params))});
    SaveWorld(codec, *sheet, plan.contactSheet);
}

}  // namespace tessaroon::cli
