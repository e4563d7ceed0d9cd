// The command line of `tessaroon render`, parsed but not yet checked against
// the module or the files.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/plan/FramePattern.h"
#include "cli/plan/PassArgs.h"

namespace tessaroon::cli {

struct Origin {
    int x = 0;
    int y = 0;
};

struct RenderArgs {
    std::string source;
    std::string vectors;
    std::string depth;
    std::string output;
    std::vector<std::string> vectorChannels;  // picks by name or index
    std::vector<std::string> depthChannels;
    int bits = 0;                              // 0: from the source file
    std::vector<std::string> settings;         // NAME=VALUE, in order given
    std::vector<std::pair<std::string, Origin>> origins;  // LAYER and where it sits
    std::optional<FrameSelection> frames;
    bool gpu = false;
    int jobs = 0;             // 0: chosen by the tool
    int threads = 0;          // one frame's worker threads; 0: the module's choice
    std::string compression;  // of OpenEXR output; empty: the default
    PassArgs passes;
    bool skipExisting = false;
    std::string contactSheet;
    std::string colourIn;   // --colorspace-in: what the source's pixels are
    std::string colourOut;  // --colorspace-out: what every output is written as
    bool strict = false;      // what would be warned of is refused
    bool keepLayers = false;  // the source file's other layers go into the output
    bool help = false;  // -h or --help in an option's place; nothing else is read
};

// Throws ToolError (usage) for unknown options, missing values and
// malformed ones.
RenderArgs ParseRenderArgs(const std::vector<std::string>& args);

extern const char* const kRenderUsage;

}  // namespace tessaroon::cli
