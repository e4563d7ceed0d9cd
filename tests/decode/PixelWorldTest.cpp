#include "decode/PixelWorld.h"

#include "tests/decode/TestWorlds.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace tessaroon {
namespace {

using decodetest::Bits;
using decodetest::TestWorld;

constexpr PF_PixelFormat kFormats[] = {PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB64,
                                       PF_PixelFormat_ARGB128};
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

void ExpectPixelBits(const PixelRGBA& got, const PixelRGBA& want) {
    EXPECT_EQ(Bits(got.red), Bits(want.red)) << got.red << " vs " << want.red;
    EXPECT_EQ(Bits(got.green), Bits(want.green)) << got.green << " vs " << want.green;
    EXPECT_EQ(Bits(got.blue), Bits(want.blue)) << got.blue << " vs " << want.blue;
    EXPECT_EQ(Bits(got.alpha), Bits(want.alpha)) << got.alpha << " vs " << want.alpha;
}

TEST(PixelWorld, WorldsWithoutPixelsReadTransparentBlack) {
    const PixelRGBA none{0.0f, 0.0f, 0.0f, 0.0f};
    ExpectPixelBits(fetchPixel(nullptr, 0, 0, PF_PixelFormat_ARGB32), none);

    TestWorld world(2, 2, PF_PixelFormat_ARGB32);
    world.setRaw<uint8_t>(0, 0, {255, 255, 255, 255});
    PF_EffectWorld noData = *world.get();
    noData.data = nullptr;
    ExpectPixelBits(fetchPixel(&noData, 1, 1, PF_PixelFormat_ARGB32), none);

    // With a zero size the edge clamp would land before the buffer.
    for (auto [w, h] : {std::pair{0, 2}, std::pair{2, 0}, std::pair{-1, 2}}) {
        PF_EffectWorld empty = *world.get();
        empty.width = w;
        empty.height = h;
        ExpectPixelBits(fetchPixel(&empty, 0, 0, PF_PixelFormat_ARGB32), none);
    }
}

TEST(PixelWorld, ChannelsAreAlphaFirstInEveryDepth) {
    TestWorld w8(1, 1, PF_PixelFormat_ARGB32);
    w8.setRaw<uint8_t>(0, 0, {0, 51, 102, 255});
    ExpectPixelBits(fetchPixel(w8.get(), 0, 0, w8.format()),
                    {51 * kInv255, 102 * kInv255, 1.0f, 0.0f});

    TestWorld w16(1, 1, PF_PixelFormat_ARGB64);
    w16.setRaw<uint16_t>(0, 0, {8192, 16384, 24576, 32768});
    ExpectPixelBits(fetchPixel(w16.get(), 0, 0, w16.format()), {0.5f, 0.75f, 1.0f, 0.25f});

    TestWorld w32(1, 1, PF_PixelFormat_ARGB128);
    w32.setRaw<float>(0, 0, {0.125f, 0.5f, -2.0f, 3.0f});
    ExpectPixelBits(fetchPixel(w32.get(), 0, 0, w32.format()), {0.5f, -2.0f, 3.0f, 0.125f});

    const PixelRGBA p{1.0f, 0.5f, 0.25f, 0.0f};
    storePixel(w8.get(), 0, 0, w8.format(), p);
    EXPECT_EQ(w8.raw<uint8_t>(0, 0), (std::array<uint8_t, 4>{0, 255, 127, 63}));
    storePixel(w16.get(), 0, 0, w16.format(), p);
    EXPECT_EQ(w16.raw<uint16_t>(0, 0), (std::array<uint16_t, 4>{0, 32768, 16384, 8192}));
    storePixel(w32.get(), 0, 0, w32.format(), p);
    EXPECT_EQ(w32.raw<float>(0, 0), (std::array<float, 4>{0.0f, 1.0f, 0.5f, 0.25f}));
}

TEST(PixelWorld, IntegerReadsUseTheExactScaleConstants) {
    EXPECT_EQ(Bits(kInv255), 0x3B808081u);
    EXPECT_EQ(kInv32768, std::ldexp(1.0f, -15));
    const struct {
        PF_PixelFormat format;
        uint16_t stored;
        float expected;
    } cases[] = {
        {PF_PixelFormat_ARGB32, 0, 0.0f},
        {PF_PixelFormat_ARGB32, 255, 1.0f},  // a multiplication that lands on 1 exactly
        {PF_PixelFormat_ARGB32, 1, std::bit_cast<float>(0x3B808081u)},
        {PF_PixelFormat_ARGB32, 128, std::bit_cast<float>(0x3F008081u)},
        {PF_PixelFormat_ARGB32, 3, std::bit_cast<float>(0x3C40C0C2u)},  // 3 / 255 gives ...C1
        {PF_PixelFormat_ARGB64, 32768, 1.0f},
        {PF_PixelFormat_ARGB64, 16384, 0.5f},
        {PF_PixelFormat_ARGB64, 1, std::ldexp(1.0f, -15)},
        {PF_PixelFormat_ARGB64, 65535, 65535.0f / 32768.0f},  // beyond full scale passes
    };
    for (const auto& c : cases) {
        TestWorld world(1, 1, c.format);
        if (c.format == PF_PixelFormat_ARGB64) {
            world.setRaw<uint16_t>(0, 0, {c.stored, c.stored, c.stored, c.stored});
        } else {
            const auto v = uint8_t(c.stored);
            world.setRaw<uint8_t>(0, 0, {v, v, v, v});
        }
        const float e = c.expected;
        SCOPED_TRACE(c.stored);
        ExpectPixelBits(fetchPixel(world.get(), 0, 0, c.format), {e, e, e, e});
    }
}

TEST(PixelWorld, FloatReadsReplaceGarbageWithZero) {
    const float bound = 1e15f;
    const struct {
        float stored;
        float expected;
    } cases[] = {
        {kNaN, 0.0f},        {kInf, 0.0f},        {-kInf, 0.0f},
        {2e15f, 0.0f},       {-2e15f, 0.0f},      {bound, bound},
        {-bound, -bound},    {std::nextafter(bound, kInf), 0.0f},
        {5.0f, 5.0f},        {-3.0f, -3.0f},      {-0.0f, -0.0f},
    };
    TestWorld world(1, 1, PF_PixelFormat_ARGB128);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // One channel at a time, so a swapped channel cannot hide the fault.
        for (int k = 0; k < 4; ++k) {
            std::array<float, 4> argb{0.25f, 0.25f, 0.25f, 0.25f};
            argb[size_t(k)] = c.stored;
            world.setRaw<float>(0, 0, argb);
            const PixelRGBA p = fetchPixel(world.get(), 0, 0, world.format());
            const float got[4] = {p.alpha, p.red, p.green, p.blue};
            for (int j = 0; j < 4; ++j) {
                EXPECT_EQ(Bits(got[j]), Bits(j == k ? c.expected : 0.25f)) << "channel " << j;
            }
        }
    }
}

TEST(PixelWorld, StoresClampAndTruncate) {
    const struct {
        float value;
        uint8_t as8;
        uint16_t as16;
    } cases[] = {
        {1.5f, 255, 32768}, {-0.2f, 0, 0},     {0.999f, 254, 32735}, {0.5f, 127, 16384},
        {1.0f, 255, 32768}, {0.0f, 0, 0},      {kNaN, 0, 0},         {kInf, 255, 32768},
        {-kInf, 0, 0},      {1e30f, 255, 32768}, {-0.0f, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const PixelRGBA p{c.value, c.value, c.value, c.value};
        TestWorld w8(1, 1, PF_PixelFormat_ARGB32);
        storePixel(w8.get(), 0, 0, w8.format(), p);
        EXPECT_EQ(w8.raw<uint8_t>(0, 0), (std::array<uint8_t, 4>{c.as8, c.as8, c.as8, c.as8}));
        TestWorld w16(1, 1, PF_PixelFormat_ARGB64);
        storePixel(w16.get(), 0, 0, w16.format(), p);
        EXPECT_EQ(w16.raw<uint16_t>(0, 0),
                  (std::array<uint16_t, 4>{c.as16, c.as16, c.as16, c.as16}));
        // Float is written as given: no clamp, no sanitising.
        TestWorld w32(1, 1, PF_PixelFormat_ARGB128);
        storePixel(w32.get(), 0, 0, w32.format(), p);
        for (float stored : w32.raw<float>(0, 0)) EXPECT_EQ(Bits(stored), Bits(c.value));
    }
}

TEST(PixelWorld, IntegerValuesSurviveAReadWriteRoundTrip) {
    TestWorld w8(1, 1, PF_PixelFormat_ARGB32);
    for (int v = 0; v <= 255; ++v) {
        const auto c = uint8_t(v);
        const std::array<uint8_t, 4> argb{c, uint8_t(255 - v), c, uint8_t(v / 2)};
        w8.setRaw<uint8_t>(0, 0, argb);
        storePixel(w8.get(), 0, 0, w8.format(), fetchPixel(w8.get(), 0, 0, w8.format()));
        ASSERT_EQ(w8.raw<uint8_t>(0, 0), argb) << v;
    }
    TestWorld w16(1, 1, PF_PixelFormat_ARGB64);
    for (int v = 0; v <= 32768; ++v) {
        const auto c = uint16_t(v);
        const std::array<uint16_t, 4> argb{c, uint16_t(32768 - v), c, uint16_t(v / 3)};
        w16.setRaw<uint16_t>(0, 0, argb);
        storePixel(w16.get(), 0, 0, w16.format(), fetchPixel(w16.get(), 0, 0, w16.format()));
        ASSERT_EQ(w16.raw<uint16_t>(0, 0), argb) << v;
    }
}

// Each pixel of a 3 x 2 world differs from the others in red or green.
TEST(PixelWorld, ReadsRepeatTheNearestEdgePixel) {
    for (PF_PixelFormat format : kFormats) {
        TestWorld world(3, 2, format);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 3; ++x)
                storePixel(world.get(), x, y, format, {float(x) * 0.25f, float(y) * 0.25f, 0, 1});
        const struct {
            int32_t x, y, col, row;
        } cases[] = {
            {-1, 0, 0, 0},  {3, 0, 2, 0},  {0, -1, 0, 0},        {0, 2, 0, 1},
            {-1, 2, 0, 1},  {3, -1, 2, 0}, {INT_MIN, INT_MAX, 0, 1}, {INT_MAX, INT_MIN, 2, 0},
            {1, 1, 1, 1},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << format << " at " << c.x << "," << c.y);
            ExpectPixelBits(fetchPixel(world.get(), c.x, c.y, format),
                            fetchPixel(world.get(), c.col, c.row, format));
        }
    }
}

TEST(PixelWorld, OriginOffsetsShiftAndClampTheSampledColumn) {
    TestWorld layer(30, 1, PF_PixelFormat_ARGB32);
    for (int32_t x = 0; x < 30; ++x) layer.setRaw<uint8_t>(x, 0, {255, uint8_t(x), 0, 0});
    const auto sampled = [&](int32_t col, int32_t dx) {
        const PixelRGBA p = fetchPixel(layer.get(), OffsetCoordinate(col, dx), 0, layer.format());
        return int(p.red * 255.0f);
    };
    EXPECT_EQ(sampled(0, 10), 10);
    EXPECT_EQ(sampled(19, 10), 29);
    EXPECT_EQ(sampled(25, 10), 29);
    for (int32_t col = 0; col <= 10; ++col) EXPECT_EQ(sampled(col, -10), 0) << col;
    EXPECT_EQ(sampled(11, -10), 1);
}

TEST(PixelWorld, OffsetCoordinatesSaturateInsteadOfOverflowing) {
    const struct {
        int32_t coordinate, offset, expected;
    } cases[] = {
        {0, 10, 10},          {5, -10, -5},          {INT_MAX, 1, INT_MAX},
        {INT_MAX, INT_MAX, INT_MAX}, {-5, INT_MIN, INT_MIN}, {INT_MAX, INT_MIN, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OffsetCoordinate(c.coordinate, c.offset), c.expected)
            << c.coordinate << " + " << c.offset;
    }
}

TEST(PixelWorld, UnknownFormatsAreHandledAsEightBit) {
    for (PF_PixelFormat code : {PF_PixelFormat(PF_PixelFormat_INVALID), PF_PixelFormat(0)}) {
        EXPECT_EQ(BytesPerPixel(code), 4);
        TestWorld world(2, 1, code);
        world.setRaw<uint8_t>(1, 0, {255, 0, 128, 255});
        ExpectPixelBits(fetchPixel(world.get(), 1, 0, code), {0.0f, 128 * kInv255, 1.0f, 1.0f});
        storePixel(world.get(), 0, 0, code, {1.5f, 0.5f, -1.0f, 0.2f});
        EXPECT_EQ(world.raw<uint8_t>(0, 0), (std::array<uint8_t, 4>{51, 255, 127, 0}));
    }
}

TEST(PixelWorld, OpaqueStoreWritesFullScaleAlpha) {
    const PixelRGBA p{0.5f, 2.0f, -1.0f, 0.2f};
    TestWorld w8(1, 1, PF_PixelFormat_ARGB32);
    storeOpaquePixel(w8.get(), 0, 0, w8.format(), p);
    EXPECT_EQ(w8.raw<uint8_t>(0, 0), (std::array<uint8_t, 4>{255, 127, 255, 0}));
    TestWorld w16(1, 1, PF_PixelFormat_ARGB64);
    storeOpaquePixel(w16.get(), 0, 0, w16.format(), p);
    EXPECT_EQ(w16.raw<uint16_t>(0, 0), (std::array<uint16_t, 4>{32768, 16384, 32768, 0}));
    TestWorld w32(1, 1, PF_PixelFormat_ARGB128);
    storeOpaquePixel(w32.get(), 0, 0, w32.format(), p);
    EXPECT_EQ(w32.raw<float>(0, 0), (std::array<float, 4>{1.0f, 0.5f, 2.0f, -1.0f}));
}

TEST(PixelWorld, StoresOutsideTheWorldOrWithoutPixelsWriteNothing) {
    for (PF_PixelFormat format : kFormats) {
        TestWorld world(3, 2, format);
        const std::vector<uint8_t> before = world.bytes();
        const PixelRGBA p{1.0f, 1.0f, 1.0f, 1.0f};
        for (auto [x, y] : {std::pair{-1, 0}, std::pair{3, 0}, std::pair{0, -1},
                            std::pair{0, 2}, std::pair{INT_MIN, INT_MAX}}) {
            storePixel(world.get(), x, y, format, p);
            storeOpaquePixel(world.get(), x, y, format, p);
        }
        PF_EffectWorld noData = *world.get();
        noData.data = nullptr;
        storePixel(&noData, 0, 0, format, p);
        storePixel(nullptr, 0, 0, format, p);
        EXPECT_EQ(world.bytes(), before) << "format " << format;
    }
}

}  // namespace
}  // namespace tessaroon
