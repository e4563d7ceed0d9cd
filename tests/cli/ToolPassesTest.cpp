// End to end: renderer passes as they come. A Blender multi-layer frame with
// one flag against the same passes converted by hand, the preset against its
// explicit options, layers of multi-part files, and the contact sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "LayeredFiles.h"
#include "TempDir.h"
#include "TestImages.h"
#include "ToolProcess.h"
#include "cli/demo/ContactSheet.h"
#include "cli/image/ColourSpaces.h"
#include "cli/image/DepthConvert.h"
#include "cli/image/ImageLayers.h"
#include "cli/image/VectorConvert.h"

namespace tessaroon::testing {
namespace {

const std::string kCrossing = std::string(TESSAROON_TEST_DATA) + "/crossing/";
const std::string kBlender = kCrossing + "blender_multilayer.exr";

cli::PixelImage Read(const std::string& path) { return cli::MakeImageCodec()->Read(path); }

// The largest difference between two float images of one size; infinite
// when their geometry differs.
float MaxDifference(const cli::PixelImage& a, const cli::PixelImage& b) {
    if (a.header.width != b.header.width || a.header.height != b.header.height || a.f32.size() != b.f32.size()) {
        return INFINITY;
    }
    float most = 0.0f;
    for (size_t i = 0; i < a.f32.size(); ++i) most = std::max(most, std::fabs(a.f32[i] - b.f32[i]));
    return most;
}

// What the preset sets besides converting: raw vectors at full length, and
// the model a real shutter gives.
const std::vector<std::string> kByHand{"--set", "Vector Channel Mapping=Raw Vectors (Float)", "--set",
                                       "Blur Multiplier=1", "--set", "Blur Model=Shutter"};

std::vector<std::string> Args(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The sample's Blender passes and the effect's files made from them agree:
// vectors within 0.00023 px (the samples' own measure), depth exactly.
TEST(BlenderPasses, ConvertToTheSampleFilesOfTheEffectsConventions) {
    auto codec = cli::MakeImageCodec();
    const cli::PixelImage vector = cli::ReadLayer(*codec, kBlender, "ViewLayer.Vector");
    const cli::PixelImage depth = cli::ReadLayer(*codec, kBlender, "ViewLayer.Depth");
    ASSERT_EQ(vector.header.channelNames, (std::vector<std::string>{"X", "Y", "Z", "W"}));
    const cli::VectorConvention blender{cli::VectorEncoding::Raw, 0.0f, false,
                                        {cli::VectorDirection::ToPrevious, cli::VectorDirection::FromNext}, 0.5f};
    const cli::PixelImage converted = cli::ConvertVectors(vector, {0, 1, 2, 3}, blender);
    const cli::PixelImage expected = Read(kCrossing + "vectors.exr");
    EXPECT_LE(MaxDifference(converted, expected), 0.00023f);
    const cli::DepthConvention distance{cli::DepthKind::Distance, 1e10f};
    const auto range = cli::SurfaceRange(depth, 0, distance);
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(MaxDifference(cli::ConvertDepth(depth, 0, distance, *range), Read(kCrossing + "depth.exr")), 0.0f);
}

class ToolPasses : public ::testing::Test {
protected:
    TempDir dir;
};

// The whole frame: the module's output from the Blender file with one flag
// against the effect's own files rendered by hand, with the smear on both
// sides (this is about the conversions, and the smear's output moves least
// with the vectors). The vectors differ by up to 0.00023 px, so the pixels
// may differ a little: every channel within 1e-5 (measured: 2.1e-6). The
// depth view, which the vectors do not touch, bit for bit.
TEST_F(ToolPasses, ABlenderFileRendersWithOneFlagAsItsPassesConvertedByHand) {
    const std::vector<std::string> byHand = Args({"render", kCrossing + "beauty.exr", "--vectors",
                                                  kCrossing + "vectors.exr", "--depth", kCrossing + "depth.exr"},
                                                 kByHand);
    for (const char* view : {"Final Render", "Adjusted Depth"}) {
        SCOPED_TRACE(view);
        const std::vector<std::string> mode{"--set", std::string("28=") + view, "--set", "Blur Model=Smear"};
        const ToolRun blender = RunTool(Args({"render", kBlender, "--from", "blender", "-o", dir / "b.exr"}, mode));
        ASSERT_EQ(blender.exitCode, 0) << blender.err;
        EXPECT_NE(blender.err.find("depth: distance, nearest 5.23400068 becomes 1, farthest 20 becomes 0.05"),
                  std::string::npos) << blender.err;
        const ToolRun reference = RunTool(Args(Args(byHand, mode), {"-o", dir / "r.exr"}));
        ASSERT_EQ(reference.exitCode, 0) << reference.err;
        const float tolerance = std::string(view) == "Final Render" ? 1e-5f : 0.0f;
        EXPECT_LE(MaxDifference(Read(dir / "b.exr"), Read(dir / "r.exr")), tolerance);
    }
}

// A range given that most likely is not what was meant is rendered, with a
// warning: one reaching behind the camera, one the frame fills a sliver of.
TEST_F(ToolPasses, ADepthRangeThatMostLikelyIsNotMeantIsWarnedOf) {
    const ToolRun run = RunTool({"render", kBlender, "--from", "blender", "--depth-range", "-5,1000000", "-o",
                                 dir / "o.exr"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("tessaroon: warning: --depth-range -5,1000000 reaches below 0, behind the camera"),
              std::string::npos) << run.err;
    EXPECT_NE(run.err.find("(5.23400068 to 20) fill less than 0.01 % of --depth-range -5,1000000"),
              std::string::npos) << run.err;
}

TEST_F(ToolPasses, ThePresetIsItsExplicitOptions) {
    const ToolRun preset = RunTool({"render", kBlender, "--from", "blender", "-o", dir / "preset.exr"});
    ASSERT_EQ(preset.exitCode, 0) << preset.err;
    // A renderer's passes promise a real shutter: the preset renders the
    // model that gives one, and says so, unless the model is given.
    EXPECT_NE(preset.err.find("with \"Blur Model=Shutter\", the blur a real shutter gives (--set changes it)"),
              std::string::npos) << preset.err;
    const ToolRun smear = RunTool({"render", kBlender, "--from", "blender", "--set", "Blur Model=Smear", "-o",
                                   dir / "smear.exr"});
    ASSERT_EQ(smear.exitCode, 0) << smear.err;
    EXPECT_EQ(smear.err.find("Blur Model=Shutter"), std::string::npos) << smear.err;
    EXPECT_GT(MaxDifference(Read(dir / "preset.exr"), Read(dir / "smear.exr")), 0.1f);
    const ToolRun explicitly = RunTool(Args(
        {"render", kBlender + ":ViewLayer.Combined", "--vectors", kBlender + ":ViewLayer.Vector", "--vector-channels",
         "X,Y,Z,W", "--vector-encoding", "raw", "--vector-y", "up", "--vector-direction", "to-previous,from-next",
         "--shutter", "0.5", "--depth", kBlender + ":ViewLayer.Depth", "--depth-channel", "Z", "--depth-kind",
         "distance", "--depth-background", "1e10", "-o", dir / "explicit.exr"},
        kByHand));
    ASSERT_EQ(explicitly.exitCode, 0) << explicitly.err;
    EXPECT_EQ(MaxDifference(Read(dir / "preset.exr"), Read(dir / "explicit.exr")), 0.0f);
    // A convention mistaken shows. The blur is centred on the frame, so
    // reversed vectors blur alike and show in the vector view only; +y the
    // wrong way blurs along the mirrored direction.
    struct Wrong {
        std::vector<std::string> options;
        const char* mode;
    } const wrong[] = {{{"--vector-direction", "to-next,from-previous"}, "Output Mode=Raw Vectors"},
                       {{"--vector-y", "down"}, "28=Final Render"}};
    for (const Wrong& w : wrong) {
        SCOPED_TRACE(w.options[0]);
        const std::vector<std::string> mode{"--set", w.mode};
        ASSERT_EQ(RunTool(Args({"render", kBlender, "--from", "blender", "-o", dir / "right.exr"}, mode)).exitCode, 0);
        ASSERT_EQ(RunTool(Args(Args({"render", kBlender, "--from", "blender", "-o", dir / "wrong.exr"}, mode),
                               w.options)).exitCode, 0);
        EXPECT_GT(MaxDifference(Read(dir / "right.exr"), Read(dir / "wrong.exr")), 0.1f);
    }
}

TEST_F(ToolPasses, AMissingLayerIsAnInputErrorNamingTheLayersThere) {
    const ToolRun run = RunTool({"render", kBlender + ":ViewLayer.Vectors", "-o", dir / "o.exr"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.err.find("blender_multilayer.exr has no layer or part named 'ViewLayer.Vectors'; its layers: "
                           "ViewLayer.Combined (R, G, B, A), ViewLayer.Depth (Z), ViewLayer.Vector (X, Y, Z, W)"),
              std::string::npos) << run.err;
    EXPECT_EQ(dir.List(), std::vector<std::string>{});
    const ToolRun layers = RunTool({"layers", kBlender});
    ASSERT_EQ(layers.exitCode, 0) << layers.err;
    for (const char* line : {"ViewLayer.Combined           R G B A", "ViewLayer.Depth              Z",
                             "ViewLayer.Vector             X Y Z W"}) {
        EXPECT_NE(layers.out.find(line), std::string::npos) << layers.out;
    }
}

// Names come from the file: a channel name holding terminal escapes or a
// line break is printed escaped, never obeyed by the terminal.
TEST_F(ToolPasses, LayersPrintsTheFilesNamesEscaped) {
    WriteClaimingExr(dir / "names.exr", 1, 1, {"\x1b]0;owned\x07.R", "line\nbreak", "back\\slash"});
    const ToolRun run = RunTool({"layers", dir / "names.exr"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find('\x07'), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\\x1b]0;owned\\x07"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("line\\x0abreak"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("back\\\\slash"), std::string::npos) << run.out;
}

// A multi-part file as compositors write them, each pass a part: read by
// part name or by channel prefix, it renders as the same passes in files of
// their own.
TEST_F(ToolPasses, PartsOfAMultiPartFileRenderAsFilesOfTheirOwn) {
    const int w = 24, h = 16;
    auto colour = [](size_t p, size_t c) { return float((p * 7 + c * 3) % 11) / 10.0f; };
    auto motion = [](size_t p, size_t c) { return c == 0 ? float(p % 5) - 2.0f : float(p % 3) * 1.5f; };
    auto depth = [](size_t p, size_t) { return float(p % 13) / 12.0f; };
    WriteExrParts(dir / "multi.exr", {{"rgba", FloatImage(w, h, {"R", "G", "B", "A"}, colour)},
                                      {"motion", FloatImage(w, h, {"motion.u", "motion.v"}, motion)},
                                      {"depth", FloatImage(w, h, {"depth.Z"}, depth)}});
    auto codec = cli::MakeImageCodec();
    const cli::PixelImage src = FloatImage(w, h, {"R", "G", "B", "A"}, colour);
    const cli::PixelImage vec = FloatImage(w, h, {"R", "G"}, motion);
    const cli::PixelImage dep = FloatImage(w, h, {"Y"}, depth);
    codec->Write(src, dir / "s.exr", dir / "s.exr");
    codec->Write(vec, dir / "v.exr", dir / "v.exr");
    codec->Write(dep, dir / "d.exr", dir / "d.exr");
    const std::vector<std::string> settings{"--set", "Vector Channel Mapping=Raw Vectors (Float)"};
    const ToolRun parts = RunTool(Args({"render", dir / "multi.exr:rgba", "--vectors", dir / "multi.exr:motion",
                                        "--vector-channels", "u,v", "--depth", dir / "multi.exr:depth", "-o",
                                        dir / "parts.exr"},
                                       settings));
    ASSERT_EQ(parts.exitCode, 0) << parts.err;
    const ToolRun files = RunTool(Args({"render", dir / "s.exr", "--vectors", dir / "v.exr", "--depth",
                                        dir / "d.exr", "-o", dir / "files.exr"},
                                       settings));
    ASSERT_EQ(files.exitCode, 0) << files.err;
    EXPECT_EQ(MaxDifference(Read(dir / "parts.exr"), Read(dir / "files.exr")), 0.0f);
}

// Scene-linear renders are written to display formats with the sRGB
// encoding a viewer expects, to OpenEXR as they are; 8-bit sources are data
// and pass through; --colorspace-out names the space outright.
TEST_F(ToolPasses, DisplayFormatsGetTheDisplayEncodingOfLinearRenders) {
    const int w = 8, h = 4;
    auto colour = [](size_t p, size_t c) { return c == 3 ? 1.0f : float(p * 3 + c) / 100.0f; };
    cli::MakeImageCodec()->Write(FloatImage(w, h, {"R", "G", "B", "A"}, colour), dir / "s.exr", dir / "s.exr");
    cli::MakeImageCodec()->Write(FloatImage(w, h, {"R", "G"}, [](size_t, size_t) { return 0.0f; }), dir / "v.exr",
                                 dir / "v.exr");
    const std::vector<std::string> still{"--vectors", dir / "v.exr", "--set", "Vector Channel Mapping=Raw Vectors (Float)"};
    ASSERT_EQ(RunTool(Args({"render", dir / "s.exr", "-o", dir / "shown.png"}, still)).exitCode, 0);
    ASSERT_EQ(RunTool(Args({"render", dir / "s.exr", "-o", dir / "data.png", "--colorspace-out", "linear"}, still)).exitCode, 0);
    ASSERT_EQ(RunTool(Args({"render", dir / "s.exr", "-o", dir / "same.exr"}, still)).exitCode, 0);
    ASSERT_EQ(RunTool(Args({"render", dir / "data.png", "-o", dir / "again.png"}, still)).exitCode, 0);
    cli::PixelImage encoded = FloatImage(w, h, {"R", "G", "B", "A"}, colour);
    ASSERT_TRUE(cli::ConvertBuiltinSpaces(encoded, cli::kLinearSpace, cli::kSrgbSpace));
    const cli::PixelImage shown = Read(dir / "shown.png"), data = Read(dir / "data.png");
    for (size_t i = 0; i < size_t(w * h * 4); ++i) {
        const float linear = colour(i / 4, i % 4);
        ASSERT_EQ(int(shown.u8[i]), int(std::lround(std::clamp(encoded.f32[i], 0.0f, 1.0f) * 255.0f))) << i;
        ASSERT_EQ(int(data.u8[i]), int(std::lround(linear * 255.0f))) << i;
    }
    EXPECT_EQ(MaxDifference(Read(dir / "same.exr"), Read(dir / "s.exr")), 0.0f);
    EXPECT_EQ(Read(dir / "again.png").u8, data.u8) << "an 8-bit source is data";
}

// Frames remember how they were made, carry the source's own attributes, and
// with --keep-layers the source file's other layers: multi-layer in,
// multi-layer out.
TEST_F(ToolPasses, OutputsKeepTheSourcesAttributesAndWithKeepLayersItsPasses) {
    cli::PixelImage frame = Read(kBlender);
    frame.header.text.emplace_back("renderer/camera", "Camera.002");
    cli::MakeImageCodec()->Write(frame, dir / "shot.exr", dir / "shot.exr");
    const ToolRun run = RunTool({"render", dir / "shot.exr", "--from", "blender", "--keep-layers", "-o",
                                 dir / "o.exr"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const cli::ImageHeader h = cli::MakeImageCodec()->ReadHeader(dir / "o.exr");
    ASSERT_NE(h.Text("renderer/camera"), nullptr);
    EXPECT_EQ(*h.Text("renderer/camera"), "Camera.002");
    EXPECT_EQ(*h.Text("tessaroon/model"), "Shutter");
    EXPECT_EQ(*h.Text("tessaroon/version"), "1.0.0");
    // The passes as the source holds them, beside the blurred Combined.
    for (const char* layer : {"ViewLayer.Depth", "ViewLayer.Vector"}) {
        SCOPED_TRACE(layer);
        EXPECT_EQ(MaxDifference(cli::ReadLayer(*cli::MakeImageCodec(), dir / "o.exr", layer),
                                cli::ReadLayer(*cli::MakeImageCodec(), kBlender, layer)),
                  0.0f);
    }
    const ToolRun plain = RunTool({"render", dir / "shot.exr", "--from", "blender", "-o", dir / "p.exr"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(MaxDifference(cli::ReadLayer(*cli::MakeImageCodec(), dir / "o.exr", "ViewLayer.Combined"),
                            Read(dir / "p.exr")),
              0.0f);
    EXPECT_EQ(RunTool({"render", dir / "shot.exr", "--from", "blender", "--keep-layers", "-o", dir / "o.png"})
                  .exitCode,
              2);
}

// The sheet shows the frame it names: its result panel holds the rendered
// (scene-linear) frame as an sRGB display shows it, in 8 bits.
TEST_F(ToolPasses, TheContactSheetShowsTheFirstFrameOfTheSequence) {
    for (int frame = 4; frame <= 5; ++frame) {
        cli::MakeImageCodec()->Write(BlenderFrame(20, 12, uint32_t(frame), 3.0f), dir / ("f." + std::to_string(frame) + ".exr"),
                                     dir / "f.exr");
    }
    const ToolRun run = RunTool({"render", dir / "f.%d.exr", "--from", "blender", "--frames", "4-5", "-o",
                                 dir / "o.%d.exr", "--contact-sheet", dir / "sheet.png"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("contact sheet of frame 4 written to " + dir / "sheet.png"), std::string::npos) << run.err;
    const cli::PixelImage sheet = Read(dir / "sheet.png");
    ASSERT_EQ(sheet.header.width, 8 + 4 * (20 + 8));
    ASSERT_EQ(sheet.header.height, 8 + 26 + 12 + 8 + cli::SheetLegendHeight(3));  // vectors, depth, model
    cli::PixelImage out = Read(dir / "o.4.exr");
    ASSERT_TRUE(cli::ConvertBuiltinSpaces(out, cli::kLinearSpace, cli::kSrgbSpace));
    const int left = 8 + 3 * (20 + 8), top = 8 + 26, channels = sheet.header.channels();
    int differing = 0;
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 20; ++x) {
            for (int c = 0; c < 3; ++c) {
                const float v = std::clamp(out.f32[size_t((y * 20 + x) * 4 + c)], 0.0f, 1.0f);
                const int shown = sheet.u8[size_t(((top + y) * sheet.header.width + left + x) * channels + c)];
                differing += shown != int(std::round(v * 255.0f));
            }
        }
    }
    EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace tessaroon::testing
