// Every layer is sampled at its own origin offset from the output: output
// pixel (c, r) reads layer pixel (c + dx, r + dy), dx being the output's
// origin minus the layer's, with the layer's edges repeated outward.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "integration/RenderFixture.h"

namespace tessaroon::testing {
namespace {

constexpr int32_t kWidth = 24, kHeight = 12;

// Different on every pixel and in every channel the roads read.
void Gradient(HostWorld& w, int32_t salt) {
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            w.set(x, y,
                  {float(255 - x - salt), float(10 * x + salt), float(20 * y + salt),
                   float((x * 7 + y * 13 + salt) % 256)});
        }
    }
}

TEST_F(RenderTest, ViewsAndFallbackSampleTheirLayerAtItsOffset) {
    HostWorld source(kWidth, kHeight, PF_PixelFormat_ARGB32);
    HostWorld vectors(kWidth, kHeight, PF_PixelFormat_ARGB32);
    HostWorld depth(kWidth, kHeight, PF_PixelFormat_ARGB32);
    Gradient(source, 0);
    Gradient(vectors, 3);
    Gradient(depth, 5);
    host->setInt(kParamDepthChannel, 1);  // Red: the grey is the red byte itself
    const struct {
        const char* what;
        A_long outputMode;
        HostWorld* vectors;  // null: the fallback
        HostWorld* moved;
    } roads[] = {
        {"fallback, source layer", 1, nullptr, &source},
        {"raw vectors view, vector layer", 2, &vectors, &vectors},
        {"adjusted depth view, depth layer", 3, &vectors, &depth},
    };
    const struct {
        int32_t dx, dy;
    } offsets[] = {{10, 0}, {-10, 0}, {0, 5}, {0, -5}, {7, -3}, {-3, 7}, {-40, 30},
                   // Coordinate plus offset beyond int32: the far edge, not overflow.
                   {INT32_MAX, 0}, {0, INT32_MAX - 4}};
    for (const auto& road : roads) {
        SCOPED_TRACE(road.what);
        OutputMode(road.outputMode);
        Layers(&source, road.vectors, &depth);
        for (HostWorld* w : {&source, &vectors, &depth}) w->setOrigin(0, 0);
        HostWorld reference(kWidth, kHeight, PF_PixelFormat_ARGB32);
        ASSERT_EQ(Render(reference).err(), PF_Err_NONE);

        for (const auto& o : offsets) {
            SCOPED_TRACE("offset " + std::to_string(o.dx) + ", " + std::to_string(o.dy));
            constexpr int32_t kOutX = 5, kOutY = -4;
            for (HostWorld* w : {&source, &vectors, &depth}) w->setOrigin(kOutX, kOutY);
            road.moved->setOrigin(kOutX - o.dx, kOutY - o.dy);
            HostWorld output(kWidth, kHeight, PF_PixelFormat_ARGB32);
            output.setOrigin(kOutX, kOutY);
            ASSERT_EQ(Render(output).err(), PF_Err_NONE);
            EXPECT_TRUE(FrameIs(output, [&](int32_t x, int32_t y) {
                return reference.get(Clamp(int64_t{x} + o.dx, kWidth), Clamp(int64_t{y} + o.dy, kHeight));
            }));
        }
    }
}

TEST_F(RenderTest, FullRenderSamplesEachLayerAtItsOwnOffset) {
    constexpr int32_t kW = 40, kH = 36;
    HostWorld source(kW, kH, PF_PixelFormat_ARGB32);
    HostWorld vectors(kW, kH, PF_PixelFormat_ARGB32);
    HostWorld depth(kW, kH, PF_PixelFormat_ARGB32);
    FillBusy(source, vectors, depth, 29);
    Layers(&source, &vectors, &depth);
    HostWorld reference(kW, kH, PF_PixelFormat_ARGB32);
    const std::vector<uint8_t> want = RenderBytes(reference);

    // Each layer moved by its own amount inside a larger world; the strips
    // uncovered hold values that would show if read: white, long motion, nearest.
    constexpr int32_t kOutX = -37, kOutY = 21;
    const struct {
        const char* what;
        int32_t sx[3], sy[3];  // source, vectors, depth
    } cases[] = {
        {"each layer its own offset", {3, 11, 0}, {5, 0, 9}},
        {"same offset everywhere", {6, 6, 6}, {2, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto movedSource = Shifted(source, c.sx[0], c.sy[0], {255, 255, 255, 255});
        const auto movedVectors = Shifted(vectors, c.sx[1], c.sy[1], {255, 255, 0, 0});
        const auto movedDepth = Shifted(depth, c.sx[2], c.sy[2], {255, 255, 255, 255});
        movedSource->setOrigin(kOutX - c.sx[0], kOutY - c.sy[0]);
        movedVectors->setOrigin(kOutX - c.sx[1], kOutY - c.sy[1]);
        movedDepth->setOrigin(kOutX - c.sx[2], kOutY - c.sy[2]);
        Layers(movedSource.get(), movedVectors.get(), movedDepth.get());
        HostWorld output(kW, kH, PF_PixelFormat_ARGB32);
        output.setOrigin(kOutX, kOutY);
        EXPECT_EQ(RenderBytes(output), want);
    }
}

}  // namespace
}  // namespace tessaroon::testing
