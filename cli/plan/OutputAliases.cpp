#include "cli/plan/OutputAliases.h"

#include <map>

#include "cli/common/ToolError.h"
#include "cli/plan/FinishedFrames.h"
#include "cli/plan/FrameScan.h"
#include "cli/plan/RenderPasses.h"
#include "cli/platform/FileIdentity.h"

namespace tessaroon::cli {

namespace {

struct Input {
    std::string label;
    std::string path;
};

// Every file the render reads, whatever for: the layers of every frame and
// the depth frame the held range comes from, which may lie outside them.
std::map<FileIdentity, Input> InputFiles(const RenderPlan& plan) {
    std::map<FileIdentity, Input> inputs;
    for (const LayerInput& l : plan.layers) {
        const int64_t count = l.pattern.isSequence() ? plan.frames.count() : 1;
        for (int64_t i = 0; i < count; ++i) {
            if (!Asked(plan, plan.frames.at(i))) continue;
            const std::string path = l.pattern.path(plan.frames.at(i));
            inputs.try_emplace(IdentifyFile(path), Input{l.label, path});
        }
    }
    if (const std::optional<std::string> range = DepthRangeFile(plan)) {
        inputs.try_emplace(IdentifyFile(*range), Input{"depth", *range});
    }
    return inputs;
}

// Two frames of one output can be one file only when the frame field names a
// folder (x%d/../o.exr); then every frame's folder entry is compared, since a
// frame written over another would be lost while both are reported written.
void CheckOutputFramesApart(const RenderPlan& plan) {
    const std::string& after = plan.output.suffix();
    if (!plan.output.isSequence() || after.find_first_of(kPathSeparators) == std::string::npos) {
        return;
    }
    std::map<std::string, int> entries;
    for (int64_t i = 0; i < plan.frames.count(); ++i) {
        const int frame = plan.frames.at(i);
        if (!Asked(plan, frame)) continue;
        const std::string path = plan.output.path(frame);
        const auto [at, fresh] = entries.try_emplace(EntryPlace(path), frame);
        if (fresh) continue;
        throw ToolError(kExitOutput, "the outputs of frames " + std::to_string(at->second) +
                                         " and " + std::to_string(frame) + ", " +
                                         plan.output.path(at->second) + " and " + path +
                                         ", are one file: one frame would be lost");
    }
}

std::string Named(const std::string& path, const std::string& same) {
    return same == path ? path : path + " (the same file as " + same + ")";
}

std::string OverwritesInput(const std::string& what, const std::string& path, const Input& in) {
    return what + " " + Named(path, in.path) + " would overwrite the " + in.label +
           " image it is made from";
}

}  // namespace

void CheckOutputAliases(const RenderPlan& plan) {
    CheckOutputFramesApart(plan);
    // Only outputs that exist can be an input: every input exists, so a name
    // that does not is no input by any spelling.
    const std::vector<int> outputs = ExistingOutputs(plan);
    if (outputs.empty()) return;
    const std::map<FileIdentity, Input> inputs = InputFiles(plan);
    for (int frame : outputs) {
        const std::string path = plan.output.path(frame);
        const auto same = inputs.find(IdentifyFile(path));
        if (same == inputs.end()) continue;
        throw ToolError(kExitOutput, OverwritesInput("the output", path, same->second));
    }
}

void CheckSheetAliases(const RenderPlan& plan) {
    const std::string& sheet = plan.contactSheet;
    const FileIdentity id = IdentifyFile(sheet);
    if (id.exists) {
        const std::map<FileIdentity, Input> inputs = InputFiles(plan);
        if (const auto same = inputs.find(id); same != inputs.end()) {
            throw ToolError(kExitOutput, OverwritesInput("the contact sheet", sheet, same->second));
        }
    }
    // The one output frame it may be, by its name; whether it is, by identity.
    const std::optional<int> frame =
        plan.output.isSequence() ? FrameNamedBy(plan.output, sheet) : plan.frames.first;
    if (!frame || *frame < plan.frames.first || *frame > plan.frames.last) return;
    const std::string output = plan.output.path(*frame);
    if (IdentifyFile(output) == id) {
        const std::string which =
            plan.sequence ? "the output of frame " + std::to_string(*frame) + " of the render" : "the render's output";
        throw ToolError(kExitOutput, "the contact sheet " + Named(sheet, output) + " is " + which);
    }
}

}  // namespace tessaroon::cli
