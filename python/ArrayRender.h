// The module driven on images held in memory, for the Python package: the
// same host, the same conversions and the same frame renderer as `tessaroon
// render`, so an array gives the pixels a file would.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/image/PixelImage.h"
#include "cli/params/ParamCatalog.h"

namespace tessaroon::python {

// The module file the package carries, beside its own binary.
std::string PackagedModulePath();

// The parameters the module declares, as the tool lists them.
std::vector<cli::ParamInfo> ModuleParameters(const std::string& modulePath);

// A parameter's value as text the tool takes ("2", "on", "Shutter").
struct ControlValue {
    int index = 0;
    std::string text;
};

struct ArrayRenderRequest {
    const cli::PixelImage* source = nullptr;  // RGBA images, row 0 at the top
    const cli::PixelImage* vectors = nullptr;
    const cli::PixelImage* depth = nullptr;  // may be null
    int bits = 32;
    std::vector<ControlValue> controls;
    int threads = 0;  // one frame's worker threads; 0: the module's own count
};

// Reports from the render, as the module's progress callback gives them.
using RenderProgress = std::function<void(long done, long total)>;

// RGBA at the request's depth: 8 bits, 16 bits on the file scale (0 to
// 65535), or float. Throws cli::ToolError: (usage) for values the controls
// do not take and images of other sizes; (failure) when the module fails the
// frame; cli::Cancelled once `cancel` is set.
cli::PixelImage RenderArrays(const std::string& modulePath, const ArrayRenderRequest& request,
                             const std::atomic<bool>& cancel, const RenderProgress& progress);

// What `tessaroon render ARGS` would give the module for its first frame:
// the source, vectors and depth as read and converted (depth's world absent
// when no depth layer is given), the depth they are read at, and the
// parameter values the pass options set.
struct ReadLayers {
    std::vector<std::optional<cli::PixelImage>> layers;  // source, vectors, depth
    int bits = 0;
    std::vector<ControlValue> controls;
    std::vector<std::string> warnings;
    std::vector<std::string> notes;
};
ReadLayers ReadAsTheToolWould(const std::string& modulePath, std::vector<std::string> args);

// Writes an RGBA image as the tool writes its outputs: the format by the
// extension, samples as they are (no colour conversion), the file complete or
// not at all. Throws cli::ToolError (output).
void WriteImage(const std::string& path, const cli::PixelImage& image);

}  // namespace tessaroon::python
