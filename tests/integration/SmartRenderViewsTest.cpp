// The two diagnostic views, with and without their layers, in every depth:
// the raw vectors as they are stored and the adjusted depth as grey, both
// opaque.
#include <functional>
#include <string>

#include "integration/RenderFixture.h"

namespace tessaroon::testing {
namespace {

using host::Callback;

constexpr A_long kRawVectorsView = 2;
constexpr A_long kAdjustedDepthView = 3;

// Distinct per pixel, alpha included, so a wrong sample or a kept alpha shows.
Channels VectorPattern(const FormatCase& f, int32_t x, int32_t y) {
    switch (f.format) {
        case PF_PixelFormat_ARGB32:
            return {float(3 * x + y), float(40 * x), float(50 * y), float(255 - x)};
        case PF_PixelFormat_ARGB64:
            return {float(100 * y), float(4000 * x + 1), float(32768 - 5000 * y), float(x * y)};
        default:
            // Raw motion in pixels: negative and large values are part of it.
            return {0.25f, float(x) * -3.5f, 2000.0f + float(y), float(x + y) / 8.0f};
    }
}

TEST_F(RenderTest, RawVectorsViewShowsTheLayerOpaque) {
    OutputMode(kRawVectorsView);
    for (const FormatCase& f : kFormats) {
        SCOPED_TRACE(f.name);
        HostWorld source(6, 5, f.format);
        HostWorld vectors(6, 5, f.format);
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 6; ++x) vectors.set(x, y, VectorPattern(f, x, y));
        HostWorld noPixels(6, 5, f.format, 0, false);
        const Channels black = {f.full, 0, 0, 0};
        const std::function<Channels(int32_t, int32_t)> layer = [&](int32_t x, int32_t y) {
            Channels c = VectorPattern(f, x, y);
            c.a = f.full;
            return c;
        };
        const std::function<Channels(int32_t, int32_t)> opaqueBlack = [&](int32_t, int32_t) {
            return black;
        };
        const struct {
            const char* what;
            HostWorld* vectors;
            bool refuse;
            const std::function<Channels(int32_t, int32_t)>& want;
        } cases[] = {
            {"with the layer", &vectors, false, layer},
            {"no layer chosen", nullptr, false, opaqueBlack},
            {"a world without pixels", &noPixels, false, opaqueBlack},
            {"the checkout refused", &vectors, true, opaqueBlack},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            host->clearFaults();
            if (c.refuse) host->fail(Callback::CheckoutLayerPixels, 4242, kParamMotionVectorsLayer);
            Layers(&source, c.vectors, nullptr);
            HostWorld output(6, 5, f.format);
            output.fill(kSentinel);
            ASSERT_EQ(Render(output).err(), PF_Err_NONE);
            EXPECT_TRUE(FrameIs(output, c.want));
        }
    }
}

TEST_F(RenderTest, RawVectorsViewClampsOnlyTheIntegerDepths) {
    OutputMode(kRawVectorsView);
    HostWorld source(1, 1, PF_PixelFormat_ARGB128);
    HostWorld vectors(1, 1, PF_PixelFormat_ARGB128);
    vectors.set(0, 0, {-2.0f, -40.0f, 1e6f, 1.5f});
    Layers(&source, &vectors, nullptr);
    HostWorld output(1, 1, PF_PixelFormat_ARGB128);
    ASSERT_EQ(Render(output).err(), PF_Err_NONE);
    EXPECT_TRUE(PixelIs(output, 0, 0, {1.0f, -40.0f, 1e6f, 1.5f}));
}

TEST_F(RenderTest, AdjustedDepthViewShowsTheDepthAsOpaqueGrey) {
    OutputMode(kAdjustedDepthView);
    for (const FormatCase& f : kFormats) {
        SCOPED_TRACE(f.name);
        const float full = f.full;
        HostWorld source(3, 1, f.format);
        HostWorld depth(3, 1, f.format);
        // Default settings read luminance: white is 1 and black 0 exactly.
        depth.set(0, 0, {full, full, full, full});
        depth.set(1, 0, {full, 0, 0, 0});
        depth.set(2, 0, {0, full, full, full});  // alpha plays no part
        HostWorld noPixels(3, 1, f.format, 0, false);
        const float grey[3] = {full, 0, full};
        for (HostWorld* layer : {&depth, &noPixels, static_cast<HostWorld*>(nullptr)}) {
            for (const bool invert : {false, true}) {
                SCOPED_TRACE(std::string(layer == &depth      ? "with the layer"
                                         : layer == &noPixels ? "a world without pixels"
                                                              : "no layer chosen") +
                             (invert ? ", inverted" : ""));
                host->setInt(kParamInvertDepth, invert ? 1 : 0);
                Layers(&source, nullptr, layer);
                HostWorld output(3, 1, f.format);
                output.fill(kSentinel);
                ASSERT_EQ(Render(output).err(), PF_Err_NONE);
                // Without a depth layer the view is black, inverted or not.
                EXPECT_TRUE(FrameIs(output, [&](int32_t x, int32_t) {
                    float d = layer == &depth ? grey[x] : 0.0f;
                    if (layer == &depth && invert) d = full - d;
                    return Channels{full, d, d, d};
                }));
            }
        }
        host->setInt(kParamInvertDepth, 0);
    }
}

TEST_F(RenderTest, AdjustedDepthViewFollowsChannelPointsAndInversion) {
    OutputMode(kAdjustedDepthView);
    HostWorld source(4, 1, PF_PixelFormat_ARGB128);
    HostWorld depth(4, 1, PF_PixelFormat_ARGB128);
    // Green carries the value; each other channel holds something that would show.
    const float values[4] = {0.5f, 0.125f, 0.875f, 0.3f};
    for (int32_t x = 0; x < 4; ++x) depth.set(x, 0, {0.9f, 0.6f, values[x], 0.7f});
    Layers(&source, nullptr, &depth);
    host->setInt(kParamDepthChannel, 2);  // Green
    host->setFloat(kParamDepthBlackPoint, 0.25);
    host->setFloat(kParamDepthWhitePoint, 0.75);
    const struct {
        bool invert;
        float want[4];
    } cases[] = {
        // (v - 0.25) / 0.5, clamped: 0.3 gives 0.05 / 0.5 in float.
        {false, {0.5f, 0.0f, 1.0f, (0.3f - 0.25f) / 0.5f}},
        {true, {0.5f, 1.0f, 0.0f, 1.0f - (0.3f - 0.25f) / 0.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.invert ? "inverted" : "not inverted");
        host->setInt(kParamInvertDepth, c.invert ? 1 : 0);
        HostWorld output(4, 1, PF_PixelFormat_ARGB128);
        ASSERT_EQ(Render(output).err(), PF_Err_NONE);
        EXPECT_TRUE(FrameIs(output, [&](int32_t x, int32_t) {
            return Channels{1.0f, c.want[x], c.want[x], c.want[x]};
        }));
    }
}

}  // namespace
}  // namespace tessaroon::testing
