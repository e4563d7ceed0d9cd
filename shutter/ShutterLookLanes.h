// ShutterEdgeStep for the lane operations L (smear/*Lanes.h): a vector of
// the look's steps at a time, each lane the scalar form's arithmetic, and the
// first step that leaves the frame or passes the edge decides, as in the
// scalar loop. Only the ShutterLines*.cpp files include this, each after
// switching to its instruction set and after every header but the lanes' own.
#pragma once

#include <bit>
#include <cstddef>

#include "shutter/ShutterLineLanes.h"

namespace tessaroon {

template <class L>
struct ShutterLookLanes {
    using F = typename L::F;
    static constexpr int32_t kWidth = L::kWidth;

    static int32_t EdgeStep(const float* depth, int32_t width, int32_t height, int32_t x, int32_t y,
                            const ShutterLook& look, float tolerance) {
        const F zero = L::Set(0.0f), half = L::Set(0.5f);
        const F fx = L::Set(float(x)), fy = L::Set(float(y));
        const F ux = L::Set(look.ux), uy = L::Set(look.uy);
        const F w = L::Set(float(width)), h = L::Set(float(height));
        const F edge = L::Set(kShutterEdgeStep), below = L::Set(look.own - tolerance);
        alignas(64) int32_t qx[kWidth], qy[kWidth];
        // seen[i + 1]: the depth at the block's step i; seen[0] the one before.
        alignas(64) float seen[kWidth + 1];
        seen[0] = look.own;
        for (int32_t first = 1; first <= look.steps; first += kWidth) {
            const F step = L::Columns(float(first));
            const F gx = ShutterLineLanding<L>::Floor(L::Add(L::Add(fx, L::Mul(step, ux)), half));
            const F gy = ShutterLineLanding<L>::Floor(L::Add(L::Add(fy, L::Mul(step, uy)), half));
            const int32_t count = look.steps - first + 1 < kWidth ? look.steps - first + 1 : kWidth;
            const uint32_t outside =
                uint32_t(L::Bits(L::Or(L::Or(L::Less(gx, zero), L::Less(gy, zero)),
                                       L::Or(L::GreaterEq(gx, w), L::GreaterEq(gy, h))))) |
                (~uint32_t{0} << count);
            // The steps before the first that leaves the frame or the look.
            const int32_t inside = std::countr_zero(outside);
            L::Store(qx, L::Truncate(gx));
            L::Store(qy, L::Truncate(gy));
            for (int32_t i = 0; i < kWidth; ++i) {
                seen[i + 1] = i < inside ? depth[size_t(qy[i]) * size_t(width) + size_t(qx[i])] : 0.0f;
            }
            const F d = L::Load(seen + 1), previous = L::Load(seen);
            const uint32_t past = uint32_t(L::Bits(L::And(L::Less(d, L::Sub(previous, edge)), L::Less(d, below)))) &
                                  ((uint32_t{1} << inside) - 1u);
            if (past != 0) return first + std::countr_zero(past);
            if (inside < kWidth) return 0;
            seen[0] = seen[kWidth];
        }
        return 0;
    }
};

}  // namespace tessaroon
