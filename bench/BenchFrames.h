// Realistic 1920 x 1080 frames for timing the smear.
#pragma once

#include <cstdint>
#include <vector>

#include "common/PixelRGBA.h"
#include "smear/OrderedSmearCpu.h"

namespace tessaroon::bench {

struct BenchFrame {
    int32_t width;
    int32_t height;
    std::vector<PixelRGBA> pixels;
    std::vector<float> vectorX;
    std::vector<float> vectorY;
    std::vector<float> depth;
    RenderSettings settings;

    SmearInput Input() const {
        return {pixels.data(), vectorX.data(), vectorY.data(), depth.data(), width, height};
    }
};

// Every pixel moves 32 px to the right over a smooth depth field.
BenchFrame MakePanFrame();

// Frames of any size for the scenes compositors meet, at the render settings'
// defaults (a plane unit is 32 px):
// - LongPan: a camera pan with parallax, every pixel moving right by 45 px
//   (far) to 230 px (near) at 1920 wide, scaled with the width;
// - SmallObjects: a resting background with many small discs moving 20 to 80
//   px (scaled) in every direction at random depths;
// - LongDiagonal: every pixel moving 128 px (scaled) down and to the right;
// - LayeredPan: a camera pan as a renderer gives it, depth layers with hard
//   edges (wall, hills, boxes, ground, posts), every pixel moving right by
//   45 px (far) to 265 px (near) at 1920 wide, scaled with the width.
enum class Scene { LongPan, SmallObjects, LongDiagonal, LayeredPan };
BenchFrame MakeSceneFrame(Scene scene, int32_t width, int32_t height);
const char* SceneName(Scene scene);

// The scene at `width` x width * 9 / 16, made once per process and kept.
const BenchFrame& SceneFrame(Scene scene, int32_t width);

// A resting background with many small objects moving fast in different
// directions at different depths.
BenchFrame MakeObjectsFrame();

}  // namespace tessaroon::bench
