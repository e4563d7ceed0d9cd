// An output frame must never be one of the render's own inputs, however the
// two paths are spelled: through a linked folder, a hard link, "./", or
// another letter case on Windows.
#pragma once

#include "cli/plan/RenderPlan.h"

namespace tessaroon::cli {

// Compares every output frame of the plan with every file the render reads
// (every frame's layers and the depth range's frame) by file identity, and
// the output frames with each other. Throws ToolError (output) naming both
// paths. The inputs must exist: Preflight checks them first.
void CheckOutputAliases(const RenderPlan& plan);

// The plan's contact sheet likewise: no input file of any frame and no
// output frame. Throws ToolError (output) naming both paths.
void CheckSheetAliases(const RenderPlan& plan);

}  // namespace tessaroon::cli
