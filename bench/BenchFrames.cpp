#include "BenchFrames.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <utility>

namespace tessaroon::bench {

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int32_t kObjects = 600;

// The render settings' defaults: 64 px displacement at multiplier 0.5, so a
// plane unit is 32 px; exponential falloff; depth ordering on.
RenderSettings DefaultSettings() {
    RenderSettings s = DefaultRenderSettings();
    s.hasDepthLayer = true;
    return s;
}

BenchFrame Blank(int32_t width = 1920, int32_t height = 1080) {
    BenchFrame f{width, height, {}, {}, {}, {}, DefaultSettings()};
    const size_t n = size_t(width) * size_t(height);
    f.pixels.resize(n);
    f.vectorX.assign(n, 0.0f);
    f.vectorY.assign(n, 0.0f);
    f.depth.assign(n, 0.0f);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const float fx = float(x), fy = float(y);
            f.pixels[size_t(y * width + x)] = {0.5f + 0.5f * std::sin(fx * 0.05f),
                                                0.5f + 0.5f * std::cos(fy * 0.07f),
                                                0.5f + 0.25f * std::sin((fx + fy) * 0.01f), 1.0f};
        }
    }
    return f;
}

BenchFrame Objects(int32_t width, int32_t height, int32_t count) {
    BenchFrame f = Blank(width, height);
    const float scale = float(width) / 1920.0f;
    std::fill(f.depth.begin(), f.depth.end(), 0.05f);
    struct Disc {
        float cx, cy, radius, depth, vx, vy;
        PixelRGBA colour;
    };
    std::mt19937 rng(2024);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    std::vector<Disc> discs;
    for (int32_t i = 0; i < count; ++i) {
        const float angle = uniform(0.0f, 6.2831853f), speed = uniform(20.0f, 80.0f) * scale;
        discs.push_back({uniform(0.0f, float(width)), uniform(0.0f, float(height)),
                         uniform(6.0f, 30.0f) * scale, uniform(0.1f, 1.0f), speed * std::cos(angle) / 32.0f,
                         speed * std::sin(angle) / 32.0f,
                         {uniform(0, 1), uniform(0, 1), uniform(0, 1), 1.0f}});
    }
    // Far first, so nearer discs cover farther ones as a renderer would.
    std::sort(discs.begin(), discs.end(), [](const Disc& a, const Disc& b) { return a.depth < b.depth; });
    for (const Disc& d : discs) {
        const int32_t x0 = std::max(0, int32_t(d.cx - d.radius)), x1 = std::min(width - 1, int32_t(d.cx + d.radius));
        const int32_t y0 = std::max(0, int32_t(d.cy - d.radius)), y1 = std::min(height - 1, int32_t(d.cy + d.radius));
        for (int32_t y = y0; y <= y1; ++y) {
            for (int32_t x = x0; x <= x1; ++x) {
                const float ex = float(x) - d.cx, ey = float(y) - d.cy;
                if (ex * ex + ey * ey > d.radius * d.radius) continue;
                const size_t i = size_t(y * width + x);
                f.pixels[i] = d.colour;
                f.depth[i] = d.depth;
                f.vectorX[i] = d.vx;
                f.vectorY[i] = d.vy;
            }
        }
    }
    return f;
}

// A camera pan as a renderer gives it: a far wall, hills, boxes, ground and
// posts, each a depth layer with hard edges, every pixel moving right by 45 px
// (the wall) to 265 px (the nearest ground and posts) at 1920 wide.
BenchFrame LayeredPan(int32_t width, int32_t height) {
    BenchFrame f = Blank(width, height);
    const float scale = float(width) / 1920.0f;
    const float w = float(width), h = float(height);
    std::mt19937 rng(1873);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    struct Box {
        float x0, y0, x1, y1, depth;
    };
    std::vector<Box> boxes, posts;
    for (int32_t i = 0; i < 24; ++i) {
        const float x = uniform(0.0f, w), y = uniform(0.3f * h, 0.75f * h);
        boxes.push_back({x, y, x + uniform(60.0f, 200.0f) * scale, y + uniform(60.0f, 200.0f) * scale,
                         uniform(0.45f, 0.65f)});
    }
    std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.depth < b.depth; });
    for (float x = uniform(0.0f, 300.0f) * scale; x < w; x += uniform(250.0f, 400.0f) * scale) {
        posts.push_back({x, 0.15f * h, x + uniform(40.0f, 80.0f) * scale, h, 0.9f});
    }
    for (int32_t y = 0; y < height; ++y) {
        const float fy = float(y);
        for (int32_t x = 0; x < width; ++x) {
            const float fx = float(x);
            float depth = 0.1f;  // the wall: 1 nearest, as the depth pass holds it
            float tint = 0.6f;
            if (fy > h * (0.4f + 0.06f * std::sin(fx * 0.008f / scale))) depth = 0.3f, tint = 0.8f;
            for (const Box& b : boxes) {
                if (fx >= b.x0 && fx < b.x1 && fy >= b.y0 && fy < b.y1) depth = b.depth, tint = b.depth;
            }
            // The ground comes nearer towards the frame's bottom edge.
            const float ground = 0.75f * h;
            if (fy >= ground) depth = 0.7f + 0.2f * (fy - ground) / (h - ground), tint = 1.0f;
            for (const Box& b : posts) {
                if (fx >= b.x0 && fx < b.x1 && fy >= b.y0) depth = b.depth, tint = 0.3f;
            }
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            f.depth[i] = depth;
            f.vectorX[i] = (45.0f + 220.0f * (depth - 0.1f) / 0.8f) * scale / 32.0f;
            f.pixels[i].red *= tint;
            f.pixels[i].blue *= 1.0f - 0.5f * tint;
        }
    }
    return f;
}

}  // namespace

BenchFrame MakePanFrame() {
    BenchFrame f = Blank();
    std::fill(f.vectorX.begin(), f.vectorX.end(), 1.0f);
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            f.depth[size_t(y * kWidth + x)] =
                0.2f + 0.6f * float(y) / float(kHeight) + 0.1f * std::sin(float(x) * 0.01f);
        }
    }
    return f;
}


BenchFrame MakeObjectsFrame() { return Objects(kWidth, kHeight, kObjects); }

BenchFrame MakeSceneFrame(Scene scene, int32_t width, int32_t height) {
    const float scale = float(width) / 1920.0f;
    switch (scene) {
        case Scene::SmallObjects:
            return Objects(width, height, int32_t(float(kObjects) * scale * scale));
        case Scene::LongDiagonal: {
            BenchFrame f = Blank(width, height);
            const float component = 128.0f * scale / std::sqrt(2.0f) / 32.0f;
            std::fill(f.vectorX.begin(), f.vectorX.end(), component);
            std::fill(f.vectorY.begin(), f.vectorY.end(), component);
            for (size_t i = 0; i < f.depth.size(); ++i) f.depth[i] = 0.3f + 0.4f * float(i % 7) / 7.0f;
            return f;
        }
        case Scene::LayeredPan:
            return LayeredPan(width, height);
        case Scene::LongPan:
        default: {
            BenchFrame f = Blank(width, height);
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    // Depth and parallax together: nearer surfaces move further.
                    const float near = 0.5f + 0.35f * std::sin(float(x) * 0.004f / scale) *
                                                  std::cos(float(y) * 0.006f / scale);
                    const size_t i = size_t(y) * size_t(width) + size_t(x);
                    f.depth[i] = 0.1f + 0.8f * near;
                    f.vectorX[i] = (45.0f + 185.0f * near) * scale / 32.0f;
                }
            }
            return f;
        }
    }
}

const char* SceneName(Scene scene) {
    switch (scene) {
        case Scene::SmallObjects: return "objects";
        case Scene::LongDiagonal: return "diagonal";
        case Scene::LayeredPan: return "layers";
        default: return "pan";
    }
}

const BenchFrame& SceneFrame(Scene scene, int32_t width) {
    static std::map<std::pair<Scene, int32_t>, std::unique_ptr<BenchFrame>> frames;
    auto& f = frames[{scene, width}];
    if (!f) f = std::make_unique<BenchFrame>(MakeSceneFrame(scene, width, width * 9 / 16));
    return *f;
}

}  // namespace tessaroon::bench
