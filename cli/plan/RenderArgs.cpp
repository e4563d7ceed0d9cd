#include "cli/plan/RenderArgs.h"

#include <algorithm>
#include <charconv>

#include "cli/common/Text.h"
#include "cli/common/ToolError.h"
#include "cli/image/ImageCodec.h"

namespace tessaroon::cli {

const char* const kRenderUsage =
    "usage: tessaroon render SOURCE [--vectors FILE] [--depth FILE] -o OUT\n"
    "           [--bits 8|16|32] [--set NAME=VALUE]... [--origin LAYER=X,Y]...\n"
    "           [--frames A-B] [--gpu] [--jobs N] [--threads N] [--compression NAME]\n"
    "           [--vector-channels X,Y[,Z,W]] [--depth-channel C]\n"
    "           [--skip-existing] [--contact-sheet FILE] [--extra-args TEXT] [--strict]\n"
    "           [--colorspace-in NAME] [--colorspace-out NAME] [--keep-layers]\n"
    "           [pass options below]\n"
    "\n"
    "SOURCE, FILE and OUT may be frame patterns (beauty.%04d.exr) with --frames;\n"
    "an empty FILE is none.\n"
    "--bits           world depth (default: the deepest input's; 32 when any is float)\n"
    "--set            a parameter by name or index ('tessaroon params' lists them)\n"
    "--origin         where a layer's pixels sit in layer space; LAYER is source,\n"
    "                 vectors, depth, output, or a layer parameter's name or index\n"
    "--vector-channels the two motion channels of the vector pass, by name or index\n"
    "                 (four with two --vector-direction values)\n"
    "--depth-channel  the channel of the depth pass that becomes R = G = B\n"
    "--gpu            set up a CUDA device and ask for the GPU render, as a host would\n"
    "--jobs           frames rendered at once (default: as many as pays)\n"
    "--threads        worker threads for one frame (default: the processors the\n"
    "                 tool may use, or $TESSAROON_THREADS): caps it on a shared node\n"
    "--compression    of OpenEXR output, all lossless: none, rle, zips, zip (default)\n"
    "                 or piz; the Windows tool writes every choice uncompressed\n"
    "--skip-existing  leave frames whose output file exists as they are: resumes an\n"
    "                 interrupted sequence (outputs appear complete or not at all)\n"
    "--contact-sheet  also write source, vectors, adjusted depth and result of the\n"
    "                 first frame side by side into FILE (PNG), to check conventions\n"
    "--colorspace-in  what the source's pixels are (default: float files scene-\n"
    "                 linear, 8 and 16-bit files data, passed through as they are)\n"
    "--colorspace-out what outputs are written as (default: PNG, JPEG and 8-bit TIFF\n"
    "                 get the sRGB display encoding of a scene-linear source,\n"
    "                 OpenEXR stays scene-linear). NAME: linear or sRGB, or with\n"
    "                 $OCIO any colour space of that OpenColorIO config\n"
    "--keep-layers    copy the source file's other layers (a renderer's passes) into\n"
    "                 each OpenEXR output beside the result\n"
    "--strict         refuse (exit 3) what is otherwise warned of: layer values the\n"
    "                 settings cannot mean, float samples clamped in a shallower world\n"
    "--extra-args     more of these arguments in one string, split at spaces; quotes\n"
    "                 keep theirs, nothing else is special or expanded (job templates)\n";

namespace {

bool ParseInt(const std::string& text, int* value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    const auto [last, ec] = std::from_chars(text.data(), end, *value);
    return ec == std::errc() && last == end;
}

std::vector<std::string> Channels(const std::string& option, const std::string& value,
                                  size_t count) {
    std::vector<std::string> picks = Split(value, ',');
    bool empty = false;
    for (const std::string& p : picks) empty = empty || p.empty();
    if (picks.size() != count || empty) {
        const char* what = count == 1 ? "one channel" : "two channels (or four, with two directions)";
        throw ToolError(kExitUsage, option + " takes " + what + " by name or index, not '" + value + "'");
    }
    return picks;
}

std::pair<std::string, Origin> ParseOrigin(const std::string& value) {
    const size_t eq = value.rfind('=');
    const std::vector<std::string> xy =
        eq == std::string::npos ? std::vector<std::string>{} : Split(value.substr(eq + 1), ',');
    Origin o;
    if (eq == 0 || xy.size() != 2 || !ParseInt(xy[0], &o.x) || !ParseInt(xy[1], &o.y)) {
        throw ToolError(kExitUsage, "--origin takes LAYER=X,Y with whole numbers, not '" + value + "'");
    }
    return {value.substr(0, eq), o};
}

}  // namespace

RenderArgs ParseRenderArgs(const std::vector<std::string>& args) {
    RenderArgs r;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string option = args[i];
        std::optional<std::string> inlineValue;
        if (option.rfind("--", 0) == 0 && option.find('=') != std::string::npos) {
            inlineValue = option.substr(option.find('=') + 1);
            option = option.substr(0, option.find('='));
        }
        auto value = [&]() -> std::string {
            if (inlineValue) return *inlineValue;
            if (i + 1 >= args.size()) throw ToolError(kExitUsage, option + " needs a value");
            return args[++i];
        };
        if (option == "-h" || option == "--help") {
            r.help = true;
            return r;
        }
        if (option == "--vectors") {
            r.vectors = value();
        } else if (option == "--depth") {
            r.depth = value();
        } else if (option == "-o" || option == "--output") {
            r.output = value();
        } else if (option == "--bits") {
            const std::string v = value();
            if (v != "8" && v != "16" && v != "32") {
                throw ToolError(kExitUsage, "--bits takes 8, 16 or 32, not '" + v + "'");
            }
            r.bits = std::stoi(v);
        } else if (option == "--set") {
            r.settings.push_back(value());
        } else if (option == "--origin") {
            r.origins.push_back(ParseOrigin(value()));
        } else if (option == "--frames") {
            r.frames = ParseFrameSelection(value());
        } else if (option == "--gpu") {
            if (inlineValue) throw ToolError(kExitUsage, "--gpu takes no value");
            r.gpu = true;
        } else if (option == "--jobs") {
            const std::string v = value();
            if (!ParseInt(v, &r.jobs) || r.jobs < 1) {
                throw ToolError(kExitUsage, "--jobs takes a whole number from 1, not '" + v + "'");
            }
        } else if (option == "--threads") {
            const std::string v = value();
            if (!ParseInt(v, &r.threads) || r.threads < 1) {
                throw ToolError(kExitUsage, "--threads takes a whole number from 1, not '" + v + "'");
            }
        } else if (option == "--colorspace-in") {
            r.colourIn = value();
        } else if (option == "--colorspace-out") {
            r.colourOut = value();
        } else if (option == "--keep-layers") {
            if (inlineValue) throw ToolError(kExitUsage, "--keep-layers takes no value");
            r.keepLayers = true;
        } else if (option == "--strict") {
            if (inlineValue) throw ToolError(kExitUsage, "--strict takes no value");
            r.strict = true;
        } else if (option == "--compression") {
            r.compression = Lower(value());
            if (std::find(std::begin(kExrCompressions), std::end(kExrCompressions), r.compression) ==
                std::end(kExrCompressions)) {
                throw ToolError(kExitUsage, "--compression takes none, rle, zips, zip or piz (all "
                                            "lossless), not '" + r.compression + "'");
            }
        } else if (option == "--vector-channels") {
            const std::string v = value();
            r.vectorChannels = Channels(option, v, Split(v, ',').size() == 4 ? 4 : 2);
        } else if (option == "--depth-channel") {
            r.depthChannels = Channels(option, value(), 1);
        } else if (option == "--skip-existing") {
            if (inlineValue) throw ToolError(kExitUsage, "--skip-existing takes no value");
            r.skipExisting = true;
        } else if (option == "--contact-sheet") {
            r.contactSheet = value();
        } else if (ParsePassOption(option, value, r.passes)) {
            // a renderer pass option, kept in r.passes
        } else if (option.size() > 1 && option[0] == '-') {
            throw ToolError(kExitUsage, "render has no option " + option);
        } else if (r.source.empty()) {
            r.source = option;
        } else {
            throw ToolError(kExitUsage, "render takes one SOURCE; '" + option + "' is a second");
        }
    }
    if (r.source.empty()) throw ToolError(kExitUsage, "render needs a SOURCE image");
    if (r.output.empty()) throw ToolError(kExitUsage, "render needs an output: -o OUT");
    return r;
}

}  // namespace tessaroon::cli
