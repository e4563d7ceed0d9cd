// The Shutter model against the true motion-blurred frame of the crossing
// sample: a floor loose enough for any sound change of the model, tight
// enough that a broken one (or the smear) falls below it.
#include <gtest/gtest.h>

#include "MaskedPsnr.h"
#include "TempDir.h"
#include "ToolProcess.h"
#include "cli/image/ImageCodec.h"
#include "golden/GoldenCases.h"

namespace tessaroon::testing {
namespace {

std::vector<float> Rgba(const cli::PixelImage& image) {
    EXPECT_EQ(image.header.channels(), 4);
    return image.f32;
}

TEST(ShutterQuality, FarCloserToTheTruthThanTheSmearAndChangingNothingThatRests) {
    TempDir dir;
    const GoldenCase shutter{"q_shutter", GoldenInputs::Crossing, 32, true, true, "exr",
                             {"--set", "Vector Channel Mapping=Raw Vectors (Float)", "--set",
                              "Blur Multiplier=1", "--set", "Blur Model=Shutter"}};
    GoldenCase smear = shutter;
    smear.options.resize(4);
    auto render = [&](const GoldenCase& c, const std::string& out) {
        std::vector<std::string> args{"render"};
        for (const std::string& a : GoldenRenderArgs(c, dir.path().string())) args.push_back(a);
        args.insert(args.end(), {"-o", out});
        const ToolRun run = RunToolIn(dir.path().string(), args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return Rgba(cli::MakeImageCodec()->Read(dir / out));
    };
    const std::vector<float> shutterFrame = render(shutter, "shutter.exr");
    const std::vector<float> smearFrame = render(smear, "smear.exr");
    auto codec = cli::MakeImageCodec();
    const std::vector<float> truth = Rgba(codec->Read(std::string(TESSAROON_TEST_DATA) + "/crossing/gt.exr"));
    const std::vector<float> source = Rgba(codec->Read(dir / "crossing_source.exr"));
    ASSERT_EQ(shutterFrame.size(), truth.size());
    const quality::MaskedPsnr s =
        quality::ScoreAgainstTruth(shutterFrame.data(), truth.data(), source.data(), 640, 360);
    const quality::MaskedPsnr m =
        quality::ScoreAgainstTruth(smearFrame.data(), truth.data(), source.data(), 640, 360);
    // Measured: the shutter 33.95 dB, the smear at its defaults 20.1 dB.
    EXPECT_GT(s.inside, 33.0);
    EXPECT_GT(s.inside, m.inside + 10.0);
    // Where nothing moves the frame stays as rendered without motion blur.
    EXPECT_GT(s.outside, 70.0);
    // Where the crossing pair leaves the frame it is blurred as well as
    // anywhere (measured: the bottom band 35.59 dB, the interior 33.92 dB;
    // nothing moves in the other bands, which score infinity).
    const quality::EdgeBands bands =
        quality::ScoreEdgeBands(shutterFrame.data(), truth.data(), source.data(), 640, 360, 48);
    for (const double band : {bands.left, bands.right, bands.top, bands.bottom}) {
        EXPECT_GT(band, bands.interior - 2.0);
    }
}

}  // namespace
}  // namespace tessaroon::testing
