// Random frames for checking faster smear forms against the reference:
// vectors that cross tiles, resting and non-finite vectors, depth ties and
// broken depths, alpha 0 and above 1, NaN colours, every falloff curve.
#pragma once

#include <cstdint>
#include <vector>

#include "decode/PixelRGBA.h"
#include "smear/OrderedSmearCpu.h"

namespace tessaroon::testing {

struct RandomFrame {
    int32_t width;
    int32_t height;
    std::vector<PixelRGBA> pixels;
    std::vector<float> vectorX;  // plane units; times vectorScale gives pixels
    std::vector<float> vectorY;
    std::vector<float> depth;
    SmearSettings settings;

    float VectorScale() const { return settings.blurMultiplier * settings.maxDisplacement; }
    SmearInput Input() const {
        return {pixels.data(), vectorX.data(), vectorY.data(),
                settings.hasDepthLayer ? depth.data() : nullptr, width, height};
    }
};

RandomFrame MakeRandomFrame(uint32_t seed, int32_t width, int32_t height);

// Sizes that stress the tiling: single pixels, partial tiles, tiles exactly.
struct FrameSize {
    int32_t width;
    int32_t height;
};
std::vector<FrameSize> OracleFrameSizes();

}  // namespace tessaroon::testing
