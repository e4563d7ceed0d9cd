// Renderer passes in a render plan: the conversions the pass options and
// presets ask for, the layers a preset takes from the source file, and the
// depth range held over a sequence.
#pragma once

#include <vector>

#include "cli/image/ImageCodec.h"
#include "cli/params/ParamCatalog.h"
#include "cli/plan/RenderPlan.h"

namespace tessaroon::cli {

// Whether the tool converts this layer's pixels before the module sees them
// (always to float).
bool IsConverted(const RenderPlan& plan, const LayerInput& layer);

// The conventions the options describe, over the preset's, and the
// parameter values converted vectors need ("Vector Channel Mapping=Raw
// Vectors (Float)", "Blur Multiplier=1") unless they were set. Reads no
// file. Throws ToolError (usage) for options that do not fit together or
// have no layer to act on; (module) when the module lacks those parameters.
void PlanPasses(RenderPlan& plan, const PassArgs& args, const std::vector<ParamInfo>& params);

// A preset's vectors and depth, where not given, from the layers of the
// source file's view layer (Blender: NAME.Combined, NAME.Vector,
// NAME.Depth). Throws ToolError (input) naming the file's layers when the
// view layer cannot be told.
void SettlePresetLayers(RenderPlan& plan, ImageCodec& codec);

// Without --depth-range, the distance kinds' range from the first frame of
// the depth sequence on disk (not of the frames asked for, so a range split
// over several runs gives the same frames), held for every frame; a given
// range is checked against that frame. Throws ToolError (input) when that
// frame shows no surface, and (usage, or input for a range read) when the
// range leaves no depth order; returns warnings for a range that most likely
// is not what was meant.
std::vector<std::string> SettleDepthRange(RenderPlan& plan, ImageCodec& codec);

// The depth file SettleDepthRange reads (or read) the range from or checks
// it against, which may lie outside the frames rendered.
std::optional<std::string> DepthRangeFile(const RenderPlan& plan);

}  // namespace tessaroon::cli
