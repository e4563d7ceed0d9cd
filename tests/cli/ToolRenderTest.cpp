// End to end: `tessaroon render` on small generated files in 8, 16 and
// float, against the pixels the module gives through the host directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "DirectRender.h"
#include "TempDir.h"
#include "TestImages.h"
#include "ToolProcess.h"
#include "cli/image/ImageCodec.h"

namespace tessaroon::testing {
namespace {

// A parameter as the tool is given it and as the oracle sets it.
struct Setting {
    const char* arg;
    DirectSetting direct;
};

struct SettingsCase {
    const char* what;
    std::vector<Setting> settings;
};

const SettingsCase kSettings[] = {
    {"defaults", {}},
    {"raw vectors view", {{"Output Mode=Raw Vectors", {28, 2, false}}}},
    {"adjusted depth view",
     {{"Output Mode=Adjusted Depth", {28, 3, false}},
      {"Invert Depth=on", {16, 1, false}},
      {"Depth Black Point=0.25", {14, 0.25, true}}}},
    {"final render, other settings",
     {{"Blur Multiplier=2", {4, 2.0, true}},
      {"25=Cubic", {25, 3, false}},
      {"Vector Channel Mapping=2", {5, 2, false}},
      {"Smear Strength (%)=80", {24, 80.0, true}}}},
};

struct DepthCase {
    const char* what;
    PF_PixelFormat format;
    const char* sourceExt;
    const char* layerExt;
    const char* outExt;
};

const DepthCase kDepths[] = {
    {"8-bit", PF_PixelFormat_ARGB32, "png", "tif", "png"},
    {"16-bit", PF_PixelFormat_ARGB64, "png", "tif", "tif"},
    {"float", PF_PixelFormat_ARGB128, "exr", "tif", "exr"},
};

std::vector<std::string> Args(std::initializer_list<std::string> head, const std::vector<Setting>& settings) {
    std::vector<std::string> args(head);
    for (const Setting& s : settings) {
        args.push_back("--set");
        args.push_back(s.arg);
    }
    return args;
}

std::vector<DirectSetting> Direct(const std::vector<Setting>& settings) {
    std::vector<DirectSetting> out;
    for (const Setting& s : settings) out.push_back(s.direct);
    return out;
}

class ToolRender : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(ToolRender, MatchesTheModuleThroughTheHostInEveryDepth) {
    for (const DepthCase& d : kDepths) {
        const auto source = PatternWorld(24, 16, d.format, LayerKind::Colour, 1);
        const auto vectors = PatternWorld(24, 16, d.format, LayerKind::Vectors, 2);
        const auto depth = PatternWorld(24, 16, d.format, LayerKind::Depth, 3);
        const std::string src = dir / (std::string("src.") + d.sourceExt);
        const std::string vec = dir / (std::string("vec.") + d.layerExt);
        const std::string dep = dir / (std::string("dep.") + d.layerExt);
        WriteWorldFile(*source, src);
        WriteWorldFile(*vectors, vec);
        WriteWorldFile(*depth, dep);
        for (const SettingsCase& s : kSettings) {
            SCOPED_TRACE(std::string(d.what) + ", " + s.what);
            const std::string out = dir / (std::string("out.") + d.outExt);
            const ToolRun run = RunTool(Args({"render", src, "--vectors", vec, "--depth", dep, "-o", out}, s.settings));
            ASSERT_EQ(run.exitCode, 0) << run.err;
            DirectRender direct;
            const auto expected = direct.Render(source.get(), vectors.get(), depth.get(), Direct(s.settings));
            EXPECT_EQ(DifferenceReport(*expected, *ReadWorldFile(out, d.format)), "");
        }
    }
}

TEST_F(ToolRender, SequencesRenderEveryFrameAtItsTime) {
    const PF_PixelFormat f = PF_PixelFormat_ARGB128;
    std::vector<std::unique_ptr<host::HostWorld>> sources, vectors;
    for (int frame = 3; frame <= 5; ++frame) {
        sources.push_back(PatternWorld(20, 12, f, LayerKind::Colour, uint32_t(10 + frame)));
        vectors.push_back(PatternWorld(20, 12, f, LayerKind::Vectors, uint32_t(20 + frame)));
        WriteWorldFile(*sources.back(), dir / ("src." + std::to_string(frame) + ".exr"));
        WriteWorldFile(*vectors.back(), dir / ("mv.000" + std::to_string(frame) + ".exr"));
    }
    const auto depth = PatternWorld(20, 12, f, LayerKind::Depth, 7);
    WriteWorldFile(*depth, dir / "depth.exr");
    const ToolRun run = RunTool({"render", dir / "src.%d.exr", "--vectors", dir / "mv.%04d.exr",
                                 "--depth", dir / "depth.exr", "-o", dir / "out.%03d.exr",
                                 "--frames", "3-5", "--jobs", "2", "--set", "Blur Multiplier=1.5"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (int frame = 3; frame <= 5; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        EXPECT_NE(run.err.find("frame " + std::to_string(frame) + " written to"), std::string::npos) << run.err;
        DirectRender direct;
        const auto expected = direct.Render(sources[size_t(frame - 3)].get(), vectors[size_t(frame - 3)].get(),
                                            depth.get(), {{4, 1.5, true}}, frame);
        EXPECT_EQ(DifferenceReport(*expected, *ReadWorldFile(dir / ("out.00" + std::to_string(frame) + ".exr"), f)), "");
    }
}

TEST_F(ToolRender, LayersOfOtherSizesArriveWhereOriginPlacesThem) {
    const PF_PixelFormat f = PF_PixelFormat_ARGB32;
    const auto source = PatternWorld(24, 16, f, LayerKind::Colour, 4);
    const auto vectors = PatternWorld(10, 6, f, LayerKind::Vectors, 5);
    const auto depth = PatternWorld(30, 20, f, LayerKind::Depth, 6);
    WriteWorldFile(*source, dir / "s.png");
    WriteWorldFile(*vectors, dir / "v.png");
    WriteWorldFile(*depth, dir / "d.png");
    const ToolRun run = RunTool({"render", dir / "s.png", "--vectors", dir / "v.png", "--depth",
                                 dir / "d.png", "-o", dir / "o.png", "--origin", "source=5,5",
                                 "--origin", "vectors=-2,3", "--origin", "depth=4,-1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    source->setOrigin(5, 5);
    vectors->setOrigin(-2, 3);
    depth->setOrigin(4, -1);
    DirectRender direct;
    const auto expected = direct.Render(source.get(), vectors.get(), depth.get(), {});
    EXPECT_EQ(DifferenceReport(*expected, *ReadWorldFile(dir / "o.png", f)), "");
}

// The corners the refusal of an OpenEXR origin offers are written and read
// back where they were asked for.
TEST_F(ToolRender, AnOpenExrOutputReachesTheCornersOfItsCoordinates) {
    WriteWorldFile(*PatternWorld(16, 8, PF_PixelFormat_ARGB128, LayerKind::Colour, 3), dir / "s.exr");
    const std::unique_ptr<cli::ImageCodec> codec = cli::MakeImageCodec();
    for (const char* origin : {"output=-1073741822,-1073741822", "output=1073741807,1073741815"}) {
        SCOPED_TRACE(origin);
        const ToolRun run = RunTool({"render", dir / "s.exr", "-o", dir / "o.exr", "--origin", origin});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const cli::ImageHeader h = codec->ReadHeader(dir / "o.exr");
        EXPECT_EQ(std::to_string(h.originX) + "," + std::to_string(h.originY),
                  std::string(origin).substr(7));
    }
}

// Layer values the settings cannot mean render, but are said, with the fix.
TEST_F(ToolRender, PixelVectorsReadAsNormalisedAreWarnedOf) {
    WriteWorldFile(*PatternWorld(16, 8, PF_PixelFormat_ARGB32, LayerKind::Colour, 1), dir / "in.png");
    WriteWorldFile(*PatternWorld(16, 8, PF_PixelFormat_ARGB128, LayerKind::Vectors, 2), dir / "v.exr");
    const ToolRun run = RunTool({"render", dir / "in.png", "--vectors", dir / "v.exr", "-o", dir / "o.exr"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("tessaroon: warning: the vectors in " + dir / "v.exr" + " run from"), std::string::npos)
        << run.err;
    const ToolRun raw = RunTool({"render", dir / "in.png", "--vectors", dir / "v.exr", "--set",
                                 "Vector Channel Mapping=Raw Vectors (Float)", "-o", dir / "o.exr"});
    ASSERT_EQ(raw.exitCode, 0) << raw.err;
    EXPECT_EQ(raw.err.find("warning"), std::string::npos) << raw.err;
}

// A compositor's way of asking: marks for the frame field, every other
// frame (the ones between need not exist), an output folder that is made,
// and one frame's threads capped.
TEST_F(ToolRender, FrameMarksStepsNewFoldersAndAThreadCap) {
    for (int f : {1, 3}) {
        WriteWorldFile(*PatternWorld(16, 8, PF_PixelFormat_ARGB32, LayerKind::Colour, uint32_t(f)),
                       dir / ("in." + std::to_string(f) + ".png"));
    }
    const ToolRun run = RunTool({"render", dir / "in.@.png", "--frames", "1-4x2", "--threads", "1", "-o",
                                 dir / "made/for/it/out.####.png"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("rendering 2 frames of 16x8"), std::string::npos) << run.err;
    std::vector<std::string> written;
    for (const auto& e : std::filesystem::directory_iterator(dir / "made/for/it")) {
        written.push_back(e.path().filename().string());
    }
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"out.0001.png", "out.0003.png"}));
}

TEST_F(ToolRender, VectorChannelsArePickedByName) {
    // A pass as renderers write it: beauty channels plus named motion channels.
    cli::PixelImage pass;
    pass.header.width = 16;
    pass.header.height = 8;
    pass.header.kind = cli::SampleKind::Float;
    pass.header.channelNames = {"R", "G", "B", "A", "velocity.x", "velocity.y"};
    pass.header.alphaChannel = 3;
    pass.allocate();
    auto vectors = std::make_unique<host::HostWorld>(16, 8, PF_PixelFormat_ARGB128);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            const size_t i = size_t(y * 16 + x) * 6;
            pass.f32[i] = 0.9f;  // beauty red: must not be read as motion
            pass.f32[i + 4] = float(x - 8) * 0.75f;
            pass.f32[i + 5] = float(4 - y) * 1.25f;
            vectors->set(x, y, {1.0f, pass.f32[i + 4], pass.f32[i + 5], 0.0f});
        }
    }
    cli::MakeImageCodec()->Write(pass, dir / "pass.exr", dir / "pass.exr");
    const auto source = PatternWorld(16, 8, PF_PixelFormat_ARGB128, LayerKind::Colour, 8);
    WriteWorldFile(*source, dir / "s.exr");
    const std::vector<Setting> settings{{"Output Mode=Raw Vectors", {28, 2, false}}};
    const ToolRun run = RunTool(Args({"render", dir / "s.exr", "--vectors", dir / "pass.exr",
                                      "--vector-channels", "velocity.x,velocity.y", "-o", dir / "o.exr"},
                                     settings));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    DirectRender direct;
    const auto expected = direct.Render(source.get(), vectors.get(), nullptr, Direct(settings));
    EXPECT_EQ(DifferenceReport(*expected, *ReadWorldFile(dir / "o.exr", PF_PixelFormat_ARGB128)), "");
}

TEST_F(ToolRender, TheDeepestInputSetsTheWorldDepth) {
    // An 8-bit source with float motion: an 8-bit world would clamp the motion.
    const auto source = PatternWorld(16, 8, PF_PixelFormat_ARGB32, LayerKind::Colour, 11);
    const auto vectors = PatternWorld(16, 8, PF_PixelFormat_ARGB128, LayerKind::Vectors, 12);
    WriteWorldFile(*source, dir / "s.png");
    WriteWorldFile(*vectors, dir / "v.exr");
    const std::vector<Setting> settings{{"Output Mode=Raw Vectors", {28, 2, false}}};
    const ToolRun run = RunTool(Args({"render", dir / "s.png", "--vectors", dir / "v.exr", "-o", dir / "o.exr"}, settings));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("32-bit float"), std::string::npos) << run.err;
    DirectRender direct;
    const auto floatSource = ReadWorldFile(dir / "s.png", PF_PixelFormat_ARGB128);
    const auto expected = direct.Render(floatSource.get(), vectors.get(), nullptr, Direct(settings));
    EXPECT_EQ(DifferenceReport(*expected, *ReadWorldFile(dir / "o.exr", PF_PixelFormat_ARGB128)), "");

    const ToolRun narrow = RunTool({"render", dir / "s.png", "--vectors", dir / "v.exr", "-o", dir / "o8.png", "--bits", "8"});
    ASSERT_EQ(narrow.exitCode, 0) << narrow.err;
    EXPECT_NE(narrow.err.find("warning: " + dir / "v.exr" + " holds float samples; the 8-bit world clamps them"),
              std::string::npos) << narrow.err;
}

TEST_F(ToolRender, TheGpuRequestRunsAndFallsBackLikeAHost) {
    const auto source = PatternWorld(16, 8, PF_PixelFormat_ARGB128, LayerKind::Colour, 9);
    const auto vectors = PatternWorld(16, 8, PF_PixelFormat_ARGB128, LayerKind::Vectors, 10);
    WriteWorldFile(*source, dir / "s.exr");
    WriteWorldFile(*vectors, dir / "v.exr");
    const ToolRun run = RunTool({"render", dir / "s.exr", "--vectors", dir / "v.exr", "-o", dir / "o.exr", "--gpu"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("sent to the module's GPU render"), std::string::npos) << run.err;
    if (run.err.find("set up no CUDA device") != std::string::npos) {
        // Without a device every frame is the CPU render.
        DirectRender direct;
        const auto expected = direct.Render(source.get(), vectors.get(), nullptr, {});
        EXPECT_EQ(DifferenceReport(*expected, *ReadWorldFile(dir / "o.exr", PF_PixelFormat_ARGB128)), "");
    }
}

}  // namespace
}  // namespace tessaroon::testing
