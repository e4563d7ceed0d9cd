// The per-pixel arithmetic of the Shutter model, written once for the CPU and
// the device: the two depth layers a receiving pixel gathers at one instant,
// their resolution into a colour with a confidence, and the far-preferring
// fill's pull and push steps. Plain IEEE single-precision operations only, so
// both forms give the same bits for the same order of landings.
#pragma once

#include <cmath>
#include <cstdint>

#include "common/DeviceCompat.h"
#include "previous/shutter/ShutterModel.h"

namespace tessaroon::shutter_v1 {

// Premultiplied colour in the CPU pixel's channel order, alpha last.
struct ShutterColour {
    float c0, c1, c2, alpha;
};

// What one receiving pixel has gathered at one instant: the nearest depth
// among its splats of real weight, then the front layer (splats within the
// tolerance of it) and the back layer (the rest).
struct ShutterLayers {
    float front;  // D: -infinity until a splat of weight >= kShutterFrontWeight lands
    ShutterColour f;
    float fw;
    float fDepth;  // the front layer's largest depth
    ShutterColour b;
    float bw;
    float bDepth;
};

// The fill's view of a pixel: a colour (not scaled by the confidence), how
// much of it is known, and its depth.
struct ShutterSample {
    ShutterColour colour;
    float confidence;
    float depth;
};

TESSAROON_HOST_DEVICE inline float ShutterNegativeInfinity() { return -HUGE_VALF; }

TESSAROON_HOST_DEVICE inline ShutterLayers ShutterEmptyLayers() {
    const float none = ShutterNegativeInfinity();
    return {none, {0.0f, 0.0f, 0.0f, 0.0f}, 0.0f, none, {0.0f, 0.0f, 0.0f, 0.0f}, 0.0f, none};
}

// First pass over a pixel's splats.
TESSAROON_HOST_DEVICE inline void ShutterSeeDepth(ShutterLayers& l, float weight, float depth) {
    if (weight >= kShutterFrontWeight && depth > l.front) l.front = depth;
}

// Second pass, in the same order.
TESSAROON_HOST_DEVICE inline void ShutterGather(ShutterLayers& l, float tolerance, float weight,
                                                const ShutterColour& c, float depth) {
    const bool front = depth >= l.front - tolerance;
    ShutterColour& sum = front ? l.f : l.b;
    sum.c0 = sum.c0 + weight * c.c0;
    sum.c1 = sum.c1 + weight * c.c1;
    sum.c2 = sum.c2 + weight * c.c2;
    sum.alpha = sum.alpha + weight * c.alpha;
    if (front) {
        l.fw = l.fw + weight;
        if (depth > l.fDepth) l.fDepth = depth;
    } else {
        l.bw = l.bw + weight;
        if (depth > l.bDepth) l.bDepth = depth;
    }
}

// The front layer where it covers the pixel; where it does not, as much of
// the back layer as fills the gap; nothing where nothing landed.
TESSAROON_HOST_DEVICE inline ShutterSample ShutterResolve(const ShutterLayers& l) {
    ShutterSample s{{0.0f, 0.0f, 0.0f, 0.0f}, 0.0f, 0.0f};
    if (l.fw >= 1.0f) {
        s.colour = {l.f.c0 / l.fw, l.f.c1 / l.fw, l.f.c2 / l.fw, l.f.alpha / l.fw};
        s.confidence = 1.0f;
    } else {
        const float gap = 1.0f - l.fw;
        const float take = gap < l.bw ? gap : l.bw;
        const float known = l.fw + take;
        if (known > 0.0f) {
            const float share = l.bw > 0.0f ? take / l.bw : 0.0f;
            s.colour = {(l.f.c0 + share * l.b.c0) / known, (l.f.c1 + share * l.b.c1) / known,
                        (l.f.c2 + share * l.b.c2) / known, (l.f.alpha + share * l.b.alpha) / known};
        }
        s.confidence = known;
    }
    if (l.fw > 0.0f) {
        s.depth = l.fDepth;
    } else if (l.bw > 0.0f) {
        s.depth = l.bDepth;
    }
    return s;
}

// One coarse pixel from up to four children (null: beyond the level's edge):
// only the children present and within the depth window of the farthest of
// them count, weighted by confidence.
TESSAROON_HOST_DEVICE inline ShutterSample ShutterPull(const ShutterSample* const children[4]) {
    float farthest = HUGE_VALF;
    for (int i = 0; i < 4; ++i) {
        const ShutterSample* c = children[i];
        if (c != nullptr && c->confidence > kShutterFillMinConfidence && c->depth < farthest) {
            farthest = c->depth;
        }
    }
    ShutterSample out{{0.0f, 0.0f, 0.0f, 0.0f}, 0.0f, 0.0f};
    float sum = 0.0f;
    ShutterColour colour{0.0f, 0.0f, 0.0f, 0.0f};
    float depth = 0.0f;
    for (int i = 0; i < 4; ++i) {
        const ShutterSample* c = children[i];
        if (c == nullptr || !(c->confidence > kShutterFillMinConfidence) ||
            !(c->depth <= farthest + kShutterFillDepthWindow)) {
            continue;
        }
        const float w = c->confidence;
        sum = sum + w;
        colour.c0 = colour.c0 + w * c->colour.c0;
        colour.c1 = colour.c1 + w * c->colour.c1;
        colour.c2 = colour.c2 + w * c->colour.c2;
        colour.alpha = colour.alpha + w * c->colour.alpha;
        depth = depth + w * c->depth;
    }
    if (sum > 0.0f) {
        out.colour = {colour.c0 / sum, colour.c1 / sum, colour.c2 / sum, colour.alpha / sum};
        out.depth = depth / sum;
        out.confidence = sum < 1.0f ? sum : 1.0f;
    }
    return out;
}

// Where the coarser level is sampled for pixel v of a level: (v + 0.5) / 2 -
// 0.5, split into the first sample and the weight of the second.
struct ShutterTaps {
    int32_t first;
    float weight;
};

TESSAROON_HOST_DEVICE inline ShutterTaps ShutterCoarseTaps(int32_t v) {
    const float g = (float(v) + 0.5f) * 0.5f - 0.5f;
    const float f = floorf(g);
    return {int32_t(f), g - f};
}

// A pixel that is not fully known takes the rest from the coarser level.
TESSAROON_HOST_DEVICE inline void ShutterPush(ShutterSample& pixel, const ShutterColour& coarse) {
    const float own = pixel.confidence;
    const float rest = 1.0f - own;
    pixel.colour = {own * pixel.colour.c0 + rest * coarse.c0, own * pixel.colour.c1 + rest * coarse.c1,
                    own * pixel.colour.c2 + rest * coarse.c2,
                    own * pixel.colour.alpha + rest * coarse.alpha};
}

// The bilinear sample of the coarser level for pixel (x, y), edge-clamped;
// at(u, v) gives a coarse pixel's colour for u, v within the level.
template <class At>
TESSAROON_HOST_DEVICE inline ShutterColour ShutterCoarseSample(const At& at, int32_t x, int32_t y,
                                                               int32_t coarseWidth,
                                                               int32_t coarseHeight) {
    const ShutterTaps tx = ShutterCoarseTaps(x), ty = ShutterCoarseTaps(y);
    auto clampTo = [](int32_t v, int32_t size) { return v < 0 ? 0 : (v >= size ? size - 1 : v); };
    const int32_t x0 = clampTo(tx.first, coarseWidth), x1 = clampTo(tx.first + 1, coarseWidth);
    const int32_t y0 = clampTo(ty.first, coarseHeight), y1 = clampTo(ty.first + 1, coarseHeight);
    const float w[4] = {(1.0f - tx.weight) * (1.0f - ty.weight), tx.weight * (1.0f - ty.weight),
                        (1.0f - tx.weight) * ty.weight, tx.weight * ty.weight};
    const ShutterColour c[4] = {at(x0, y0), at(x1, y0), at(x0, y1), at(x1, y1)};
    ShutterColour s{0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        s.c0 = s.c0 + w[i] * c[i].c0;
        s.c1 = s.c1 + w[i] * c[i].c1;
        s.c2 = s.c2 + w[i] * c[i].c2;
        s.alpha = s.alpha + w[i] * c[i].alpha;
    }
    return s;
}

// Coarse pixel (x, y) of a level pulled from the finer level below it
// (rows of `finerWidth` samples).
TESSAROON_HOST_DEVICE inline ShutterSample ShutterPullPixel(const ShutterSample* finer,
                                                            int32_t finerWidth, int32_t finerHeight,
                                                            int32_t x, int32_t y) {
    const ShutterSample* children[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int i = 0; i < 4; ++i) {
        const int32_t cx = 2 * x + (i & 1), cy = 2 * y + (i >> 1);
        if (cx < finerWidth && cy < finerHeight) {
            children[i] = &finer[int64_t(cy) * finerWidth + cx];
        }
    }
    return ShutterPull(children);
}

// Pixel (x, y) of a level pushed from the (already pushed) coarser level.
TESSAROON_HOST_DEVICE inline void ShutterPushPixel(ShutterSample* level, int32_t width, int32_t x,
                                                   int32_t y, const ShutterSample* coarser,
                                                   int32_t coarseWidth, int32_t coarseHeight) {
    ShutterSample& p = level[int64_t(y) * width + x];
    if (p.confidence >= 1.0f) return;
    const auto at = [&](int32_t u, int32_t v) { return coarser[int64_t(v) * coarseWidth + u].colour; };
    ShutterPush(p, ShutterCoarseSample(at, x, y, coarseWidth, coarseHeight));
}

// Where a source lands at one instant and the weights of the four pixels
// around the landing point: (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1).
struct ShutterLanding {
    int32_t x, y;
    float w[4];
};

TESSAROON_HOST_DEVICE inline ShutterLanding ShutterLand(int32_t sx, int32_t sy, float mx, float my,
                                                       float t) {
    const float px = float(sx) + t * mx;
    const float py = float(sy) + t * my;
    const float fx = floorf(px), fy = floorf(py);
    const float ax = px - fx, ay = py - fy;
    return {int32_t(fx), int32_t(fy),
            {(1.0f - ax) * (1.0f - ay), ax * (1.0f - ay), (1.0f - ax) * ay, ax * ay}};
}

}  // namespace tessaroon::shutter_v1
