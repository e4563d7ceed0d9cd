// What the values of a frame's layers say about the settings they meet:
// raw pixel vectors read as normalised ones, or distances read as normalised
// depth, render garbage without failing. The first frame's layers are read
// before rendering and such a mismatch is said, with the likely fix.
#pragma once

#include <string>
#include <vector>

#include "cli/image/ImageCodec.h"
#include "cli/params/ParamCatalog.h"
#include "cli/plan/RenderPlan.h"

namespace tessaroon::cli {

// What the effective settings expect of the layers the module reads as they
// are (not converted by the tool).
struct LayerExpectations {
    bool normalisedVectors = false;  // "Red/Green (Normalized)" blurs: 0 to 1, 0.5 at rest
    bool depth = true;               // the depth layer is read (not the raw vectors view)
    float depthLow = 0.0f;           // the depth black and white points
    float depthHigh = 1.0f;
};

LayerExpectations ExpectedLayerValues(const RenderPlan& plan, const std::vector<ParamInfo>& params);

// A sentence for each layer of the first frame whose values cannot be what
// the settings expect, naming the likely fix.
std::vector<std::string> CheckLayerValues(const RenderPlan& plan, const LayerExpectations& expected,
                                          ImageCodec& codec);

}  // namespace tessaroon::cli
