#include "smear/SmearSources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "RandomFrames.h"
#include "SmearReference.h"

namespace tessaroon {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A one-row frame where every pixel moves one pixel right.
struct Row {
    std::vector<float> vx, vy, depth;
    explicit Row(std::vector<float> d)
        : vx(d.size(), 1.0f), vy(d.size(), 0.0f), depth(std::move(d)) {}
    OrderedSources Build(int32_t precision, bool depthOrdering = true) const {
        return BuildSmearSources(int32_t(depth.size()), 1, vx.data(), vy.data(), depth.data(),
                                 depthOrdering, precision, 1.0f);
    }
};

TEST(SmearSources, DepthKeysAndStoredDepths) {
    const struct {
        int32_t precision;
        float depth;
        int32_t key;
        float stored;
    } cases[] = {
        {256, 1.0f, 255, 1.0f},         {256, 0.5f, 128, 0.5f},       {256, 1.7f, 255, 1.0f},
        {256, -0.2f, 0, 0.0f},          {256, kNaN, 0, 0.0f},         {256, kInf, 0, 0.0f},
        {256, -kInf, 0, 0.0f},          {100, 1.0f, 255, 1.0f},       {100, 0.5f, 128, 0.5f},
        {0, 0.5f, 128, 0.5f},           {-7, 0.5f, 128, 0.5f},        {1000000, 1.0f, 262143, 1.0f},
        {1000000, 0.5f, 131072, 0.5f},  {262144, 0.25f, 65536, 0.25f}, {4096, 0.999f, 4091, 0.999f},
    };
    for (const auto& c : cases) {
        const OrderedSources os = Row({c.depth}).Build(c.precision);
        ASSERT_EQ(os.sources.size(), 1u);
        EXPECT_EQ(os.sources[0].depthKey, c.key) << c.precision << " " << c.depth;
        EXPECT_EQ(os.sources[0].depth, c.stored) << c.depth;
        EXPECT_EQ(os.depth[0], c.stored) << c.depth;
    }
}

TEST(SmearSources, WithoutDepthOrderingEveryDepthAndKeyIsZero) {
    const Row row({0.9f, 0.1f, 0.5f, 1.0f});
    for (const OrderedSources& os :
         {row.Build(256, false), BuildSmearSources(4, 1, row.vx.data(), row.vy.data(), nullptr,
                                                   true, 256, 1.0f)}) {
        ASSERT_EQ(os.sources.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(os.sources[i].x, int32_t(i)) << "scan order kept";
            EXPECT_EQ(os.sources[i].depthKey, 0);
            EXPECT_EQ(os.sources[i].depth, 0.0f);
            EXPECT_EQ(os.depth[i], 0.0f);
        }
    }
}

TEST(SmearSources, VectorScalingAndSanitising) {
    const struct {
        float scale, vx, vy;
        bool makesSource;
        float dx, dy;
    } cases[] = {
        {2.0f, 1.5f, -0.25f, true, 3.0f, -0.5f},
        {1.0f, 3.0e6f, 0.0f, true, 1.0e6f, 0.0f},
        {1.0f, -3.0e6f, 2.0f, true, -1.0e6f, 2.0f},
        {1.0e30f, 1.0e30f, 1.0f, true, 0.0f, 1.0e6f},  // inf product becomes 0
        {1.0f, kNaN, 2.0f, true, 0.0f, 2.0f},
        {1.0f, kInf, -kInf, false, 0.0f, 0.0f},
        {kNaN, 1.0f, 1.0f, false, 0.0f, 0.0f},
        {kInf, 0.0f, 0.0f, false, 0.0f, 0.0f},  // inf * 0 is NaN
        {1.0f, 1e-4f, 0.0f, true, 1e-4f, 0.0f},
        {1.0f, 0.99e-4f, 0.0f, false, 0.0f, 0.0f},
        {1.0f, 7.0e-5f, 7.0e-5f, false, 0.0f, 0.0f},  // length 9.9e-5
        {1.0f, 7.1e-5f, 7.1e-5f, true, 7.1e-5f, 7.1e-5f},
        {1.0f, 1e-30f, 0.0f, false, 0.0f, 0.0f},  // squares underflow
    };
    for (const auto& c : cases) {
        const float depth = 0.5f;
        const OrderedSources os =
            BuildSmearSources(1, 1, &c.vx, &c.vy, &depth, true, 256, c.scale);
        ASSERT_EQ(os.sources.size(), c.makesSource ? 1u : 0u) << c.vx << "," << c.vy;
        EXPECT_EQ(os.depth[0], 0.5f);
        if (!c.makesSource) continue;
        const Source& s = os.sources[0];
        EXPECT_EQ(s.dx, c.dx);
        EXPECT_EQ(s.dy, c.dy);
        EXPECT_EQ(s.length, std::sqrt(c.dy * c.dy + c.dx * c.dx));
        EXPECT_GE(s.length, 1e-4f);
    }
}

TEST(SmearSources, OnlyMovingPixelsMakeSources) {
    const std::vector<float> zero(6, 0.0f), depth(6, 0.3f);
    for (const OrderedSources& os :
         {BuildSmearSources(3, 2, nullptr, nullptr, depth.data(), true, 256, 1.0f),
          BuildSmearSources(3, 2, zero.data(), zero.data(), depth.data(), true, 256, 64.0f)}) {
        EXPECT_TRUE(os.sources.empty());
        EXPECT_TRUE(os.tileSources.empty());
        EXPECT_EQ(os.tileStart, std::vector<uint64_t>(2, 0));
        EXPECT_EQ(std::vector<float>(os.depth.begin(), os.depth.end()), depth)
            << "depth is kept for pixels without a source";
    }
}

TEST(SmearSources, EqualKeysKeepScanOrder) {
    // Keys alternate between two levels; within a level the scan order holds.
    const int32_t w = 7, h = 5;
    std::vector<float> vx(size_t(w * h), 0.5f), vy(size_t(w * h), 0.0f), depth(size_t(w * h));
    for (size_t i = 0; i < depth.size(); ++i) depth[i] = (i * 7 % 3 == 0) ? 0.9f : 0.2f;
    const OrderedSources os =
        BuildSmearSources(w, h, vx.data(), vy.data(), depth.data(), true, 256, 1.0f);
    ASSERT_EQ(os.sources.size(), depth.size());
    for (size_t k = 1; k < os.sources.size(); ++k) {
        const Source& a = os.sources[k - 1];
        const Source& b = os.sources[k];
        ASSERT_LE(a.depthKey, b.depthKey);
        if (a.depthKey == b.depthKey) {
            EXPECT_LT(a.y * w + a.x, b.y * w + b.x) << "at " << k;
        }
    }
}

// A source at column 100 moving 40 px reaches columns 79 to 121 and rows -1
// to 1: tiles 4 to 7 of the first tile row.
TEST(SmearSources, FootprintTilesOfTheWorkedExample) {
    const int32_t w = 130, h = 40;
    std::vector<float> vx(size_t(w * h), 0.0f), vy(size_t(w * h), 0.0f);
    vx[100] = 40.0f;
    const OrderedSources os = BuildSmearSources(w, h, vx.data(), vy.data(), nullptr, false, 256, 1.0f);
    ASSERT_EQ(os.tilesX, 9);
    ASSERT_EQ(os.tileStart.size(), size_t(9 * 3 + 1));
    for (int32_t t = 0; t < 27; ++t) {
        const uint64_t count = os.tileStart[size_t(t) + 1] - os.tileStart[size_t(t)];
        EXPECT_EQ(count, (t >= 4 && t <= 7) ? 1u : 0u) << "tile " << t;
    }
}

TEST(SmearSources, FrameWithoutPixelsIsEmpty) {
    for (const auto& [w, h] : {std::pair{0, 5}, {5, 0}, {-3, 4}, {4, -1}}) {
        const OrderedSources os = BuildSmearSources(w, h, nullptr, nullptr, nullptr, false, 256, 1.0f);
        EXPECT_TRUE(os.sources.empty());
        EXPECT_TRUE(os.depth.empty());
        EXPECT_EQ(os.tileStart, std::vector<uint64_t>{0});
    }
}

TEST(SmearSources, OnePixelFrameHasOneTile) {
    const float v = 1.0f, d = 0.7f;
    const OrderedSources os = BuildSmearSources(1, 1, &v, &v, &d, true, 256, 3.0f);
    EXPECT_EQ(os.tilesX, 1);
    EXPECT_EQ(os.tileStart, (std::vector<uint64_t>{0, 1}));
    EXPECT_EQ(std::vector<int32_t>(os.tileSources.begin(), os.tileSources.end()), std::vector<int32_t>{0});
}

// Invariants of the tile index, and sources equal to the plain scan and sort.
TEST(SmearSources, TileIndexInvariantsOnRandomFrames) {
    uint32_t seed = 11;
    for (const testing::FrameSize size : testing::OracleFrameSizes()) {
        for (int rep = 0; rep < 3; ++rep, ++seed) {
            const testing::RandomFrame f = testing::MakeRandomFrame(seed, size.width, size.height);
            const OrderedSources os = f.BuildSources();
            const reference::ReferenceSources ref = f.BuildReference();
            ASSERT_EQ(os.sources.size(), ref.sources.size()) << "seed " << seed;
            for (size_t k = 0; k < os.sources.size(); ++k) {
                ASSERT_EQ(0, std::memcmp(&os.sources[k], &ref.sources[k], sizeof(Source)))
                    << "seed " << seed << " source " << k;
            }
            ASSERT_EQ(std::vector<float>(os.depth.begin(), os.depth.end()), ref.depth);

            const int32_t tilesY = (f.height + 15) / 16;
            ASSERT_EQ(os.tilesX, (f.width + 15) / 16);
            ASSERT_EQ(os.tileStart.size(), size_t(os.tilesX * tilesY) + 1);
            ASSERT_EQ(os.tileStart.front(), 0u);
            ASSERT_EQ(os.tileStart.back(), os.tileSources.size());
            // Each tile: ascending indices, exactly the sources whose box touches it.
            for (int32_t ty = 0; ty < tilesY; ++ty) {
                for (int32_t tx = 0; tx < os.tilesX; ++tx) {
                    const size_t t = size_t(ty * os.tilesX + tx);
                    ASSERT_LE(os.tileStart[t], os.tileStart[t + 1]);
                    std::vector<int32_t> expected;
                    for (size_t s = 0; s < os.sources.size(); ++s) {
                        const Source& q = os.sources[s];
                        const float hx = std::fabs(q.dx) * 0.5f, hy = std::fabs(q.dy) * 0.5f;
                        const float x0 = std::floor(float(q.x) - hx - 1.0f);
                        const float x1 = std::ceil(float(q.x) + hx + 1.0f);
                        const float y0 = std::floor(float(q.y) - hy - 1.0f);
                        const float y1 = std::ceil(float(q.y) + hy + 1.0f);
                        if (x1 >= float(tx * 16) && x0 <= float(tx * 16 + 15) &&
                            y1 >= float(ty * 16) && y0 <= float(ty * 16 + 15)) {
                            expected.push_back(int32_t(s));
                        }
                    }
                    const std::vector<int32_t> listed(
                        os.tileSources.begin() + int64_t(os.tileStart[t]),
                        os.tileSources.begin() + int64_t(os.tileStart[t + 1]));
                    ASSERT_EQ(listed, expected) << "seed " << seed << " tile " << tx << "," << ty;
                }
            }
        }
    }
}

TEST(SmearSources, TooManyTileEntriesIsAnAllocationFailure) {
    // Every source of a 512 x 512 frame reaches all 1024 tiles: 2^28 entries.
    const int32_t side = 512;
    const std::vector<float> vx(size_t(side * side), 1.0e6f), vy(size_t(side * side), -1.0e6f);
    try {
        BuildSmearSources(side, side, vx.data(), vy.data(), nullptr, false, 256, 1.0f);
        FAIL() << "expected std::bad_alloc";
    } catch (const std::bad_alloc& e) {
        EXPECT_STREQ(e.what(), "bad allocation");
    }
}

}  // namespace
}  // namespace tessaroon
