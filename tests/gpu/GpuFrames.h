// Random float frames for GPU-versus-CPU comparisons, and the comparison.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <sstream>

#include "host/HostWorld.h"

namespace tessaroon::testing {

using host::HostWorld;

inline std::unique_ptr<HostWorld> FloatWorld(int32_t w, int32_t h, int32_t padPixels = 0,
                                             bool pixels = true) {
    return std::make_unique<HostWorld>(w, h, PF_PixelFormat_ARGB128, (w + padPixels) * 16,
                                       pixels);
}

// Source colours with alpha up to 1.2, raw vectors of up to `reach` pixels
// (a quarter of the pixels at rest), and depth in red.
struct RandomLayers {
    std::unique_ptr<HostWorld> source, vectors, depth;

    RandomLayers(uint32_t seed, int32_t w, int32_t h, float reach, int32_t pad = 3) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::uniform_real_distribution<float> motion(-reach, reach);
        source = FloatWorld(w, h, pad);
        vectors = FloatWorld(w, h, pad + 2);
        depth = FloatWorld(w, h, pad + 1);
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                const float a = unit(rng) * 1.2f;
                source->set(x, y, {a, unit(rng), unit(rng), unit(rng)});
                const bool rest = unit(rng) < 0.25f;
                vectors->set(x, y, {1.0f, rest ? 0.0f : motion(rng), rest ? 0.0f : motion(rng),
                                    0.0f});
                const float d = unit(rng);
                depth->set(x, y, {1.0f, d, d * 0.5f, 1.0f - d});
            }
        }
    }
};

// Largest difference over every channel; fails with the worst pixel shown.
inline void ExpectWorldsNear(const HostWorld& expected, const HostWorld& actual, float tolerance,
                             const char* what) {
    ASSERT_EQ(expected.width(), actual.width());
    ASSERT_EQ(expected.height(), actual.height());
    float worst = 0.0f;
    int32_t wx = 0, wy = 0;
    for (int32_t y = 0; y < expected.height(); ++y) {
        for (int32_t x = 0; x < expected.width(); ++x) {
            const host::Channels e = expected.get(x, y), a = actual.get(x, y);
            const float d[4] = {std::fabs(e.a - a.a), std::fabs(e.r - a.r), std::fabs(e.g - a.g),
                                std::fabs(e.b - a.b)};
            for (float v : d) {
                if (!(v <= worst)) {
                    worst = v;
                    wx = x;
                    wy = y;
                }
            }
        }
    }
    const host::Channels e = expected.get(wx, wy), a = actual.get(wx, wy);
    std::ostringstream at;
    at.precision(9);
    at << what << ": worst pixel (" << wx << ", " << wy << ") expected ARGB " << e.a << " "
       << e.r << " " << e.g << " " << e.b << ", got " << a.a << " " << a.r << " " << a.g << " "
       << a.b << ", difference " << worst;
    EXPECT_LE(worst, tolerance) << at.str();
}

}  // namespace tessaroon::testing
