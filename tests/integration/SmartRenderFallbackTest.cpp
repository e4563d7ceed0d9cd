// The final render without motion vectors: the source at 75 % under a 25 %
// orange veil, deeper orange when a depth layer arrives; and the frame read
// and written as 8-bit when the world suite is missing.
#include <cstring>
#include <functional>
#include <string>

#include "integration/RenderFixture.h"

namespace tessaroon::testing {
namespace {

using host::Callback;

TEST_F(RenderTest, TintedFallbackVeilsEverySourcePixel) {
    // Veil products formed first in float: 0.25 x (0.9, 0.7 or 0.5, 0.1).
    const float tintR = 0.25f * 0.9f;
    const float tintG = 0.25f * 0.7f;
    const float tintGDepth = 0.25f * 0.5f;
    const float tintB = 0.25f * 0.1f;
    const struct {
        const char* what;
        PF_PixelFormat format;
        Channels source;
        Channels want;         // no depth layer
        float wantGreenDepth;  // green with a depth layer
    } cases[] = {
        // 0.75 x 200/255 + 0.225 = 0.8132 -> 207.4; 100 -> 119.6 (106.9 with depth); 0 -> 6.4.
        {"8-bit example", PF_PixelFormat_ARGB32, {255, 200, 100, 0}, {255, 207, 119, 6}, 106},
        // Alpha passes through untouched, 0 included.
        {"8-bit alpha 0", PF_PixelFormat_ARGB32, {0, 200, 100, 0}, {0, 207, 119, 6}, 106},
        // 0.975, 0.925 (0.875), 0.775 of full scale.
        {"8-bit white", PF_PixelFormat_ARGB32, {255, 255, 255, 255}, {255, 248, 235, 197}, 223},
        {"16-bit white",
         PF_PixelFormat_ARGB64,
         {32768, 32768, 32768, 32768},
         {32768, 31948, 30310, 25395},
         28672},
        // The veil alone: 0.225, 0.175 (0.125), 0.025 of 32768.
        {"16-bit transparent black",
         PF_PixelFormat_ARGB64,
         {0, 0, 0, 0},
         {0, 7372, 5734, 819},
         4096},
        // Float keeps values beyond 0..1 on both sides.
        {"float",
         PF_PixelFormat_ARGB128,
         {0.5f, 2.0f, -1.0f, 0.5f},
         {0.5f, 0.75f * 2.0f + tintR, 0.75f * -1.0f + tintG, 0.75f * 0.5f + tintB},
         0.75f * -1.0f + tintGDepth},
        {"float alpha 0",
         PF_PixelFormat_ARGB128,
         {0.0f, 1.0f, 1.0f, 1.0f},
         {0.0f, 0.75f + tintR, 0.75f + tintG, 0.75f + tintB},
         0.75f + tintGDepth},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HostWorld source(5, 3, c.format);
        HostWorld depth(5, 3, c.format);
        source.fill(c.source);
        for (const bool withDepth : {false, true}) {
            SCOPED_TRACE(withDepth ? "with a depth layer" : "without a depth layer");
            Layers(&source, nullptr, withDepth ? &depth : nullptr);
            HostWorld output(5, 3, c.format);
            output.fill(kSentinel);
            ASSERT_EQ(Render(output).err(), PF_Err_NONE);
            Channels want = c.want;
            if (withDepth) want.g = c.wantGreenDepth;
            EXPECT_TRUE(FrameIs(output, [&](int32_t, int32_t) { return want; }));
        }
    }
}

TEST_F(RenderTest, AnAbsentOrPixellessLayerLeadsToTheFallback) {
    HostWorld source(6, 4, PF_PixelFormat_ARGB32);
    source.fill({255, 200, 100, 0});
    // Vectors that would move every pixel, and a depth layer, each usable.
    HostWorld vectors(6, 4, PF_PixelFormat_ARGB32);
    vectors.fill({255, 255, 0, 0});
    HostWorld depth(6, 4, PF_PixelFormat_ARGB32);
    depth.fill({255, 255, 255, 255});
    HostWorld noPixels(6, 4, PF_PixelFormat_ARGB32, 0, false);

    using Setup = std::function<void(host::Host&)>;
    const Setup none = [](host::Host&) {};
    const struct {
        const char* what;
        HostWorld* vectors;
        HostWorld* depth;
        Setup fault;
        float green;  // 119 without a depth layer, 106 with one
    } cases[] = {
        {"no vector layer chosen", nullptr, &depth, none, 106},
        {"vector world without pixels", &noPixels, &depth, none, 106},
        {"vector checkout refused", &vectors, &depth,
         [](host::Host& h) {
             h.fail(Callback::CheckoutLayerPixels, 4242, kParamMotionVectorsLayer);
         },
         106},
        {"depth world without pixels", nullptr, &noPixels, none, 119},
        {"depth checkout refused", nullptr, &depth,
         [](host::Host& h) { h.fail(Callback::CheckoutLayerPixels, 4242, kParamDepthMapLayer); },
         119},
        {"both checkouts refused", &vectors, &depth,
         [](host::Host& h) {
             h.fail(Callback::CheckoutLayerPixels, 4242, kParamMotionVectorsLayer);
             h.fail(Callback::CheckoutLayerPixels, 4343, kParamDepthMapLayer);
         },
         119},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host->clearFaults();
        Layers(&source, c.vectors, c.depth);
        c.fault(*host);
        HostWorld output(6, 4, PF_PixelFormat_ARGB32);
        const host::FrameResult r = Render(output);
        ASSERT_EQ(r.err(), PF_Err_NONE);
        const Channels want = {255, 207, c.green, 6};
        EXPECT_TRUE(FrameIs(output, [&](int32_t, int32_t) { return want; }));
    }
}

TEST_F(RenderTest, WithoutTheWorldSuiteTheFrameIsReadAndWrittenAsEightBit) {
    // 16-bit worlds whose first half of every row holds 8-bit pixels: read as
    // "argb" they are the fallback example, which must land in the output's
    // first half of every row, leaving the second half as it was.
    constexpr int32_t kWidth = 4, kHeight = 3;
    HostWorld source(kWidth, kHeight, PF_PixelFormat_ARGB64);
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < 2 * kWidth; ++x) {
            const uint8_t argb[4] = {255, 200, 100, 0};
            std::memcpy(source.row(y) + 4 * x, argb, 4);
        }
    }
    Layers(&source, nullptr, nullptr);
    HostWorld output(kWidth, kHeight, PF_PixelFormat_ARGB64);
    output.fill(kSentinel);
    const std::vector<uint8_t> before = output.storage();
    host->withholdSuite(kPFWorldSuite);

    const host::FrameResult r = Render(output);
    ASSERT_EQ(r.err(), PF_Err_NONE);
    EXPECT_STREQ(r.out.return_msg, "Not able to acquire AEFX Suite.");
    EXPECT_NE(r.out.out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE, 0);
    const size_t rowBytes = size_t(output.world()->rowbytes);
    for (int32_t y = 0; y < kHeight; ++y) {
        SCOPED_TRACE("row " + std::to_string(y));
        for (int32_t x = 0; x < kWidth; ++x) {
            const uint8_t* p = output.row(y) + 4 * x;
            EXPECT_EQ(p[0], 255);
            EXPECT_EQ(p[1], 207);
            EXPECT_EQ(p[2], 119);
            EXPECT_EQ(p[3], 6);
        }
        const size_t half = size_t(y) * rowBytes + 4 * kWidth;
        EXPECT_EQ(std::memcmp(output.storage().data() + half, before.data() + half, 4 * kWidth), 0);
    }
}

}  // namespace
}  // namespace tessaroon::testing
