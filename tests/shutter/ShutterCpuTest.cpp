// The Shutter model on the CPU, whole frames.
#include "shutter/ShutterCpu.h"

#include "shutter/ShutterEdgeBlocks.h"
#include "shutter/ShutterLines.h"
#include "shutter/ShutterSources.h"
#include "shutter/ShutterThreads.h"
#include "shutter/ShutterTiles.h"
#include "smear/SmearSimd.h"
#include "smear/SmearSources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace tessaroon {
namespace {

struct Frame {
    int32_t width, height;
    std::vector<PixelRGBA> pixels;
    std::vector<float> vectorX, vectorY, depth;
    RenderSettings settings = DefaultRenderSettings();

    Frame(int32_t w, int32_t h) : width(w), height(h) {
        const size_t n = size_t(w) * size_t(h);
        pixels.assign(n, PixelRGBA{0, 0, 0, 0});
        vectorX.assign(n, 0.0f);
        vectorY.assign(n, 0.0f);
        depth.assign(n, 0.0f);
        settings.blurModel = kBlurModelShutter;
        settings.maxDisplacement = 1.0f;
        settings.blurMultiplier = 1.0f;
        settings.hasDepthLayer = true;
    }
    SmearInput Input() const {
        return {pixels.data(), vectorX.data(), vectorY.data(), depth.data(), width, height};
    }
    std::vector<PixelRGBA> Render(unsigned threads, const AbortCheck& abort = {},
                                  int32_t* code = nullptr) const {
        std::vector<PixelRGBA> out(pixels.size(), PixelRGBA{-9, -9, -9, -9});
        WorkerPool pool(threads);
        const int32_t c = ShutterCpu(pool, settings, Input(), {out.data(), width, height}, abort);
        if (code != nullptr) *code = c;
        else EXPECT_EQ(c, kSmearDone);
        return out;
    }
};

// Objects moving every way at several depths over a resting, textured
// background, with broken values among them.
Frame Busy(uint32_t seed, int32_t w, int32_t h) {
    Frame f(w, h);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (size_t i = 0; i < f.pixels.size(); ++i) {
        const float a = unit(rng);
        f.pixels[i] = {unit(rng) * a, unit(rng) * a, unit(rng) * a, a};
        f.depth[i] = unit(rng) * 0.2f;
    }
    for (int k = 0; k < 6; ++k) {
        const int32_t cx = int32_t(rng() % uint32_t(w)), cy = int32_t(rng() % uint32_t(h));
        const float mx = (unit(rng) - 0.5f) * 40.0f, my = (unit(rng) - 0.5f) * 40.0f;
        const float d = 0.3f + unit(rng) * 0.7f;
        for (int32_t y = cy - 6; y <= cy + 6; ++y) {
            for (int32_t x = cx - 6; x <= cx + 6; ++x) {
                if (x < 0 || y < 0 || x >= w || y >= h) continue;
                const size_t i = size_t(y) * size_t(w) + size_t(x);
                f.vectorX[i] = mx;
                f.vectorY[i] = my;
                f.depth[i] = d;
            }
        }
    }
    f.vectorX[7] = std::numeric_limits<float>::quiet_NaN();
    f.depth[9] = std::numeric_limits<float>::infinity();
    return f;
}

bool SameBits(const std::vector<PixelRGBA>& a, const std::vector<PixelRGBA>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(PixelRGBA)) == 0;
}

// The frame as the device form gathers it, pixel by pixel on the host.
std::vector<PixelRGBA> Gathered(const Frame& f) {
    WorkerPool pool(1);
    const ShutterSources s =
        PrepareShutterSources(pool, f.width, f.height, f.vectorX.data(), f.vectorY.data(), f.depth.data(),
                              f.settings.blurMultiplier * f.settings.maxDisplacement);
    std::vector<float4> source, out(f.pixels.size());
    for (const PixelRGBA& p : f.pixels) source.push_back({p.blue, p.green, p.red, p.alpha});
    const ShutterTiling tiling = PlanShutterTiles(pool, s, kBandEntryBudget, kShutterDeviceTileSize);
    for (const ShutterTileRows& rows : tiling.bands) {
        const ShutterBand band = BuildShutterBand(pool, s, tiling, rows);
        const ShutterGatherArgs a{{source.data(), f.width, f.height, f.width, 0, 0},
                                  s.motionX.data(), s.motionY.data(), s.depth.data(), s.movers.data(),
                                  band.tileStart.data(), band.entries.data(), rows.first, rows.last,
                                  f.width, f.height, tiling.tilesX, f.settings.depthTolerance, out.data(),
                                  f.width};
        for (int32_t y = 0; y < (rows.last - rows.first) * kShutterDeviceTileSize; ++y) {
            for (int32_t x = 0; x < f.width; ++x) ShutterGatherThread(a, x, y);
        }
    }
    std::vector<PixelRGBA> frame;
    for (const float4& p : out) frame.push_back({p.z, p.y, p.x, p.w});
    return frame;
}

// Surfaces at several depths panning right 20 to 70 px, some of them
// drifting a little up or down, over a partly resting floor.
Frame Layered(int32_t w, int32_t h) {
    Frame f(w, h);
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            const int32_t layer = (x / 23 + y / 17) % 4;
            f.pixels[i] = {unit(rng), unit(rng), unit(rng), 1.0f};
            f.depth[i] = 0.2f * float(layer) + 0.01f * unit(rng);
            f.vectorX[i] = y > h - 8 ? 0.0f : 20.0f + 16.0f * float(layer) + unit(rng);
            f.vectorY[i] = layer == 2 ? 7.0f * (unit(rng) - 0.5f) : 0.0f;
        }
    }
    return f;
}

// The CPU form lands runs of pixels in vectors on every instruction set the
// processor has: each gives the bits of the device form's scalar gather.
TEST(ShutterCpu, EveryInstructionSetGivesTheGathersBits) {
    const SmearSimd before = ActiveSmearSimd();
    for (const Frame& f : {Busy(21, 67, 45), Layered(150, 75), Busy(22, 40, 130)}) {
        const std::vector<PixelRGBA> gathered = Gathered(f);
        for (const SmearSimd path : AvailableSmearSimd()) {
            ForceSmearSimdForTesting(path);
            EXPECT_TRUE(SameBits(f.Render(2), gathered)) << f.width << "x" << f.height << ", " << SmearSimdName(path);
        }
    }
    ForceSmearSimdForTesting(before);
}

// The walk to the edge behind a hole, a vector of steps at a time: the
// scalar walk's step on every path, whether the edge falls on a block's first
// step (against the block before), mid-block, on no step, or the look leaves
// the frame or ends first. The frame's edge blocks skip only walks that find
// none.
TEST(ShutterCpu, EveryInstructionSetFindsTheScalarEdgeStep) {
    struct Field {
        int32_t w, h;
        std::vector<float> depth;
    };
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Small plateaus with hard falls and rises, a slope, and noise.
    Field busy{61, 43, {}};
    for (int32_t y = 0; y < busy.h; ++y) {
        for (int32_t x = 0; x < busy.w; ++x) {
            const int32_t band = (x / 7 + y / 5) % 5;
            busy.depth.push_back(0.15f * float(band) + (band == 3 ? 0.01f * float(x % 7) : 0.0f) +
                                 0.002f * unit(rng));
        }
    }
    // A gentle slope with a near box, a far one and a one-pixel pit: most
    // walks cross no fall at all.
    Field sparse{150, 90, {}};
    for (int32_t y = 0; y < sparse.h; ++y) {
        for (int32_t x = 0; x < sparse.w; ++x) {
            float d = 0.3f + 0.002f * float(x);
            if (x >= 60 && x < 100 && y >= 30 && y < 60) d = 0.8f;
            if (x >= 20 && x < 40 && y >= 62 && y < 80) d = 0.2f;
            if (x == 130 && y == 20) d = 0.0f;
            sparse.depth.push_back(d);
        }
    }
    const struct {
        float mx, my;
    } motions[] = {{30.0f, 0.0f}, {-30.0f, 0.0f}, {0.0f, 17.0f}, {12.5f, -40.0f}, {-7.3f, -2.1f},
                   {400.0f, 3.0f}, {0.004f, 0.0f}, {63.0f, 64.0f}};
    WorkerPool pool(2);
    for (const Field& f : {busy, sparse}) {
        SCOPED_TRACE(std::to_string(f.w) + "x" + std::to_string(f.h));
        const auto depthAt = [&](int32_t u, int32_t v) { return f.depth[size_t(v) * size_t(f.w) + size_t(u)]; };
        const ShutterEdgeBlocks blocks(pool, f.depth.data(), f.w, f.h);
        int32_t edges = 0, none = 0, skipped = 0;
        for (const SmearSimd path : AvailableSmearSimd()) {
            const ShutterEdgeKernel lanes = ShutterLaneKernelsFor(path).edgeStep;
            for (const auto& [mx, my] : motions) {
                for (const float sign : {1.0f, -1.0f}) {
                    for (int32_t y = 0; y < f.h; ++y) {
                        for (int32_t x = 0; x < f.w; ++x) {
                            const ShutterLook l = ShutterLookOf(f.w, f.h, mx, my, sign, depthAt(x, y));
                            const int32_t want = ShutterEdgeStep(depthAt, f.w, f.h, x, y, l, 0.05f);
                            ASSERT_EQ(lanes(f.depth.data(), f.w, f.h, x, y, l, 0.05f), want)
                                << SmearSimdName(path) << " at " << x << "," << y << " moving " << mx << ","
                                << my << " sign " << sign;
                            ++(want > 0 ? edges : none);
                            if (!blocks.MayMeetEdge(l, x, y, 0.05f)) {
                                ASSERT_EQ(want, 0) << "skipped at " << x << "," << y << " moving " << mx << "," << my
                                                   << " sign " << sign;
                                ++skipped;
                            }
                        }
                    }
                }
            }
        }
        EXPECT_GT(edges, 1000);
        EXPECT_GT(none, 1000);
        EXPECT_GT(skipped, 1000);
    }
}

// Enough movers for the sort to split them over parts, with many equal
// depths: nearest first, ties in scan order, on every part count.
TEST(ShutterCpu, MoversAreInCompositeOrderOnAnyPartCount) {
    Frame f = Busy(9, 420, 400);
    for (size_t i = 0; i < f.depth.size(); ++i) {
        f.depth[i] = float(i * 7919 % 13) / 13.0f;
        f.vectorX[i] = 2.5f;
        f.vectorY[i] = -1.0f;
    }
    std::vector<ShutterMover> first;
    for (const unsigned threads : {1u, 2u, 5u}) {
        WorkerPool pool(threads);
        const ShutterSources s = PrepareShutterSources(pool, f.width, f.height, f.vectorX.data(), f.vectorY.data(),
                                                       f.depth.data(), 1.0f);
        ASSERT_GT(s.movers.size(), size_t{2} * 65536);
        for (size_t k = 1; k < s.movers.size(); ++k) {
            ASSERT_TRUE(ShutterMoverBefore(s.movers[k - 1], s.movers[k])) << k << " on " << threads;
        }
        if (first.empty()) first.assign(s.movers.begin(), s.movers.end());
        EXPECT_EQ(std::memcmp(first.data(), s.movers.data(), first.size() * sizeof(ShutterMover)), 0) << threads;
    }
}

TEST(ShutterCpu, TheSameBitsWhateverTheThreadCount) {
    for (const auto& [w, h] : {std::pair{67, 45}, {16, 16}, {1, 30}, {130, 3}}) {
        const Frame f = Busy(uint32_t(w * h), w, h);
        const std::vector<PixelRGBA> one = f.Render(1);
        for (unsigned threads : {2u, 3u, 16u}) {
            EXPECT_TRUE(SameBits(one, f.Render(threads))) << w << "x" << h << " on " << threads;
        }
    }
}

TEST(ShutterCpu, WhatNothingMovesNearIsTheSourceExactly) {
    Frame f = Busy(3, 90, 70);
    // Keep the motion in the upper left: tiles far from it keep their pixels.
    for (size_t i = 0; i < f.pixels.size(); ++i) {
        const int32_t x = int32_t(i % 90), y = int32_t(i / 90);
        if (x >= 20 || y >= 20) f.vectorX[i] = f.vectorY[i] = 0.0f;
    }
    f.vectorX[0] = 6.0f;
    const std::vector<PixelRGBA> out = f.Render(2);
    for (int32_t y = 48; y < 70; ++y) {
        for (int32_t x = 48; x < 90; ++x) {
            const size_t i = size_t(y) * 90 + size_t(x);
            ASSERT_EQ(std::memcmp(&out[i], &f.pixels[i], sizeof(PixelRGBA)), 0) << x << "," << y;
        }
    }
    // Without any motion the frame is the source, bit for bit.
    Frame still = Busy(4, 33, 21);
    std::fill(still.vectorX.begin(), still.vectorX.end(), 0.0f);
    std::fill(still.vectorY.begin(), still.vectorY.end(), 0.0f);
    EXPECT_TRUE(SameBits(still.Render(2), still.pixels));
}

TEST(ShutterCpu, AMovingDotSpreadsItsCoverageEvenlyAlongItsPath) {
    // A white dot moving 8 px right over transparent black: its square spends
    // an eighth of the shutter over each pixel of its path, half that over
    // the two at its ends, and leaves nothing of itself where it started.
    Frame f(32, 5);
    const size_t dot = 2 * 32 + 16;
    f.pixels[dot] = {1, 1, 1, 1};
    f.vectorX[dot] = 8.0f;
    f.depth[dot] = 1.0f;
    const std::vector<PixelRGBA> out = f.Render(1);
    for (int32_t x = 0; x < 32; ++x) {
        const float expected = x >= 13 && x <= 19 ? 0.125f : (x == 12 || x == 20 ? 0.0625f : 0.0f);
        EXPECT_NEAR(out[2 * 32 + size_t(x)].alpha, expected, 1e-6f) << x;
        EXPECT_EQ(out[32 + size_t(x)].alpha, 0.0f) << "the row above, " << x;
    }
}

// A hard vertical edge moving 60 px over a resting background: the blurred
// edge is the exact linear ramp of the true motion blur, no steps in it.
TEST(ShutterCpu, ALongUniformMotionGivesTheAnalyticRamp) {
    Frame f(200, 3);
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 200; ++x) {
            const size_t i = size_t(y) * 200 + size_t(x);
            const bool bar = x >= 60 && x < 140;
            f.pixels[i] = bar ? PixelRGBA{1, 1, 1, 1} : PixelRGBA{0, 0, 0, 1};
            f.vectorX[i] = bar ? 60.0f : 0.0f;
            f.depth[i] = bar ? 0.9f : 0.1f;
        }
    }
    const std::vector<PixelRGBA> out = f.Render(2);
    float worst = 0.0f;
    for (int32_t x = 0; x < 200; ++x) {
        // The bar spans x = 59.5 to 139.5 at mid-shutter, its leading side
        // sweeping 109.5 to 169.5: the share of each pixel it covers,
        // averaged over the shutter.
        double covered = 0.0;
        for (int step = 0; step < 6000; ++step) {
            const double edge = 109.5 + 60.0 * (double(step) + 0.5) / 6000.0;
            const double trail = edge - 80.0;
            covered += std::clamp(std::min(edge - (double(x) - 0.5), (double(x) + 0.5) - trail), 0.0, 1.0);
        }
        worst = std::max(worst, float(std::fabs(double(out[200 + size_t(x)].red) - covered / 6000.0)));
    }
    EXPECT_LT(worst, 0.005f);
}

// Vectors of pixels whose squares never pass over a pixel leave that pixel
// bit for bit as it was: how far other things move never reaches it.
TEST(ShutterCpu, APixelDependsOnlyOnTheSourcesThatReachIt) {
    Frame f = Busy(11, 160, 90);
    const std::vector<PixelRGBA> before = f.Render(2);
    // Everything right of x = 100 moves elsewhere and faster, up to 30 px
    // (so it reaches no further left than x = 84); pixels left of that see
    // none of it, and the fast object's instants or guard band change nothing.
    Frame changed = f;
    std::mt19937 rng(5);
    for (size_t i = 0; i < changed.pixels.size(); ++i) {
        if (int32_t(i % 160) < 100) continue;
        changed.vectorX[i] = float(int32_t(rng() % 61) - 30) * 0.5f;
        changed.vectorY[i] = float(int32_t(rng() % 61) - 30) * 0.5f;
    }
    const std::vector<PixelRGBA> after = changed.Render(2);
    int differ = 0;
    for (int32_t y = 0; y < 90; ++y) {
        for (int32_t x = 0; x < 160; ++x) {
            const size_t i = size_t(y) * 160 + size_t(x);
            const bool same = std::memcmp(&before[i], &after[i], sizeof(PixelRGBA)) == 0;
            if (x < 60) {
                // Busy's objects move up to 28 px: left of 60 nothing changed reaches.
                ASSERT_TRUE(same) << x << "," << y;
            }
            differ += same ? 0 : 1;
        }
    }
    EXPECT_GT(differ, 1000) << "the change made no difference at all";
}

// What can land in the frame bounds the work, not how far things move: a
// pixel moving a million pixels, a long row moving thousands, one moving
// pixel in a large frame.
TEST(ShutterCpu, WorkScalesWithWhatLandsNotWithHowFarItMoves) {
    Frame one(1, 1);
    one.pixels[0] = {0.25f, 0.5f, 0.75f, 1.0f};
    one.vectorX[0] = 1e6f;
    // Its own edge repeated passes over it, a million copies summing to one
    // (each within a millionth of the shutter, so single precision shows).
    const PixelRGBA passed = one.Render(2)[0];
    EXPECT_NEAR(passed.green, 0.5f, 1e-3f);
    EXPECT_NEAR(passed.alpha, 1.0f, 1e-3f);

    Frame row(16384, 1);
    std::fill(row.pixels.begin(), row.pixels.end(), PixelRGBA{0.5f, 0.5f, 0.5f, 1.0f});
    std::fill(row.vectorX.begin(), row.vectorX.end(), 3000.0f);
    for (const PixelRGBA& p : row.Render(2)) ASSERT_NEAR(p.red, 0.5f, 1e-5f);

    Frame large(1920, 1080);
    const size_t mover = 540 * 1920 + 960;
    large.pixels[mover] = {1, 1, 1, 1};
    large.vectorX[mover] = 400.0f;
    large.depth[mover] = 1.0f;
    const std::vector<PixelRGBA> out = large.Render(2);
    for (size_t i = 0; i < out.size(); ++i) {
        const int32_t x = int32_t(i % 1920), y = int32_t(i / 1920);
        if (y == 540 && x >= 759 && x <= 1161) continue;
        ASSERT_EQ(std::memcmp(&out[i], &large.pixels[i], sizeof(PixelRGBA)), 0) << x << "," << y;
    }
}

TEST(ShutterCpu, CancelledAtAnyPollLeavesTheResult) {
    // Polls before the work and before each band come first; later ones are
    // the calling thread's between tiles, which only it takes on its own.
    const Frame f = Busy(5, 200, 200);
    for (const auto& [threads, stopAt] : {std::pair{2u, 1}, {2u, 2}, {1u, 5}, {1u, 20}}) {
        int polls = 0;
        int32_t code = -1;
        const std::vector<PixelRGBA> out = f.Render(threads, [&] { return ++polls == stopAt; }, &code);
        EXPECT_EQ(code, kSmearCancelled);
        EXPECT_EQ(polls, stopAt);
        for (const PixelRGBA& p : out) ASSERT_EQ(p.red, -9.0f);
    }
}

TEST(ShutterCpu, MotionFarBeyondTheFrameIsRefusedAtOnce) {
    // Every pixel moving a million pixels: copies of the frame's edges that
    // could land in it would number in the trillions. Counted before any is
    // made, the frame is refused for that instead of running for hours.
    Frame f = Busy(7, 64, 48);
    std::fill(f.vectorX.begin(), f.vectorX.end(), 1e6f);
    std::fill(f.vectorY.begin(), f.vectorY.end(), -1e6f);
    int32_t code = -1;
    const std::vector<PixelRGBA> out = f.Render(2, {}, &code);
    EXPECT_EQ(code, kSmearTooManySources);
    for (const PixelRGBA& p : out) ASSERT_EQ(p.red, -9.0f);
}

TEST(ShutterCpu, BadInputIsRefused) {
    const Frame f = Busy(6, 8, 8);
    std::vector<PixelRGBA> out(64);
    WorkerPool pool(1);
    EXPECT_EQ(ShutterCpu(pool, f.settings, f.Input(), {nullptr, 8, 8}, {}), kSmearBadInput);
    EXPECT_EQ(ShutterCpu(pool, f.settings, f.Input(), {out.data(), 7, 8}, {}), kSmearBadInput);
}

}  // namespace
}  // namespace tessaroon
