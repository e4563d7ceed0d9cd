#include "cli/plan/Preflight.h"

#include <algorithm>
#include <filesystem>
#include <limits>

#include "cli/common/ToolError.h"
#include "cli/image/ChannelMap.h"
#include "cli/image/ColourSpaces.h"
#include "cli/image/ImageLayers.h"
#include "cli/image/ImageLimits.h"
#include "cli/image/SampleTraits.h"
#include "cli/plan/FrameScan.h"
#include "cli/plan/OutputAliases.h"
#include "cli/plan/RenderPasses.h"

namespace tessaroon::cli {

namespace {

namespace fs = std::filesystem;

std::string Size(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

void CheckFramesExist(const LayerInput& layer, const RenderPlan& plan) {
    const FrameRange frames = plan.frames;
    if (!layer.pattern.isSequence()) {
        const std::string path = layer.pattern.path(0);
        if (!fs::exists(path)) throw ToolError(kExitInput, "cannot read " + path + ": no such file");
        return;
    }
    // Frames a list or step skips count as there.
    std::vector<int> present = FramesOnDisk(layer.pattern, frames);
    present.insert(present.end(), plan.skippedFrames.begin(), plan.skippedFrames.end());
    std::sort(present.begin(), present.end());
    present.erase(std::unique(present.begin(), present.end()), present.end());
    const MissingFrames missing = FindMissing(present, frames);
    if (missing.count == 0) return;
    std::string list;
    for (size_t i = 0; i < missing.first.size(); ++i) {
        list += (i > 0 ? ", " : "") + layer.pattern.path(missing.first[i]);
    }
    if (missing.count > int64_t(missing.first.size())) list += ", ...";
    throw ToolError(kExitInput, "the " + layer.label + " sequence " + layer.pattern.text() +
                                    " is missing " + std::to_string(missing.count) + " of " +
                                    std::to_string(AskedFrames(plan)) + " frames: " + list);
}

void CheckOutput(const RenderPlan& plan, ImageCodec& codec) {
    // A missing folder is made when the first frame is written; one that is
    // a file cannot be.
    const std::string first = plan.output.path(plan.frames.first);
    for (fs::path up = fs::path(first).parent_path(); !up.empty(); up = up.parent_path()) {
        std::error_code ec;
        const fs::file_status st = fs::status(up, ec);
        if (fs::exists(st) && !fs::is_directory(st)) {
            throw ToolError(kExitOutput, "cannot write " + first + ": " + up.string() + " is not a folder");
        }
        if (fs::exists(st) || up == up.parent_path()) break;
    }
    const std::string problem = codec.WriteProblem(first);
    if (!problem.empty()) throw ToolError(kExitOutput, "cannot write " + first + ": " + problem);
    CheckOutputAliases(plan);
}

// An --origin that carries the output past the largest coordinate a file
// holds is refused before any frame renders, not by the writer afterwards.
void CheckOutputPlace(const RenderPlan& plan, int width, int height) {
    const std::optional<Origin>& given = plan.outputOrigin ? plan.outputOrigin : plan.layers.front().origin;
    // The format of the first frame's name decides; every frame has its extension.
    const CoordinateLimits limits = CoordinateLimitsFor(plan.output.path(plan.frames.first));
    if (!given || (WindowFits(given->x, width, limits) && WindowFits(given->y, height, limits))) {
        return;
    }
    const int64_t maxX = limits.highest - width + 1;
    const int64_t maxY = limits.highest - height + 1;
    throw ToolError(kExitUsage, "--origin " + std::string(plan.outputOrigin ? "output" : "source") +
                                    "=" + std::to_string(given->x) + "," + std::to_string(given->y) +
                                    " places the " + Size(width, height) + " output outside " +
                                    LimitsText(limits) + "; it can start from " +
                                    std::to_string(limits.lowest) + "," +
                                    std::to_string(limits.lowest) + " to " + std::to_string(maxX) +
                                    "," + std::to_string(maxY));
}

}  // namespace

void CheckLayerSize(const LayerInput& layer, const std::string& path, int width, int height,
                    const std::string& sourcePath, int sourceWidth, int sourceHeight) {
    if (layer.paramIndex == kSourceLayer || layer.origin.has_value()) return;
    if (width == sourceWidth && height == sourceHeight) return;
    throw ToolError(kExitInput, "the " + layer.label + " image " + path + " is " +
                                    Size(width, height) + " but the source " + sourcePath +
                                    " is " + Size(sourceWidth, sourceHeight) +
                                    "; give its place with --origin " + layer.label +
                                    "=X,Y if that is intended");
}

std::vector<std::string> Preflight(RenderPlan& plan, ImageCodec& codec) {
    SettlePresetLayers(plan, codec);
    for (const LayerInput& l : plan.layers) CheckFramesExist(l, plan);
    CheckOutput(plan, codec);
    const int frame = plan.frames.first;
    const std::string sourcePath = plan.layers.front().pattern.path(frame);
    const ImageHeader source = ReadLayerHeader(codec, sourcePath, plan.layers.front().layer);
    std::vector<std::pair<std::string, int>> depths;  // file and the bits that keep it exact
    for (const LayerInput& l : plan.layers) {
        const std::string path = l.pattern.path(frame);
        const ImageHeader h =
            l.paramIndex == kSourceLayer ? source : ReadLayerHeader(codec, path, l.layer);
        const std::string named = l.layer.empty() ? path : path + ":" + l.layer;
        for (const std::string& pick : l.channels) PickChannels(h, {pick}, named);
        CheckLayerSize(l, path, h.width, h.height, sourcePath, source.width, source.height);
        depths.emplace_back(path, IsConverted(plan, l) ? 32 : NaturalBits(h.kind));
    }
    std::vector<std::string> warnings;
    if (plan.bits == 0) {
        // The deepest input decides, so float vectors are never clamped by default.
        for (const auto& [path, bits] : depths) plan.bits = std::max(plan.bits, bits);
    } else {
        for (const auto& [path, bits] : depths) {
            if (bits == 32 && plan.bits < 32) {
                warnings.push_back(path + " holds float samples; the " + std::to_string(plan.bits) +
                                   "-bit world clamps them to 0..1 (--bits 32 keeps them)");
            }
        }
    }
    CheckOutputPlace(plan, source.width, source.height);
    plan.width = source.width;
    plan.height = source.height;
    if (plan.colourIn.empty()) plan.colourIn = SourceSpace(source);
    for (std::string& w : SettleDepthRange(plan, codec)) warnings.push_back(std::move(w));
    return warnings;
}

}  // namespace tessaroon::cli
