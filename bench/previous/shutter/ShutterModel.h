// The "Shutter" blur model's constants and instants, written once for the
// CPU and the device. At N evenly spaced instants of the shutter every source
// pixel moves along its vector to where it is at that instant, lands in a
// depth-tested frame, what nothing covers is filled from the farther surface
// around it, and the N frames are averaged.
#pragma once

#include <cmath>
#include <cstdint>

#include "common/DeviceCompat.h"

namespace tessaroon::shutter_v1 {

// The model works in square tiles of this many pixels.
inline constexpr int32_t kShutterTileSize = 16;

// One instant per this many pixels of the longest vector, within the bounds.
inline constexpr float kShutterStepPixels = 2.5f;
inline constexpr int32_t kShutterMinInstants = 4;
inline constexpr int32_t kShutterMaxInstants = 128;
// A splat of at least this weight decides which surface is in front.
inline constexpr float kShutterFrontWeight = 0.05f;
// The fill averages only what lies within this depth of the farthest surface.
inline constexpr float kShutterFillDepthWindow = 0.05f;
// Below this confidence a pixel takes no part in the fill.
inline constexpr float kShutterFillMinConfidence = 1e-4f;

// A moving source on the frame grown by the guard band; the pixel it reads
// is the nearest in the frame.
struct ShutterSource {
    int32_t x, y;
};

// N for the longest vector's length L > 0.
inline int32_t ShutterInstants(float longest) {
    const float steps = std::ceil(longest / kShutterStepPixels);
    if (!(steps > float(kShutterMinInstants))) return kShutterMinInstants;
    if (steps > float(kShutterMaxInstants)) return kShutterMaxInstants;
    return int32_t(steps);
}

// t_k = -0.5 + (k + 0.5) / N: the instants sit at the middles of N equal
// parts of the shutter, no jitter.
TESSAROON_HOST_DEVICE inline float ShutterInstant(int32_t k, int32_t instants) {
    return -0.5f + (float(k) + 0.5f) / float(instants);
}

// Sources beyond the frame, the edge pixels repeated, reach this far in.
inline int32_t ShutterGuardBand(float longest) { return int32_t(std::ceil(longest * 0.5f)) + 1; }

}  // namespace tessaroon::shutter_v1
