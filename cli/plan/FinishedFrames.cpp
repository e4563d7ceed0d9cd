#include "cli/plan/FinishedFrames.h"

#include <algorithm>
#include <filesystem>

#include "cli/plan/FrameScan.h"

namespace tessaroon::cli {

std::vector<int> ExistingOutputs(const RenderPlan& plan) {
    if (plan.output.isSequence()) {
        std::vector<int> frames = FramesOnDisk(plan.output, plan.frames);
        std::erase_if(frames, [&](int frame) { return !Asked(plan, frame); });
        return frames;
    }
    std::error_code ec;
    if (std::filesystem::exists(plan.output.path(plan.frames.first), ec)) return {plan.frames.first};
    return {};
}

FrameList FramesToRender(const RenderPlan& plan, const FinishedCheck& check,
                         std::vector<RedoneFrame>* redone) {
    if (!plan.skipExisting) return FrameList(plan.frames, plan.skippedFrames);
    std::vector<int> finished = ExistingOutputs(plan);
    // A folder at an output's name is no finished frame: writing it fails.
    std::erase_if(finished, [&](int frame) {
        std::error_code ec;
        const std::string path = plan.output.path(frame);
        if (!std::filesystem::is_regular_file(path, ec)) return true;
        std::string why = check(path);
        if (why.empty()) return false;
        redone->push_back({frame, std::move(why)});
        return true;
    });
    finished.insert(finished.end(), plan.skippedFrames.begin(), plan.skippedFrames.end());
    std::sort(finished.begin(), finished.end());
    return FrameList(plan.frames, std::move(finished));
}

}  // namespace tessaroon::cli
