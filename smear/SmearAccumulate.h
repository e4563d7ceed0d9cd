// The per-pixel smear, written once for the CPU and the device: a pixel walks
// the sources of its tile far to near and composites each one's soft segment
// over its own colour. The two forms differ only where their arithmetic does,
// in the form policies below: the multiply-add and the exponential.
#pragma once

#include <cmath>
#include <cstdint>

#include "common/DeviceCompat.h"
#include "common/RenderSettings.h"
#include "smear/ExactExp.h"
#include "smear/Source.h"

namespace tessaroon {

// The CPU's exponential: our own, correctly rounded where the falloff uses
// it, so a frame has the same bits on every platform and processor (C
// libraries' expf differ in the last bit, and glibc picks a variant per CPU).
inline float SmearExp(float v) { return ExactExp(v); }

// CPU: plain multiplies and adds (the build never contracts them) and our
// exponential.
struct SmearCpuForm {
    static float MulAdd(float a, float b, float c) { return a * b + c; }
    static float Exp(float v) { return SmearExp(v); }
};

// Device: fused multiply-add and the device exponential. Run on the host it
// fuses too, so it reproduces the device's multiply-adds bit for bit.
struct SmearDeviceForm {
    TESSAROON_HOST_DEVICE static float MulAdd(float a, float b, float c) {
#if defined(__CUDA_ARCH__)
        return fmaf(a, b, c);
#else
        return std::fma(a, b, c);
#endif
    }
    TESSAROON_HOST_DEVICE static float Exp(float v) {
#if defined(__CUDA_ARCH__)
        return expf(v);
#else
        return std::exp(v);
#endif
    }
};

// Four channels in the layer's own order; only the fourth is alpha.
struct SmearColour {
    float c0, c1, c2, alpha;
};

constexpr float kSmearMinWeight = 1e-7f;
constexpr float kExpFalloffFloor = 0.006737947f;  // e^-5
constexpr float kExpFalloffRange = 0.99326205f;   // 1 - e^-5

// For lo < hi. A NaN maps to lo, so a broken alpha or setting counts as
// nothing rather than spreading through every pixel it reaches. Written as
// two selects a compiler can turn into max and min.
TESSAROON_HOST_DEVICE inline float SmearClamp(float v, float lo, float hi) {
    const float atLeast = v > lo ? v : lo;
    return atLeast < hi ? atLeast : hi;
}

// The settings the walk reads, strength already clamped.
struct SmearTerms {
    bool depthOrdering;
    float strength;
    int32_t falloffCurve;
    float depthTolerance;
};

TESSAROON_HOST_DEVICE inline SmearTerms MakeSmearTerms(bool depthOrdering, float smearStrength,
                                                       int32_t falloffCurve, float depthTolerance) {
    return {depthOrdering, SmearClamp(smearStrength, 0.0f, 1.0f), falloffCurve, depthTolerance};
}

// The terms of a render's settings, read in this one place.
TESSAROON_HOST_DEVICE inline SmearTerms SmearTermsOf(const RenderSettings& s, bool depthOrdering) {
    return MakeSmearTerms(depthOrdering, s.smearStrength, s.falloffCurve, s.depthTolerance);
}

// Per-source quantities that do not depend on the receiving pixel.
struct SmearAxis {
    float ux, uy, halfLength;
};

TESSAROON_HOST_DEVICE inline SmearAxis SmearAxisOf(const Source& q) {
    return {q.dx / q.length, q.dy / q.length, q.length * 0.5f};
}

// The exponential falloff is (e^(-5 tau) - e^-5) / (1 - e^-5), clamped: the
// argument and the scaling are apart so a caller can batch the exponentials.
TESSAROON_HOST_DEVICE inline float SmearExpArgument(float tau) { return -5.0f * tau; }

TESSAROON_HOST_DEVICE inline float SmearExpFalloff(float e) {
    return SmearClamp((e - kExpFalloffFloor) / kExpFalloffRange, 0.0f, 1.0f);
}

// 1 Linear (and anything unknown), 2 Quadratic, 3 Cubic, 4 Exponential.
template <class Form>
TESSAROON_HOST_DEVICE inline float SmearFalloff(int32_t curve, float tau) {
    const float rest = 1.0f - tau;
    switch (curve) {
        case 2: return rest * rest;
        case 3: return rest * rest * rest;
        case 4: return SmearExpFalloff(Form::Exp(SmearExpArgument(tau)));
        default: return rest;
    }
}

// Fades a source that lies behind the receiving pixel, so far surfaces cannot
// bleed over near ones; within the tolerance the fade is a smoothstep.
TESSAROON_HOST_DEVICE inline float SmearDepthFactor(float pixelDepth, float sourceDepth,
                                                    float depthTolerance) {
    const float delta = pixelDepth - sourceDepth;
    if (delta <= 0.0f) return 1.0f;
    if (depthTolerance <= 0.0f) return 0.0f;
    const float r = SmearClamp(delta / depthTolerance, 0.0f, 1.0f);
    return 1.0f - (r * r) * (3.0f - 2.0f * r);
}

// Signed distance of pixel offset (ex, ey) across the segment's axis.
TESSAROON_HOST_DEVICE inline float SmearAcross(const SmearAxis& axis, float ex, float ey) {
    return axis.uy * ex - axis.ux * ey;
}

// Whether pixel offset (ex, ey) from a source lies within its segment: less
// than a pixel across it and less than half its length along it. If so, the
// cross-section ramp and tau, the position along the segment from the centre
// (0) to the end (1). Outside, the ramp or the falloff would be exactly 0.
template <class Form>
TESSAROON_HOST_DEVICE inline bool SmearReach(const SmearAxis& axis, float ex, float ey,
                                             float& ramp, float& tau) {
    ramp = 1.0f - std::fabs(SmearAcross(axis, ex, ey));
    if (ramp <= 0.0f) return false;
    const float along = std::fabs(Form::MulAdd(axis.ux, ex, axis.uy * ey));
    if (along >= axis.halfLength) return false;
    tau = SmearClamp(along / axis.halfLength, 0.0f, 1.0f);
    return true;
}

// Whether a source lies so far behind a receiving pixel that the depth test
// gives it a factor of 0 there: behind at all, at a tolerance of 0 or below;
// by the tolerance or more otherwise. The difference rounds monotonically, so
// the farthest of several pixels answers for them all.
TESSAROON_HOST_DEVICE inline bool SmearBlockedBehind(const SmearTerms& terms, float pixelDepth,
                                                     float sourceDepth) {
    if (!terms.depthOrdering) return false;
    const float delta = pixelDepth - sourceDepth;
    return terms.depthTolerance <= 0.0f ? delta > 0.0f : delta >= terms.depthTolerance;
}

// The depth test's factor for a source at a receiving pixel; 1 without depth
// ordering.
TESSAROON_HOST_DEVICE inline float SmearDepthFactorFor(const SmearTerms& terms, float pixelDepth,
                                                       float sourceDepth) {
    return terms.depthOrdering ? SmearDepthFactor(pixelDepth, sourceDepth, terms.depthTolerance)
                               : 1.0f;
}

// w from its parts in the formula's order: cross-section, falloff, strength,
// depth. A factor of 1 leaves the product's bits as they are.
TESSAROON_HOST_DEVICE inline float SmearScaledWeight(float ramp, float falloff, float depthFactor,
                                                     const SmearTerms& terms) {
    return ramp * falloff * terms.strength * depthFactor;
}

// The weight of a source at pixel offset (ex, ey) from it; 0 out of reach or
// blocked by the depth test, before the falloff is worked out.
template <class Form>
TESSAROON_HOST_DEVICE inline float SmearWeight(const SmearAxis& axis, float ex, float ey,
                                               float sourceDepth, float pixelDepth,
                                               const SmearTerms& terms) {
    float ramp = 0.0f, tau = 0.0f;
    if (!SmearReach<Form>(axis, ex, ey, ramp, tau)) return 0.0f;
    const float depthFactor = SmearDepthFactorFor(terms, pixelDepth, sourceDepth);
    if (depthFactor <= 0.0f) return 0.0f;
    return SmearScaledWeight(ramp, SmearFalloff<Form>(terms.falloffCurve, tau), depthFactor, terms);
}

// How much of what lies below a source's colour covers: its alpha clamped.
TESSAROON_HOST_DEVICE inline float SmearCoverage(const SmearColour& c) {
    return SmearClamp(c.alpha, 0.0f, 1.0f);
}

// The over operator on premultiplied colour: colour scaled by w alone, alpha
// above 1 only saturating coverage.
template <class Form>
TESSAROON_HOST_DEVICE inline void SmearCompositeCovered(SmearColour& acc, float w,
                                                        const SmearColour& c, float coverage) {
    const float alpha = w * coverage;
    if (alpha <= 0.0f) return;
    const float keep = 1.0f - alpha;
    acc.c0 = Form::MulAdd(w, c.c0, keep * acc.c0);
    acc.c1 = Form::MulAdd(w, c.c1, keep * acc.c1);
    acc.c2 = Form::MulAdd(w, c.c2, keep * acc.c2);
    acc.alpha = Form::MulAdd(keep, acc.alpha, alpha);
}

template <class Form>
TESSAROON_HOST_DEVICE inline void SmearComposite(SmearColour& acc, float w, const SmearColour& c) {
    SmearCompositeCovered<Form>(acc, w, c, SmearCoverage(c));
}

// One output pixel: its own colour at the bottom, then entries [first, end)
// of its tile in order, far to near. fetch(u, v) gives the colour of output
// grid pixel (u, v).
template <class Form, class Fetch>
TESSAROON_HOST_DEVICE inline SmearColour AccumulateSmear(const Fetch& fetch, int32_t x, int32_t y,
                                                         float pixelDepth, const Source* sources,
                                                         const int32_t* tileSources,
                                                         uint64_t first, uint64_t end,
                                                         const SmearTerms& terms) {
    SmearColour acc = fetch(x, y);
    for (uint64_t k = first; k < end; ++k) {
        const Source& q = sources[tileSources[k]];
        if (q.x == x && q.y == y) continue;  // a pixel never receives its own smear
        const float w = SmearWeight<Form>(SmearAxisOf(q), float(x - q.x), float(y - q.y), q.depth,
                                          pixelDepth, terms);
        if (w <= kSmearMinWeight) continue;  // before the colour is fetched
        SmearComposite<Form>(acc, w, fetch(q.x, q.y));
    }
    return acc;
}

}  // namespace tessaroon
