// The Shutter model's per-pixel arithmetic: coverage over slices, front-to-
// back compositing, and what a pixel shows where its own source has left it.
#include "shutter/ShutterPixel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tessaroon {
namespace {

constexpr float kTol = 0.005f;

ShutterColour Grey(float v, float alpha = 1.0f) { return {v, v, v, alpha}; }

// Coverage of pixel (x, y) by a mover, per slice, as the CPU and device forms
// take it.
std::vector<float> Coverage(const ShutterMover& m, int32_t x, int32_t y) {
    std::vector<float> slices(kShutterSlices, 0.0f);
    const ShutterPath path = ShutterPathOf(m);
    ShutterColumn col;
    if (!ShutterColumnOf(path, path.xMajor ? x : y, &col)) return slices;
    const float across = ShutterTent(col.b - float(path.xMajor ? y : x));
    for (int32_t k = ShutterSliceAt(col.t0); k <= ShutterSliceAt(col.t1); ++k) {
        slices[size_t(k)] = ShutterSliceCoverage(path, path.xMajor ? x : y, col, k) * across;
    }
    return slices;
}

// A surface of unit squares moving as one covers every pixel inside it
// exactly once in every slice: no seams between slices, no steps along the
// motion, whatever its direction and length.
TEST(ShutterPixel, AUniformlyMovingSurfaceCoversEachPixelOnceInEverySlice) {
    // Within float rounding; a motion of a hundredth of a pixel integrates a
    // hundredth of the tent per slice, so its rounding weighs more.
    const struct {
        float mx, my, tolerance;
    } motions[] = {{60.0f, 0.0f, 2e-5f},  {0.3f, 0.0f, 2e-5f},  {-17.25f, 9.5f, 2e-5f},
                   {3.0f, -41.7f, 2e-5f}, {12.0f, 12.0f, 2e-5f}, {0.01f, -0.004f, 5e-4f}};
    for (const auto& [mx, my, tolerance] : motions) {
        SCOPED_TRACE(std::to_string(mx) + "," + std::to_string(my));
        std::vector<float> total(kShutterSlices, 0.0f);
        for (int32_t y = -40; y <= 40; ++y) {
            for (int32_t x = -40; x <= 40; ++x) {
                const std::vector<float> c = Coverage({x, y, mx, my, 0.5f, 0}, 0, 0);
                for (int32_t k = 0; k < kShutterSlices; ++k) total[size_t(k)] += c[size_t(k)];
            }
        }
        for (int32_t k = 0; k < kShutterSlices; ++k) EXPECT_NEAR(total[size_t(k)], 1.0f, tolerance) << k;
    }
}

TEST(ShutterPixel, ALoneSquareCoversItsPathInProportionToItsTimeThere) {
    // A pixel per slice to the right: in slice k the square's centre sweeps
    // from -S/2 + k to -S/2 + 1 + k, so the pixel it starts on gets a
    // triangle's worth in the two slices either side of the middle.
    constexpr int32_t kHalf = kShutterSlices / 2;
    const ShutterMover m{0, 0, float(kShutterSlices), 0.0f, 1.0f, 0};
    float along = 0.0f;
    for (int32_t x = -kHalf - 2; x <= kHalf + 2; ++x) {
        const std::vector<float> c = Coverage(m, x, 0);
        for (float w : c) along += w;
        if (x == 0) {
            EXPECT_NEAR(c[kHalf - 1], 0.5f, 1e-6f);
            EXPECT_NEAR(c[kHalf], 0.5f, 1e-6f);
            EXPECT_EQ(c[0], 0.0f);
        }
        EXPECT_EQ(Coverage(m, x, 1), std::vector<float>(kShutterSlices, 0.0f)) << "a row off its path";
    }
    EXPECT_NEAR(along, float(kShutterSlices), 1e-4f);
}

// Surfaces arrive nearest first: a near one takes what it covers, sources
// within the tolerance of it are one surface, and farther ones take what is
// left, the rest is a hole.
TEST(ShutterPixel, CompositesSurfacesFrontToBack) {
    struct Source {
        float weight, grey, depth;
    };
    const struct {
        const char* what;
        std::vector<Source> sources;
        float colour, hole;
    } cases[] = {
        {"a near third over a far whole", {{0.3f, 1.0f, 0.9f}, {1.0f, 0.0f, 0.1f}}, 0.3f, 0.0f},
        {"one surface in two parts", {{0.5f, 1.0f, 0.9f}, {0.5f, 0.0f, 0.898f}}, 0.5f, 0.0f},
        {"a near surface hides all behind it", {{1.0f, 0.2f, 0.9f}, {1.0f, 1.0f, 0.5f}}, 0.2f, 0.0f},
        {"overlapping parts of one surface count once", {{0.8f, 1.0f, 0.9f}, {0.8f, 1.0f, 0.9f}}, 1.0f, 0.0f},
        {"partial cover leaves a hole", {{0.25f, 1.0f, 0.9f}, {0.25f, 1.0f, 0.2f}}, 0.5f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShutterSlice slice = ShutterEmptySlice();
        double acc[4] = {0.0, 0.0, 0.0, 0.0};
        for (const Source& s : c.sources) ShutterAdd(slice, acc, kTol, s.weight, Grey(s.grey), s.depth);
        ShutterClose(slice, acc);
        EXPECT_NEAR(acc[0], c.colour, 1e-6);
        EXPECT_NEAR(slice.free, c.hole, 1e-6f);
    }
}

// What shows where a pixel's own source has left: the surface past the
// first edge along the look, not the source's own sloping surface; nothing
// when there is no edge within the source's travel.
TEST(ShutterPixel, LooksPastTheEdgeItsSourceBelongsTo) {
    // One row: a far wall (0.1) at x < 4, a near surface sloping from 0.90
    // to 0.94 beyond, brighter further right.
    const int32_t width = 16;
    const auto depthAt = [](int32_t x, int32_t) { return x < 4 ? 0.1f : 0.9f + 0.004f * float(x - 4); };
    const auto colourAt = [](int32_t x, int32_t) { return Grey(x < 4 ? 0.25f : 1.0f); };
    const ShutterBehind behind = ShutterLookBehind(colourAt, depthAt, width, 1, 10, 0, 20.0f, 0.0f, -1.0f, kTol);
    EXPECT_EQ(behind.distance, 7.0f);
    EXPECT_EQ(behind.colour.c0, 0.25f);
    // Ahead it meets no edge before the frame ends.
    EXPECT_EQ(ShutterLookBehind(colourAt, depthAt, width, 1, 10, 0, 20.0f, 0.0f, 1.0f, kTol).distance, HUGE_VALF);
    // Too short a motion to have uncovered anything behind that edge.
    EXPECT_EQ(ShutterLookBehind(colourAt, depthAt, width, 1, 10, 0, 6.0f, 0.0f, -1.0f, kTol).distance, HUGE_VALF);

    // Where the edge cannot have passed by a slice's end, the hole is the
    // surface stretching: its own colour.
    ShutterHoles holes{behind, behind, Grey(1.0f), 20.0f};
    EXPECT_EQ(ShutterHoleColour(holes, kShutterSlices - 1).c0, 0.25f);  // 10 px travelled by the end
    EXPECT_EQ(ShutterHoleColour(holes, kShutterSlices / 2).c0, 1.0f);   // 1.25 px by then
}

}  // namespace
}  // namespace tessaroon
