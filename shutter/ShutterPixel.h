// The per-pixel arithmetic of the Shutter model, written once for the CPU and
// the device: how much of a receiving pixel a moving square covers in each
// slice of the shutter, the front-to-back compositing of a slice, and what a
// pixel shows where its own source has left it and nothing else arrived.
// Plain IEEE single-precision operations, and double only where the slices
// are summed, so both forms give the same bits for the same order.
#pragma once

#include <cmath>
#include <cstdint>

#include "common/DeviceCompat.h"
#include "shutter/ShutterModel.h"

namespace tessaroon {

// Premultiplied colour in the CPU pixel's channel order, alpha last.
struct ShutterColour {
    float c0, c1, c2, alpha;
};

// floor(v) for v well within int32's range, without a library call (the
// baseline instruction set has no rounding instruction).
TESSAROON_HOST_DEVICE inline int32_t ShutterFloor(float v) {
    const int32_t t = int32_t(v);
    return float(t) > v ? t - 1 : t;
}

// The tent max(0, 1 - |u|): how much a unit square at offset u overlaps a
// pixel along one axis.
TESSAROON_HOST_DEVICE inline float ShutterTent(float u) {
    const float a = 1.0f - fabsf(u);
    return a > 0.0f ? a : 0.0f;
}

// The tent's area from -1 to u.
TESSAROON_HOST_DEVICE inline float ShutterTentArea(float u) {
    if (u <= -1.0f) return 0.0f;
    if (u >= 1.0f) return 1.0f;
    if (u <= 0.0f) {
        const float a = u + 1.0f;
        return 0.5f * a * a;
    }
    const float b = 1.0f - u;
    return 1.0f - 0.5f * b * b;
}

// A mover's path on its major axis (the one it moves more along) and its
// minor axis: a(t) = a0 + t ma, b(t) = b0 + t mb for t in [-1/2, 1/2].
struct ShutterPath {
    float a0, ma, b0, mb;
    float perMajor;  // 1 / ma: moments per pixel along the major axis
    bool xMajor;
};

TESSAROON_HOST_DEVICE inline ShutterPath ShutterPathOf(const ShutterMover& m) {
    if (fabsf(m.mx) >= fabsf(m.my)) return {float(m.x), m.mx, float(m.y), m.my, 1.0f / m.mx, true};
    return {float(m.y), m.my, float(m.x), m.mx, 1.0f / m.my, false};
}

// Where a mover meets line p of its major axis: the moments [t0, t1] of the
// shutter at which its square overlaps that line, and where it is on the
// minor axis when its centre crosses it (held at the window's ends). Across
// the minor axis the square is spread over the two nearest pixels, as an
// anti-aliased line is drawn: for a uniformly moving surface the coverages
// still add up to exactly one at every moment.
struct ShutterColumn {
    float t0, t1, b;
    bool whole;  // the whole tent lies within the shutter: nothing was cut off
};

TESSAROON_HOST_DEVICE inline bool ShutterColumnOf(const ShutterPath& s, int32_t p, ShutterColumn* c) {
    const float d = float(p) - s.a0;
    float t0 = (d - 1.0f) * s.perMajor, t1 = (d + 1.0f) * s.perMajor;
    if (t0 > t1) {
        const float swap = t0;
        t0 = t1;
        t1 = swap;
    }
    const bool whole = t0 > -0.5f && t1 < 0.5f;
    if (t0 < -0.5f) t0 = -0.5f;
    if (t1 > 0.5f) t1 = 0.5f;
    if (!(t0 < t1)) return false;
    float tc = d * s.perMajor;
    if (tc < t0) tc = t0;
    if (tc > t1) tc = t1;
    *c = {t0, t1, s.b0 + tc * s.mb, whole};
    return true;
}

// The slices [first, last] the window of a column meets.
TESSAROON_HOST_DEVICE inline int32_t ShutterSliceAt(float t) {
    const int32_t k = int32_t((t + 0.5f) * float(kShutterSlices));  // not negative: a truncation floors
    return k < 0 ? 0 : (k >= kShutterSlices ? kShutterSlices - 1 : k);
}

// The mover's coverage of line p within slice k, as a share of the slice:
// the tent integrated exactly over the part of the window inside the slice.
TESSAROON_HOST_DEVICE inline float ShutterSliceCoverage(const ShutterPath& s, int32_t p,
                                                        const ShutterColumn& c, int32_t k) {
    const float lo = -0.5f + float(k) / float(kShutterSlices);
    const float hi = -0.5f + float(k + 1) / float(kShutterSlices);
    const float s0 = c.t0 > lo ? c.t0 : lo;
    const float s1 = c.t1 < hi ? c.t1 : hi;
    if (!(s0 < s1)) return 0.0f;
    // The whole tent within one slice: its area is one.
    if (c.whole && s0 == c.t0 && s1 == c.t1) return float(kShutterSlices) * fabsf(s.perMajor);
    const float d = float(p) - s.a0;
    const float area = ShutterTentArea(s1 * s.ma - d) - ShutterTentArea(s0 * s.ma - d);
    return area * float(kShutterSlices) * s.perMajor;
}

// Coverage left free below this is dropped: the slice counts as covered.
inline constexpr float kShutterNegligibleFree = 1.0f / 1024.0f;

// One slice of one receiving pixel while its surfaces arrive nearest first:
// the open layer (sources within the depth tolerance of its nearest one,
// summed as one surface) and the coverage that the closed layers in front
// of it have left free.
struct ShutterSlice {
    float front;  // the open layer's nearest depth; meaningless while weight is 0
    float weight;
    ShutterColour sum;  // coverage-weighted
    float free;
};

TESSAROON_HOST_DEVICE inline ShutterSlice ShutterEmptySlice() {
    return {0.0f, 0.0f, {0.0f, 0.0f, 0.0f, 0.0f}, 1.0f};
}

// The open layer takes its coverage, at most what is free, in its average
// colour, into the pixel's sum over slices. True when that leaves nothing
// free: nothing that arrives later shows in this slice.
TESSAROON_HOST_DEVICE inline bool ShutterClose(ShutterSlice& s, double acc[4]) {
    if (!(s.weight > 0.0f)) return false;
    const float covered = s.weight < 1.0f ? s.weight : 1.0f;
    const float take = covered < s.free ? covered : s.free;
    const float scale = take / s.weight;
    acc[0] += double(scale * s.sum.c0);
    acc[1] += double(scale * s.sum.c1);
    acc[2] += double(scale * s.sum.c2);
    acc[3] += double(scale * s.sum.alpha);
    s.free = s.free - take;
    // What little is left would only tint the slice by less than a step of
    // a 10-bit value: the slice is done.
    if (s.free < kShutterNegligibleFree) s.free = 0.0f;
    s.weight = 0.0f;
    s.sum = {0.0f, 0.0f, 0.0f, 0.0f};
    return !(s.free > 0.0f);
}

// A source's coverage w of the pixel in this slice, arriving in the
// composite order: nearer surfaces have all arrived before it. True when it
// closed the slice for good (see ShutterClose).
TESSAROON_HOST_DEVICE inline bool ShutterAdd(ShutterSlice& s, double acc[4], float tolerance,
                                             float w, const ShutterColour& c, float depth) {
    if (!(w > 0.0f) || !(s.free > 0.0f)) return false;
    if (s.weight > 0.0f && !(depth >= s.front - tolerance)) {
        if (ShutterClose(s, acc)) return true;
    }
    if (!(s.weight > 0.0f)) s.front = depth;
    s.weight = s.weight + w;
    s.sum.c0 = s.sum.c0 + w * c.c0;
    s.sum.c1 = s.sum.c1 + w * c.c1;
    s.sum.c2 = s.sum.c2 + w * c.c2;
    s.sum.alpha = s.sum.alpha + w * c.alpha;
    return false;
}

// A resting source covers its own pixel in every slice; slice k of the pixel
// is slices[k * stride]. Returns how many slices it closed for good.
TESSAROON_HOST_DEVICE inline int32_t ShutterAddResting(ShutterSlice* slices, int32_t stride,
                                                       double acc[4], float tolerance,
                                                       const ShutterColour& c, float depth) {
    int32_t closed = 0;
    for (int32_t k = 0; k < kShutterSlices; ++k) {
        closed += ShutterAdd(slices[k * stride], acc, tolerance, 1.0f, c, depth) ? 1 : 0;
    }
    return closed;
}

// What lies behind the edge a pixel's own source belongs to, seen from the
// pixel along or against its motion: its colour, and how many steps away the
// edge is (infinite when there is none).
struct ShutterBehind {
    ShutterColour colour;
    float distance;
};

// The fall in depth from one pixel to the next that makes an edge.
inline constexpr float kShutterEdgeStep = 0.03f;

// How the square a hole's colour is averaged over grows with the pixel's
// distance inside its edge, and the most it grows to.
inline constexpr float kShutterUncoveredWidening = 1.0f;
inline constexpr int32_t kShutterUncoveredRadius = 32;
inline constexpr int32_t kShutterUncoveredSamples = 8;

// The colour of the surface a pixel belongs to, from its neighbours at its
// depth: where the surface stretches its own colour would do, but a pixel on
// an anti-aliased silhouette holds the nearer surface's colour too, and
// spreading that leaves a faint outline where the silhouette stood.
template <class ColourAt, class DepthAt>
TESSAROON_HOST_DEVICE inline ShutterColour ShutterSurfaceAround(const ColourAt& colourAt,
                                                                const DepthAt& depthAt, int32_t width,
                                                                int32_t height, int32_t x, int32_t y,
                                                                float tolerance) {
    const float own = depthAt(x, y);
    ShutterColour sum{0.0f, 0.0f, 0.0f, 0.0f};
    float count = 0.0f;
    for (int32_t v = y - 1; v <= y + 1; ++v) {
        for (int32_t u = x - 1; u <= x + 1; ++u) {
            if ((u == x && v == y) || u < 0 || v < 0 || u >= width || v >= height ||
                fabsf(depthAt(u, v) - own) > tolerance) {
                continue;
            }
            const ShutterColour c = colourAt(u, v);
            sum = {sum.c0 + c.c0, sum.c1 + c.c1, sum.c2 + c.c2, sum.alpha + c.alpha};
            count = count + 1.0f;
        }
    }
    if (!(count > 0.0f)) return colourAt(x, y);
    return {sum.c0 / count, sum.c1 / count, sum.c2 / count, sum.alpha / count};
}

// What a pixel shows where its own source, moving (mx, my), has left it and
// no other surface arrived, when that is the edge passing: the surface behind
// the edge its source belongs to. Looking from the pixel along `sign` times
// the motion (ahead for the first half of the shutter, behind for the
// second) no further than the source travels, the edge is the first step
// where depth falls by more than the tolerance to below the pixel's own (a
// surface's own slope does not); the pixel a step past it, clear of the
// edge's mixed one, is taken. colourAt(x, y) and depthAt(x, y) read the frame.
struct ShutterLook {
    float ux, uy;   // one step
    float own;      // the pixel's depth
    int32_t steps;  // the most it takes
};

TESSAROON_HOST_DEVICE inline ShutterLook ShutterLookOf(int32_t width, int32_t height, float mx, float my,
                                                       float sign, float own) {
    const float length = sqrtf(mx * mx + my * my);
    // Past the frame's width and height the look has left it.
    float reach = ceilf(length * 0.5f) + 2.0f;
    const float most = float(width) + float(height);
    if (reach > most) reach = most;
    return {sign * mx / length, sign * my / length, own, int32_t(reach)};
}

// The pixel `step` steps along the look from (x, y).
TESSAROON_HOST_DEVICE inline int32_t ShutterLookX(const ShutterLook& l, int32_t x, int32_t step) {
    return ShutterFloor(float(x) + float(step) * l.ux + 0.5f);
}
TESSAROON_HOST_DEVICE inline int32_t ShutterLookY(const ShutterLook& l, int32_t y, int32_t step) {
    return ShutterFloor(float(y) + float(step) * l.uy + 0.5f);
}

// Whether depth d, a step after depth previous, is past the look's edge.
TESSAROON_HOST_DEVICE inline bool ShutterPastEdge(float d, float previous, const ShutterLook& l,
                                                  float tolerance) {
    return d < previous - kShutterEdgeStep && d < l.own - tolerance;
}

// The step at which the look meets its edge; 0 when it leaves the frame or
// takes its last step first.
template <class DepthAt>
TESSAROON_HOST_DEVICE inline int32_t ShutterEdgeStep(const DepthAt& depthAt, int32_t width, int32_t height,
                                                     int32_t x, int32_t y, const ShutterLook& l,
                                                     float tolerance) {
    float previous = l.own;
    for (int32_t step = 1; step <= l.steps; ++step) {
        const int32_t qx = ShutterLookX(l, x, step), qy = ShutterLookY(l, y, step);
        if (qx < 0 || qy < 0 || qx >= width || qy >= height) return 0;
        const float d = depthAt(qx, qy);
        if (ShutterPastEdge(d, previous, l, tolerance)) return step;
        previous = d;
    }
    return 0;
}

// What the look shows, its edge met at `step` (ShutterEdgeStep).
template <class ColourAt, class DepthAt>
TESSAROON_HOST_DEVICE inline ShutterBehind ShutterBehindEdge(const ColourAt& colourAt, const DepthAt& depthAt,
                                                             int32_t width, int32_t height, int32_t x,
                                                             int32_t y, const ShutterLook& l, int32_t step,
                                                             float tolerance) {
    if (step == 0) return {colourAt(x, y), HUGE_VALF};
    const int32_t qx = ShutterLookX(l, x, step), qy = ShutterLookY(l, y, step);
    const float d = depthAt(qx, qy);
    // The surface behind the edge, around the pixel a step past it (clear
    // of the edge's mixed one), over a square that widens with how far
    // inside the edge this pixel lies: close to the edge what is hidden is
    // most likely what shows beside it, further in the mean around it is
    // the better guess.
    const int32_t cx = ShutterLookX(l, x, step + 1), cy = ShutterLookY(l, y, step + 1);
    const int32_t radius = step < kShutterUncoveredRadius ? step : kShutterUncoveredRadius;
    // A few samples a side, however wide the square.
    const int32_t stride = radius / kShutterUncoveredSamples + 1;
    ShutterColour sum{0.0f, 0.0f, 0.0f, 0.0f};
    float count = 0.0f;
    const int32_t n = radius / stride;
    for (int32_t v = cy - n * stride; v <= cy + n * stride; v += stride) {
        for (int32_t u = cx - n * stride; u <= cx + n * stride; u += stride) {
            if (u < 0 || v < 0 || u >= width || v >= height || fabsf(depthAt(u, v) - d) > tolerance) continue;
            const ShutterColour c = colourAt(u, v);
            sum = {sum.c0 + c.c0, sum.c1 + c.c1, sum.c2 + c.c2, sum.alpha + c.alpha};
            count = count + 1.0f;
        }
    }
    if (!(count > 0.0f)) return {colourAt(qx, qy), float(step)};
    return {{sum.c0 / count, sum.c1 / count, sum.c2 / count, sum.alpha / count}, float(step)};
}

template <class ColourAt, class DepthAt>
TESSAROON_HOST_DEVICE inline ShutterBehind ShutterLookBehind(const ColourAt& colourAt,
                                                             const DepthAt& depthAt, int32_t width,
                                                             int32_t height, int32_t x, int32_t y,
                                                             float mx, float my, float sign,
                                                             float tolerance) {
    const ShutterLook l = ShutterLookOf(width, height, mx, my, sign, depthAt(x, y));
    const int32_t step = ShutterEdgeStep(depthAt, width, height, x, y, l, tolerance);
    return ShutterBehindEdge(colourAt, depthAt, width, height, x, y, l, step, tolerance);
}

// The holes of a pixel whose own source moves: what is behind its edge
// ahead and behind it, its own colour, and how far its source travels.
struct ShutterHoles {
    ShutterBehind early, late;
    ShutterColour own;
    float length;
};

// A hole in slice k is the edge passing only if the edge can have reached
// the pixel by then; otherwise it is the surface itself stretching (its
// pixels moving apart leave gaps between them) and is filled with its own
// colour.
TESSAROON_HOST_DEVICE inline const ShutterColour& ShutterHoleColour(const ShutterHoles& h,
                                                                    int32_t k) {
    const bool late = 2 * k >= kShutterSlices;
    const float moment = late ? -0.5f + float(k + 1) / float(kShutterSlices)
                              : 0.5f - float(k) / float(kShutterSlices);
    const ShutterBehind& behind = late ? h.late : h.early;
    return behind.distance <= moment * h.length + 1.0f ? behind.colour : h.own;
}

// The pixel's slices closed, what none covered filled, and their average.
// holes(&h, early, late) fills in the pixel's holes, the look ahead only if
// early and the look behind only if late; it is only asked when some slice
// has one, for the halves of the shutter that have one.
template <class Holes>
TESSAROON_HOST_DEVICE inline ShutterColour ShutterFinish(ShutterSlice* slices, int32_t stride,
                                                         double acc[4], const Holes& holes) {
    bool early = false, late = false;
    for (int32_t k = 0; k < kShutterSlices; ++k) {
        ShutterClose(slices[k * stride], acc);
        const bool hole = slices[k * stride].free > 0.0f;
        if (2 * k >= kShutterSlices) late = late || hole;
        else early = early || hole;
    }
    if (early || late) {
        ShutterHoles h{};
        holes(&h, early, late);
        for (int32_t k = 0; k < kShutterSlices; ++k) {
            const float hole = slices[k * stride].free;
            if (!(hole > 0.0f)) continue;
            const ShutterColour& c = ShutterHoleColour(h, k);
            acc[0] += double(hole * c.c0);
            acc[1] += double(hole * c.c1);
            acc[2] += double(hole * c.c2);
            acc[3] += double(hole * c.alpha);
        }
    }
    const double count = double(kShutterSlices);
    return {float(acc[0] / count), float(acc[1] / count), float(acc[2] / count),
            float(acc[3] / count)};
}

}  // namespace tessaroon
