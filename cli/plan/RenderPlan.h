// What one `tessaroon render` run does, resolved against the module's
// parameters: the layers and their files, the settings, the frames, the
// output. Preflight then checks it against the files before any frame.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/params/ParamValues.h"
#include "cli/plan/FramePattern.h"
#include "cli/plan/PassPlan.h"
#include "cli/plan/RenderArgs.h"

namespace tessaroon::cli {

// Layer parameters the module checks out under these ids (its fixed
// checkout ids equal the parameter indices).
inline constexpr int kSourceLayer = 0;
inline constexpr int kVectorsLayer = 1;
inline constexpr int kDepthLayer = 2;

struct LayerInput {
    int paramIndex = 0;
    std::string label;  // "source", "vectors", "depth" or the parameter's name
    FramePattern pattern{""};
    std::string layer;                  // of a multi-layer file; empty: the file as an image
    std::vector<std::string> channels;  // picks; empty: the default mapping
    std::optional<Origin> origin;       // given with --origin
};

struct RenderPlan {
    std::vector<LayerInput> layers;  // the source first
    FramePattern output{""};
    std::optional<Origin> outputOrigin;
    std::vector<ParamSetting> settings;  // sliders, popups, checkboxes in order given
    FrameRange frames;                   // 0-0 for a single frame without --frames
    std::vector<int> skippedFrames;      // within frames, not asked for (lists, steps)
    bool sequence = false;               // --frames was given
    int bits = 0;                        // 0 until Preflight settles it
    int width = 0;                       // the first source frame's, from Preflight
    int height = 0;
    bool gpu = false;
    int jobs = 0;             // requested; 0: chosen by the tool
    int threads = 0;          // one frame's worker threads; 0: the module's own count
    std::string compression;  // of OpenEXR output; empty: the codec's default
    PassPlan passes;
    bool skipExisting = false;  // frames whose output exists are left as they are
    std::string contactSheet;   // a four-panel preview of the first frame, if given
    std::string colourIn;       // what the source's pixels are; settled by Preflight
    std::string colourOut;      // what outputs are written as; empty: by their format
    bool keepLayers = false;    // the source file's other layers go into each output
};

// The frames asked for: the span less the frames lists and steps skip.
int64_t AskedFrames(const RenderPlan& plan);
bool Asked(const RenderPlan& plan, int frame);

// The layer given for parameter `index`, or null.
LayerInput* FindLayer(RenderPlan& plan, int index);
const LayerInput* FindLayer(const RenderPlan& plan, int index);

// Throws ToolError (usage) for unknown parameters, bad values, layers named
// twice, origins of unknown layers, frame patterns without --frames,
// --compression for output that is not OpenEXR and pass options that do not
// fit together;
// (module) when the module declares no layer where one is given.
RenderPlan MakeRenderPlan(const RenderArgs& args, const std::vector<ParamInfo>& params);

}  // namespace tessaroon::cli
