// `tessaroon demo`: its files exist, its views are the module's, and the
// result differs from the source exactly where objects move.
#include <gtest/gtest.h>

#include <cmath>

#include "TempDir.h"
#include "TestImages.h"
#include "ToolProcess.h"
#include "cli/demo/ContactSheet.h"
#include "cli/demo/DemoScene.h"
#include "cli/image/ImageCodec.h"

namespace tessaroon::testing {
namespace {

// Pixels within `radius` (a square) of a moving pixel.
std::vector<uint8_t> NearMotion(const cli::DemoScene& s, int radius) {
    std::vector<uint8_t> rows(size_t(s.width) * size_t(s.height), 0);
    std::vector<uint8_t> near = rows;
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            if (!s.moving(x, y)) continue;
            for (int k = std::max(0, x - radius); k <= std::min(s.width - 1, x + radius); ++k) rows[s.at(k, y)] = 1;
        }
    }
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            if (!rows[s.at(x, y)]) continue;
            for (int k = std::max(0, y - radius); k <= std::min(s.height - 1, y + radius); ++k) near[s.at(x, k)] = 1;
        }
    }
    return near;
}

bool Same(const host::Channels& a, const host::Channels& b) {
    return a.a == b.a && a.r == b.r && a.g == b.g && a.b == b.b;
}

TEST(ToolDemo, WritesTheViewsAndBlursExactlyWhereObjectsMove) {
    TempDir dir;
    const std::string out = dir / "demo";
    const auto started = std::chrono::steady_clock::now();
    const ToolRun run = RunTool({"demo", out});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    for (const char* name : {"source.exr", "vectors.exr", "depth.exr", "result.exr",
                             "result-shutter.exr", "contact-sheet.png"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(out + "/" + name)) << name;
    }
    const cli::ImageHeader sheet = cli::MakeImageCodec()->ReadHeader(out + "/contact-sheet.png");
    EXPECT_EQ(sheet.width, cli::kSheetMargin + 5 * (cli::kDemoWidth + cli::kSheetMargin));
    // A legend of four lines below: the vector key, depth, each model.
    EXPECT_EQ(sheet.height, cli::kDemoHeight + 2 * cli::kSheetMargin + cli::kSheetLabelBand + cli::SheetLegendHeight(4));

    const cli::DemoScene scene = cli::BuildDemoScene();
    const PF_PixelFormat f = PF_PixelFormat_ARGB128;
    const auto source = ReadWorldFile(out + "/source.exr", f);
    EXPECT_EQ(DifferenceReport(*cli::DemoSourceWorld(scene), *source), "");

    // The views are the module's: raw float vectors and depth read through red.
    EXPECT_EQ(DifferenceReport(*cli::DemoVectorWorld(scene), *ReadWorldFile(out + "/vectors.exr", f)), "");
    EXPECT_EQ(DifferenceReport(*cli::DemoDepthWorld(scene), *ReadWorldFile(out + "/depth.exr", f)), "");

    // A smear reaches half its vector along it and one pixel across.
    const auto result = ReadWorldFile(out + "/result.exr", f);
    const std::vector<uint8_t> near = NearMotion(scene, int(std::ceil(scene.maxMotion() / 2)) + 2);
    int moving = 0, movingChanged = 0, stillChanged = 0;
    for (int y = 0; y < scene.height; ++y) {
        for (int x = 0; x < scene.width; ++x) {
            const bool changed = !Same(source->get(x, y), result->get(x, y));
            if (scene.moving(x, y)) {
                ++moving;
                movingChanged += changed;
            } else if (!near[scene.at(x, y)]) {
                stillChanged += changed;
            }
        }
    }
    EXPECT_EQ(stillChanged, 0) << "pixels out of every smear's reach changed";
    EXPECT_GT(movingChanged, moving / 2) << movingChanged << " of " << moving << " moving pixels changed";

    // The shutter model moves pixels half their vector either way; far from
    // any motion the frame is the source, bit for bit.
    const auto shutter = ReadWorldFile(out + "/result-shutter.exr", f);
    int shutterStillChanged = 0, shutterMovingChanged = 0;
    for (int y = 0; y < scene.height; ++y) {
        for (int x = 0; x < scene.width; ++x) {
            const bool changed = !Same(source->get(x, y), shutter->get(x, y));
            if (scene.moving(x, y)) shutterMovingChanged += changed;
            else if (!near[scene.at(x, y)]) shutterStillChanged += changed;
        }
    }
    EXPECT_EQ(shutterStillChanged, 0);
    EXPECT_GT(shutterMovingChanged, moving / 2);
}

}  // namespace
}  // namespace tessaroon::testing
