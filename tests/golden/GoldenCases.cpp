#include "golden/GoldenCases.h"

#include <cstdint>
#include <filesystem>

#include "cli/image/ImageCodec.h"

namespace tessaroon::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Set(std::initializer_list<std::string> pairs) {
    std::vector<std::string> out;
    for (const std::string& p : pairs) {
        out.push_back("--set");
        out.push_back(p);
    }
    return out;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<std::string> kRaw = Set({"Vector Channel Mapping=Raw Vectors (Float)",
                                           "Blur Multiplier=1"});
const std::vector<std::string> kFull = Set({"Smear Strength (%)=100"});
const std::vector<std::string> kShutter = Set({"Blur Model=Shutter"});

// A value in [0, 1) from a position, the same on every platform and library.
float Unit(uint32_t seed, uint64_t i) {
    uint64_t z = (uint64_t(seed) << 40) + i + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return float(z >> 40) * (1.0f / 16777216.0f);
}

enum class Layer { Source, Vectors, Depth };

void WriteLayer(const std::string& path, Layer layer, int width, int height, int bits,
                uint32_t seed) {
    cli::PixelImage image;
    image.header.width = width;
    image.header.height = height;
    image.header.channelNames = {"R", "G", "B", "A"};
    image.header.alphaChannel = 3;
    image.header.kind = bits == 8    ? cli::SampleKind::UInt8
                        : bits == 16 ? cli::SampleKind::UInt16
                                     : cli::SampleKind::Float;
    image.allocate();
    for (size_t i = 0; i < image.sampleCount(); ++i) {
        const size_t channel = i % 4, pixel = i / 4;
        float v = Unit(seed, i);
        switch (layer) {
            case Layer::Source:
                // Some pixels transparent; float alpha past 1 on a few.
                if (channel == 3) v = pixel % 7 == 0 ? 0.0f : (bits == 32 ? v * 1.2f : v);
                break;
            case Layer::Vectors:
                // A quarter at rest; float files hold raw pixels of up to 9.
                if (channel < 2 && Unit(seed + 1, pixel) < 0.25f) v = bits == 32 ? 0.0f : 0.5f;
                else if (channel < 2 && bits == 32) v = (v - 0.5f) * 18.0f;
                if (channel == 3) v = 1.0f;
                break;
            case Layer::Depth:
                if (channel == 3) v = 1.0f;
                break;
        }
        if (bits == 8) image.u8[i] = uint8_t(v * 255.0f + 0.5f);
        else if (bits == 16) image.u16[i] = uint16_t(v * 65535.0f + 0.5f);
        else image.f32[i] = v;
    }
    cli::MakeImageCodec()->Write(image, path, path);
}

std::string Prefix(const GoldenCase& c) {
    if (c.inputs == GoldenInputs::Crossing) return "crossing_";
    std::string prefix(c.inputs == GoldenInputs::Placed ? "p" : "s");
    prefix += std::to_string(c.bits);
    prefix += '_';
    return prefix;
}

}  // namespace

const std::vector<GoldenCase>& GoldenToolCases() {
    using G = GoldenInputs;
    static const std::vector<GoldenCase> cases = {
        {"crossing_raw_defaults", G::Crossing, 32, true, true, "exr", kRaw},
        {"crossing_linear", G::Crossing, 32, true, true, "exr",
         Join(Join(kRaw, kFull), Set({"Falloff Curve=Linear"}))},
        {"crossing_quadratic", G::Crossing, 32, true, true, "exr",
         Join(Join(kRaw, kFull), Set({"Falloff Curve=Quadratic"}))},
        {"crossing_cubic", G::Crossing, 32, true, true, "exr",
         Join(Join(kRaw, kFull), Set({"Falloff Curve=Cubic"}))},
        {"crossing_exponential", G::Crossing, 32, true, true, "exr",
         Join(Join(kRaw, kFull), Set({"Falloff Curve=Exponential"}))},
        {"crossing_no_depth", G::Crossing, 32, true, false, "exr", Join(kRaw, kFull)},
        {"crossing_coarse_ordering", G::Crossing, 32, true, true, "exr",
         Join(Join(kRaw, kFull), Set({"Depth Ordering Precision=256",
                                      "Depth Perception (Tolerance %)=0"}))},
        {"crossing_view_vectors", G::Crossing, 32, true, true, "exr",
         Join(kRaw, Set({"Output Mode=Raw Vectors"}))},
        {"crossing_view_depth", G::Crossing, 32, true, true, "exr",
         Set({"Output Mode=Adjusted Depth"})},
        {"crossing_8bit", G::Crossing, 32, true, true, "png",
         Join(Join(kRaw, kFull), {"--bits", "8"})},
        {"crossing_16bit", G::Crossing, 32, true, true, "png",
         Join(Join(kRaw, kFull), {"--bits", "16"})},
        {"synthetic8_normalised", G::Synthetic, 8, true, true, "png",
         Join(kFull, Set({"Vector Max Displacement=12"}))},
        {"synthetic16_normalised_cubic", G::Synthetic, 16, true, true, "png",
         Join(kFull, Set({"Vector Max Displacement=12", "Falloff Curve=Cubic"}))},
        {"synthetic32_raw_quadratic", G::Synthetic, 32, true, true, "exr",
         Join(kRaw, Set({"Falloff Curve=Quadratic", "Smear Strength (%)=80"}))},
        {"synthetic32_depth_red_inverted", G::Synthetic, 32, true, true, "exr",
         Join(Join(kRaw, kFull), Set({"Depth Channel=Red", "Invert Depth=on",
                                      "Depth Black Point=0.2", "Depth White Point=0.8"}))},
        {"synthetic8_no_vectors", G::Synthetic, 8, false, true, "png", {}},
        {"synthetic16_view_vectors", G::Synthetic, 16, true, true, "png",
         Set({"Output Mode=Raw Vectors"})},
        {"synthetic8_view_depth", G::Synthetic, 8, true, true, "png",
         Set({"Output Mode=Adjusted Depth", "Depth Channel=Green"})},
        {"placed8", G::Placed, 8, true, true, "png",
         Join(kFull, {"--origin", "source=1,2", "--origin", "vectors=-3,-2", "--origin",
                      "depth=4,1", "--set", "Vector Max Displacement=9"})},
        {"placed32_output_origin", G::Placed, 32, true, true, "exr",
         Join(kRaw, {"--origin", "source=1,2", "--origin", "vectors=-3,-2", "--origin",
                     "depth=4,1", "--origin", "output=5,-3"})},
        {"crossing_shutter", G::Crossing, 32, true, true, "exr", Join(kRaw, kShutter)},
        {"crossing_shutter_no_depth", G::Crossing, 32, true, false, "exr", Join(kRaw, kShutter)},
        {"crossing_shutter_8bit", G::Crossing, 32, true, true, "png",
         Join(Join(kRaw, kShutter), {"--bits", "8"})},
        {"synthetic16_shutter", G::Synthetic, 16, true, true, "png",
         Join(kShutter, Set({"Vector Max Displacement=12"}))},
        {"placed32_shutter", G::Placed, 32, true, true, "exr",
         Join(Join(kRaw, kShutter), {"--origin", "source=1,2", "--origin", "vectors=-3,-2",
                                     "--origin", "depth=4,1"})},
    };
    return cases;
}

std::vector<std::string> GoldenRenderArgs(const GoldenCase& c, const std::string& dir) {
    const std::string prefix = Prefix(c);
    const std::string ext = c.inputs == GoldenInputs::Crossing || c.bits == 32 ? ".exr" : ".png";
    const std::string source = prefix + "source" + ext, vectors = prefix + "vectors" + ext,
                      depth = prefix + "depth" + ext;
    if (!fs::exists(fs::path(dir) / source)) {
        if (c.inputs == GoldenInputs::Crossing) {
            const fs::path data = fs::path(TESSAROON_TEST_DATA) / "crossing";
            fs::copy_file(data / "beauty.exr", fs::path(dir) / source);
            fs::copy_file(data / "vectors.exr", fs::path(dir) / vectors);
            fs::copy_file(data / "depth.exr", fs::path(dir) / depth);
        } else {
            const bool placed = c.inputs == GoldenInputs::Placed;
            const uint32_t seed = uint32_t(c.bits) * 3 + (placed ? 100 : 0);
            WriteLayer(dir + "/" + source, Layer::Source, 61, 43, c.bits, seed);
            WriteLayer(dir + "/" + vectors, Layer::Vectors, placed ? 67 : 61, placed ? 47 : 43,
                       c.bits, seed + 1);
            WriteLayer(dir + "/" + depth, Layer::Depth, placed ? 55 : 61, placed ? 40 : 43,
                       c.bits, seed + 2);
        }
    }
    // The module's own pixels, in every file format: no display encoding.
    std::vector<std::string> args{source, "--colorspace-out", "linear"};
    if (c.vectors) args.insert(args.end(), {"--vectors", vectors});
    if (c.depth) args.insert(args.end(), {"--depth", depth});
    return Join(args, c.options);
}

}  // namespace tessaroon::testing
