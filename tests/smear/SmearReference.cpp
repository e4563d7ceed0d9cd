#include "SmearReference.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "smear/ExactExp.h"

namespace tessaroon::reference {

namespace {

float Clamp(float v, float lo, float hi) {
    if (std::isnan(v)) return lo;
    return std::min(std::max(v, lo), hi);
}

float Component(const float* plane, size_t i, float scale) {
    if (plane == nullptr) return 0.0f;
    float v = scale * plane[i];
    if (std::isnan(v) || std::isinf(v)) v = 0.0f;
    return Clamp(v, -1000000.0f, 1000000.0f);
}

// The CPU uses our correctly rounded exponential; the device form run on the
// host uses the C library's.
float Falloff(int32_t curve, float tau, bool deviceForm) {
    if (curve == 2) return (1.0f - tau) * (1.0f - tau);
    if (curve == 3) return (1.0f - tau) * (1.0f - tau) * (1.0f - tau);
    if (curve == 4) {
        const float e = deviceForm ? std::exp(-5.0f * tau) : ExactExp(-5.0f * tau);
        return Clamp((e - 0.006737947f) / 0.99326205f, 0.0f, 1.0f);
    }
    return 1.0f - tau;
}

float MulAdd(bool fused, float a, float b, float c) { return fused ? std::fma(a, b, c) : a * b + c; }

}  // namespace

ReferenceSources BuildReferenceSources(int32_t width, int32_t height, const float* vectorX,
                                       const float* vectorY, const float* depthPlane,
                                       bool depthOrdering, int32_t orderingPrecision,
                                       float vectorScale) {
    ReferenceSources out;
    const int32_t p = std::min(std::max(orderingPrecision, 256), 262144);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            float u = 0.0f;
            if (depthOrdering && depthPlane != nullptr) {
                const float d = depthPlane[i];
                u = (std::isnan(d) || std::isinf(d) || d < 0.0f) ? 0.0f : std::min(d, 1.0f);
            }
            out.depth.push_back(u);
            int32_t k = int32_t(u * float(p));
            k = std::min(k, p - 1);
            const float dx = Component(vectorX, i, vectorScale);
            const float dy = Component(vectorY, i, vectorScale);
            const float length = std::sqrt(dy * dy + dx * dx);
            if (length < 0.0001f) continue;
            out.sources.push_back({x, y, k, dx, dy, length, u});
        }
    }
    std::stable_sort(out.sources.begin(), out.sources.end(),
                     [](const Source& a, const Source& b) { return a.depthKey < b.depthKey; });
    return out;
}

std::vector<PixelRGBA> ReferenceSmear(const std::vector<PixelRGBA>& pixels, int32_t width,
                                      int32_t height, const ReferenceSources& sources,
                                      const ReferenceSettings& s) {
    std::vector<PixelRGBA> out(pixels.size());
    const float strength = Clamp(s.smearStrength, 0.0f, 1.0f);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            PixelRGBA a = pixels[i];
            for (const Source& q : sources.sources) {
                if (q.x == x && q.y == y) continue;
                const float ex = float(x - q.x);
                const float ey = float(y - q.y);
                const float ux = q.dx / q.length;
                const float uy = q.dy / q.length;
                const float along = std::fabs(MulAdd(s.fused, ux, ex, uy * ey));
                const float across = uy * ex - ux * ey;
                const float tau = Clamp(along / (q.length * 0.5f), 0.0f, 1.0f);
                float w = Clamp(1.0f - std::fabs(across), 0.0f, 1.0f) *
                          Falloff(s.falloffCurve, tau, s.fused) * strength;
                if (s.depthOrdering) {
                    const float delta = sources.depth[i] - q.depth;
                    float factor = 1.0f;
                    if (delta > 0.0f) {
                        if (s.depthTolerance <= 0.0f) {
                            factor = 0.0f;
                        } else {
                            const float r = Clamp(delta / s.depthTolerance, 0.0f, 1.0f);
                            factor = 1.0f - r * r * (3.0f - 2.0f * r);
                        }
                    }
                    w = w * factor;
                }
                if (w <= 1e-7f) continue;
                const PixelRGBA c = pixels[size_t(q.y) * size_t(width) + size_t(q.x)];
                const float alpha = w * Clamp(c.alpha, 0.0f, 1.0f);
                if (alpha <= 0.0f) continue;
                a.red = MulAdd(s.fused, w, c.red, (1.0f - alpha) * a.red);
                a.green = MulAdd(s.fused, w, c.green, (1.0f - alpha) * a.green);
                a.blue = MulAdd(s.fused, w, c.blue, (1.0f - alpha) * a.blue);
                a.alpha = MulAdd(s.fused, 1.0f - alpha, a.alpha, alpha);
            }
            out[i] = a;
        }
    }
    return out;
}

bool SameBits(float a, float b) {
    if (std::isnan(a) && std::isnan(b)) return true;
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SamePixel(const PixelRGBA& a, const PixelRGBA& b) {
    return SameBits(a.red, b.red) && SameBits(a.green, b.green) && SameBits(a.blue, b.blue) &&
           SameBits(a.alpha, b.alpha);
}

}  // namespace tessaroon::reference
