#include "decode/DepthDecode.h"

#include "decode/PixelWorld.h"

#include <cmath>
#include <cstddef>

namespace tessaroon {

float Luminance709(float red, float green, float blue) {
    const float redGreen = kLumaRed * red + kLumaGreen * green;
    return redGreen + kLumaBlue * blue;
}

float NormalizeDepth(float value, float blackPoint, float whitePoint, bool invert) {
    const float v = SanitizeValue(value);
    float range = whitePoint - blackPoint;
    // Nearly equal points would divide by almost nothing; a unit range keeps
    // the result a plain clamp of the distance from the black point.
    if (std::fabs(range) < kMinDepthRange) range = 1.0f;
    float t = (v - blackPoint) / range;
    if (t < 0.0f) {
        t = 0.0f;
    } else if (t > 1.0f) {
        t = 1.0f;
    }
    return invert ? 1.0f - t : t;
}

namespace {

float SelectChannel(const PixelRGBA& p, int32_t channel) {
    switch (channel) {
        case kDepthChannelRed: return p.red;
        case kDepthChannelGreen: return p.green;
        case kDepthChannelBlue: return p.blue;
        case kDepthChannelAlpha: return p.alpha;
        default: return Luminance709(p.red, p.green, p.blue);
    }
}

}  // namespace

float DepthValue(const RenderSettings& s, const PF_EffectWorld* depth, int32_t col, int32_t row) {
    const PixelRGBA p = fetchPixel(depth, OffsetCoordinate(col, s.depthOffsetX),
                                   OffsetCoordinate(row, s.depthOffsetY), s.pixelFormat);
    return NormalizeDepth(SelectChannel(p, s.depthChannel), s.depthBlackPoint,
                          s.depthWhitePoint, s.invertDepth);
}

void DecodeDepthRows(const DepthDecodeInput& in, int32_t beginRow, int32_t endRow) {
    for (int32_t row = beginRow; row < endRow; ++row) {
        float* out = in.depthPlane + size_t(row) * size_t(in.width);
        for (int32_t col = 0; col < in.width; ++col) {
            out[col] = DepthValue(*in.settings, in.depth, col, row);
        }
    }
}

}  // namespace tessaroon
