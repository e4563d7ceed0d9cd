// What the tool does to renderer passes before the module sees them: the
// conventions of the vectors and the depth it converts, resolved from the
// options and presets of PassArgs.h.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/image/DepthConvert.h"
#include "cli/image/VectorConvert.h"
#include "cli/plan/PassArgs.h"

namespace tessaroon::cli {

struct PassPlan {
    PassPreset preset = PassPreset::None;
    std::optional<VectorConvention> vectors;  // none: the vector layer as it is
    std::optional<DepthConvention> depth;     // none: the depth layer as it is
    // Distance kinds: given, or settled by Preflight from the first frame of
    // the depth sequence on disk and held for every frame.
    std::optional<DepthRange> depthRange;
    // The file Preflight read that range from; empty when it was given.
    std::string depthRangeFile;
    // What the user should know about the conversions, a line each.
    std::vector<std::string> notes;
};

}  // namespace tessaroon::cli
