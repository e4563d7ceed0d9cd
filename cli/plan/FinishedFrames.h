// Resuming a sequence: frames whose output file exists are finished, since
// outputs are written under a temporary name and renamed when complete; a
// file at an output's name is never a partial one.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/plan/FrameList.h"
#include "cli/plan/RenderPlan.h"

namespace tessaroon::cli {

// The plan's frames whose output exists (a file, a folder, a link),
// ascending, found by listing the output's folder once.
std::vector<int> ExistingOutputs(const RenderPlan& plan);

// Why an existing output file is not a finished frame (empty, unreadable, of
// another size...), or empty when it is one.
using FinishedCheck = std::function<std::string(const std::string& path)>;

// An output found at a frame's name that is rendered again, and why.
struct RedoneFrame {
    int frame;
    std::string why;
};

// The frames the run renders: all of the plan's, or with --skip-existing
// those whose output is not yet a file (or a link to one) that `finished`
// accepts; the files it refused are added to *redone.
FrameList FramesToRender(const RenderPlan& plan, const FinishedCheck& finished,
                         std::vector<RedoneFrame>* redone);

}  // namespace tessaroon::cli
