#include "cli/plan/PassArgs.h"

#include <charconv>
#include <cmath>

#include "cli/common/Text.h"
#include "cli/common/ToolError.h"

namespace tessaroon::cli {

const char* const kPassUsage =
    "\n"
    "Layers: SOURCE, --vectors and --depth may name one layer of a multi-layer or\n"
    "multi-part OpenEXR file as FILE.exr:LAYER, LAYER being a channel-name prefix\n"
    "or a part's name (shot.%04d.exr:ViewLayer.Vector); 'tessaroon layers FILE'\n"
    "lists them.\n"
    "\n"
    "Renderer passes, converted by the tool before the module sees them:\n"
    "--from blender       Blender Cycles or EEVEE passes. From one multi-layer file a\n"
    "                     frame, SOURCE alone is enough: the source, vectors and depth\n"
    "                     come from its Combined, Vector and Depth layers\n"
    "--shutter F          the shutter in frames, centred on the frame; the same as\n"
    "                     --vector-scale F (default 0.5 with --from)\n"
    "--vector-encoding E  raw: pixels (the default); centred: 0.5 + v / (2 max), with\n"
    "                     --vector-max; normalised: x in image widths, y in heights\n"
    "--vector-max PIXELS  centred vectors: 1 is this many pixels, 0 as many backwards\n"
    "--vector-y up|down   which way +y points (default up)\n"
    "--vector-direction D where a vector points: to-next (next frame's position minus\n"
    "                     this one's; the default) or from-previous (this minus the\n"
    "                     previous) keep their sign, to-previous and from-next are\n"
    "                     reversed. Two, comma separated, for four --vector-channels:\n"
    "                     two vectors, averaged\n"
    "--vector-scale S     times the motion: the shutter in frames for vectors per\n"
    "                     frame (default 1)\n"
    "--depth-kind K       normalised: 1 nearest, 0 farthest, as the effect takes it;\n"
    "                     distance: from the camera; inverse: 1 / distance. Distances\n"
    "                     become 1 at the nearest surface, falling linearly to 0.05 at\n"
    "                     the farthest, and 0 where nothing was hit\n"
    "--depth-range N,F    the nearest and farthest distance (default: those of the\n"
    "                     first frame of the depth sequence on disk, held for every\n"
    "                     frame, so depth order does not flicker)\n"
    "--depth-background Z distances at or beyond Z mean nothing was hit (--from\n"
    "                     blender: 1e10); distances that are not finite always do\n"
    "Vectors converted by any of these reach the module as raw pixels over the\n"
    "shutter, with \"Vector Channel Mapping=Raw Vectors (Float)\" and \"Blur\n"
    "Multiplier=1\" unless --set gives them; a renderer preset (--from) also\n"
    "sets \"Blur Model=Shutter\", the blur a real shutter gives, unless --set\n"
    "gives the model (the module's own default is the Smear).\n";

namespace {

float Number(const std::string& option, const std::string& text, const char* what) {
    float v = 0.0f;
    const char* end = text.data() + text.size();
    const auto [last, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || last != end || !std::isfinite(v)) {
        throw ToolError(kExitUsage, option + " takes " + what + ", not '" + text + "'");
    }
    return v;
}

float Positive(const std::string& option, const std::string& text) {
    const float v = Number(option, text, "a number above 0");
    if (!(v > 0.0f)) throw ToolError(kExitUsage, option + " takes a number above 0, not '" + text + "'");
    return v;
}

template <typename T>
T Choice(const std::string& option, const std::string& text,
         std::initializer_list<std::pair<const char*, T>> choices, const char* list) {
    for (const auto& [name, value] : choices) {
        if (Lower(text) == name) return value;
    }
    throw ToolError(kExitUsage, option + " takes " + list + ", not '" + text + "'");
}

std::vector<VectorDirection> Directions(const std::string& option, const std::string& text) {
    std::vector<VectorDirection> out;
    for (const std::string& d : Split(text, ',')) {
        out.push_back(Choice<VectorDirection>(option, d,
                                              {{"to-next", VectorDirection::ToNext},
                                               {"from-previous", VectorDirection::FromPrevious},
                                               {"to-previous", VectorDirection::ToPrevious},
                                               {"from-next", VectorDirection::FromNext}},
                                              "to-next, from-previous, to-previous or from-next"));
    }
    if (out.size() > 2) {
        throw ToolError(kExitUsage, option + " takes one direction, or two for four channels, not '" +
                                        text + "'");
    }
    return out;
}

DepthRange Range(const std::string& option, const std::string& text) {
    const std::vector<std::string> ends = Split(text, ',');
    const char* what = "NEAR,FAR: two distances, the nearer first";
    if (ends.size() != 2) throw ToolError(kExitUsage, option + " takes " + what + ", not '" + text + "'");
    const DepthRange r{Number(option, ends[0], what), Number(option, ends[1], what)};
    if (!(r.nearest < r.farthest)) {
        throw ToolError(kExitUsage, option + " takes " + what + ", not '" + text + "'");
    }
    return r;
}

}  // namespace

bool ParsePassOption(const std::string& option, const std::function<std::string()>& value,
                     PassArgs& a) {
    if (option == "--from") {
        a.preset = Choice<PassPreset>(option, value(), {{"blender", PassPreset::Blender}}, "blender");
    } else if (option == "--shutter") {
        a.shutter = Positive(option, value());
    } else if (option == "--vector-encoding") {
        a.encoding = Choice<VectorEncoding>(option, value(),
                                            {{"raw", VectorEncoding::Raw},
                                             {"centred", VectorEncoding::Centred},
                                             {"centered", VectorEncoding::Centred},
                                             {"normalised", VectorEncoding::Normalised},
                                             {"normalized", VectorEncoding::Normalised}},
                                            "raw, centred or normalised");
    } else if (option == "--vector-max") {
        a.vectorMax = Positive(option, value());
    } else if (option == "--vector-y") {
        a.yDown = Choice<bool>(option, value(), {{"up", false}, {"down", true}}, "up or down");
    } else if (option == "--vector-direction") {
        a.directions = Directions(option, value());
    } else if (option == "--vector-scale") {
        a.vectorScale = Positive(option, value());
    } else if (option == "--depth-kind") {
        a.depthKind = Choice<DepthKind>(option, value(),
                                        {{"normalised", DepthKind::Normalised},
                                         {"normalized", DepthKind::Normalised},
                                         {"distance", DepthKind::Distance},
                                         {"inverse", DepthKind::InverseDistance}},
                                        "normalised, distance or inverse");
    } else if (option == "--depth-range") {
        a.depthRange = Range(option, value());
    } else if (option == "--depth-background") {
        a.depthBackground = Positive(option, value());
    } else {
        return false;
    }
    return true;
}

}  // namespace tessaroon::cli
