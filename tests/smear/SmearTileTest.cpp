// SmearTile on every SIMD path this processor has, against the reference
// walking every source: the path is chosen at run time, so each one must give
// the reference's bits, the narrowest included.
#include "smear/SmearTile.h"

#include <gtest/gtest.h>

#include <vector>

#include "RandomFrames.h"
#include "SmearReference.h"
#include "smear/SmearSimd.h"
#include "smear/SmearSources.h"

namespace tessaroon {
namespace {

// Makes SmearTile take one path while it lives.
class ForcedSmearSimd {
public:
    explicit ForcedSmearSimd(SmearSimd path) : previous_(ActiveSmearSimd()) {
        ForceSmearSimdForTesting(path);
    }
    ~ForcedSmearSimd() { ForceSmearSimdForTesting(previous_); }
    ForcedSmearSimd(const ForcedSmearSimd&) = delete;
    ForcedSmearSimd& operator=(const ForcedSmearSimd&) = delete;

private:
    SmearSimd previous_;
};

std::vector<PixelRGBA> SmearEveryTile(const testing::RandomFrame& f, const OrderedSources& os) {
    std::vector<PixelRGBA> result(f.pixels.size(), PixelRGBA{-9, -9, -9, -9});
    const SmearFrame frame{f.width,          f.height,
                           f.pixels.data(),  os.depth.data(),
                           os.sources.data(), SmearTermsOf(f.settings, f.Ordering()),
                           result.data()};
    const int32_t tilesY = (f.height + kSmearTileSize - 1) / kSmearTileSize;
    for (int32_t ty = 0; ty < tilesY; ++ty) {
        for (int32_t tx = 0; tx < os.tilesX; ++tx) {
            const size_t t = size_t(ty) * size_t(os.tilesX) + size_t(tx);
            SmearTile(frame, tx, ty, os.tileSources.data() + os.tileStart[t],
                      os.tileSources.data() + os.tileStart[t + 1]);
        }
    }
    return result;
}

TEST(SmearTile, EveryPathMatchesTheReference) {
    for (const SmearSimd path : AvailableSmearSimd()) {
        SCOPED_TRACE(SmearSimdName(path));
        const ForcedSmearSimd forced(path);
        uint32_t seed = 2100;
        for (const testing::FrameSize size : testing::OracleFrameSizes()) {
            for (int rep = 0; rep < 2; ++rep, ++seed) {
                const testing::RandomFrame f = testing::MakeRandomFrame(seed, size.width, size.height);
                const RenderSettings& s = f.settings;
                const std::vector<PixelRGBA> expected = reference::ReferenceSmear(
                    f.pixels, f.width, f.height, f.BuildReference(),
                    {f.Ordering(), s.smearStrength, s.falloffCurve, s.depthTolerance, false});
                const std::vector<PixelRGBA> result = SmearEveryTile(f, f.BuildSources());
                for (size_t i = 0; i < result.size(); ++i) {
                    ASSERT_TRUE(reference::SamePixel(result[i], expected[i]))
                        << "seed " << seed << " pixel " << i % size_t(f.width) << ","
                        << i / size_t(f.width);
                }
            }
        }
    }
}

// Two layers: the left of the frame near, the right far, each moving over
// the other, so whole tiles lie nearer than the far layer's movers and one
// tile is mixed. A source behind every pixel of a tile is left out of it: at
// a step, at a tolerance the depths differ by exactly, and at one that still
// lets it through half faded, each path must keep the reference's bits.
TEST(SmearTile, SourcesBehindATileLeaveItAsTheReferenceDoes) {
    testing::RandomFrame f = testing::MakeRandomFrame(77, 48, 32);
    const int32_t split = 24;  // inside the middle tile
    for (int32_t y = 0; y < f.height; ++y) {
        for (int32_t x = 0; x < f.width; ++x) {
            const size_t i = size_t(y) * size_t(f.width) + size_t(x);
            const bool near = x < split;
            f.depth[i] = near ? 0.75f : 0.25f;
            f.vectorX[i] = near ? 12.0f : -20.0f - float(y % 3);
            f.vectorY[i] = near ? 0.0f : 0.5f;
            f.pixels[i] = near ? PixelRGBA{1.0f, 0.2f, 0.1f, 1.0f} : PixelRGBA{0.1f, 0.3f, 0.9f, 1.0f};
        }
    }
    RenderSettings& s = f.settings;
    s.maxDisplacement = 1.0f;
    s.blurMultiplier = 1.0f;
    s.hasDepthLayer = true;
    s.smearStrength = 1.0f;
    s.falloffCurve = 4;
    for (const SmearSimd path : AvailableSmearSimd()) {
        const ForcedSmearSimd forced(path);
        for (const float tolerance : {0.0f, 0.5f, 1.0f}) {
            SCOPED_TRACE(::testing::Message() << SmearSimdName(path) << ", tolerance " << tolerance);
            s.depthTolerance = tolerance;
            const std::vector<PixelRGBA> expected = reference::ReferenceSmear(
                f.pixels, f.width, f.height, f.BuildReference(),
                {true, s.smearStrength, s.falloffCurve, s.depthTolerance, false});
            const std::vector<PixelRGBA> result = SmearEveryTile(f, f.BuildSources());
            for (size_t i = 0; i < result.size(); ++i) {
                ASSERT_TRUE(reference::SamePixel(result[i], expected[i]))
                    << "pixel " << i % size_t(f.width) << "," << i / size_t(f.width);
            }
        }
    }
}

}  // namespace
}  // namespace tessaroon
