#include "shutter/ShutterCpu.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "shutter/ShutterEdgeBlocks.h"
#include "shutter/ShutterPixel.h"
#include "shutter/ShutterLines.h"
#include "shutter/ShutterSources.h"
#include "shutter/ShutterTiles.h"
#include "smear/SmearSources.h"

namespace tessaroon {

namespace {

constexpr int32_t kTile = kShutterCpuTileSize;
// How many of a tile's movers, nearest first, choose which way its lines run.
constexpr int32_t kLayoutSample = 128;

ShutterColour ColourOf(const PixelRGBA& p) { return {p.red, p.green, p.blue, p.alpha}; }

bool ValidInput(const SmearInput& input, const SmearOutput& output) {
    return input.sourcePlane != nullptr && input.width > 0 && input.height > 0 &&
           output.resultPlane != nullptr && output.width == input.width &&
           output.height == input.height;
}

// The render's tile states, one per thread that asks, freed with the render.
class TileStates {
public:
    ShutterTileState& Mine() {
        const std::thread::id me = std::this_thread::get_id();
        std::lock_guard lock(mutex_);
        for (auto& [id, state] : states_) {
            if (id == me) return *state;
        }
        states_.emplace_back(me, std::make_unique<ShutterTileState>());
        return *states_.back().second;
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<std::thread::id, std::unique_ptr<ShutterTileState>>> states_;
};

class TileRenderer {
public:
    TileRenderer(const ShutterSources& s, const ShutterEdgeBlocks& edges, const PixelRGBA* colour,
                 const PixelRGBA* moverColour, float tolerance, PixelRGBA* out)
        : s_(s),
          edges_(edges),
          colour_(colour),
          moverColour_(moverColour),
          tolerance_(tolerance),
          out_(out),
          lanes_(ShutterLaneKernelsFor(ActiveSmearSimd())) {}

    void Render(int32_t tx, int32_t ty, const uint32_t* first, const uint32_t* last,
                ShutterTileState& state) const {
        const int32_t x0 = tx * kTile, y0 = ty * kTile;
        const int32_t x1 = std::min(s_.width, x0 + kTile), y1 = std::min(s_.height, y0 + kTile);
        // The lines run the way most of the nearest movers go.
        int32_t across = 0, down = 0;
        for (const uint32_t* e = first; e != last && across + down < kLayoutSample; ++e) {
            const ShutterMover& m = s_.movers[*e];
            ++(std::fabs(m.mx) >= std::fabs(m.my) ? across : down);
        }
        state.Clear(down > across, (x1 - x0) * (y1 - y0));
        for (int32_t y = y0; y < y1; ++y) {
            for (int32_t x = x0; x < x1; ++x) {
                const size_t i = Index(x, y);
                if (!s_.Moves(i)) state.MarkResting(state.Li(x - x0, y - y0), ColourOf(colour_[i]), s_.depth[i]);
            }
        }
        // Nearer surfaces come first: once every slice of every pixel is
        // covered, nothing later in the list can show.
        constexpr ptrdiff_t kAhead = 8;
        for (const uint32_t* e = first; e != last && state.openPixels > 0; ++e) {
#if defined(__GNUC__)
            // Tiles meet movers in depth order, scattered over the frame.
            if (last - e > kAhead) {
                __builtin_prefetch(&s_.movers[e[kAhead]]);
                __builtin_prefetch(&moverColour_[e[kAhead]]);
            }
#endif
            Land(s_.movers[*e], moverColour_[*e], x0, y0, x1, y1, state);
        }
        for (int32_t y = y0; y < y1; ++y) {
            for (int32_t x = x0; x < x1; ++x) {
                const int32_t li = state.Li(x - x0, y - y0);
                out_[Index(x, y)] = Finish(x, y, li, state);
            }
        }
    }

private:
    size_t Index(int32_t x, int32_t y) const { return size_t(y) * size_t(s_.width) + size_t(x); }

    // Every pixel of the tile the mover covers, each slice it covers it in.
    void Land(const ShutterMover& m, const PixelRGBA& colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
              ShutterTileState& state) const {
        const ShutterPath path = ShutterPathOf(m);
        const ShutterColour c = ColourOf(colour);
        const int32_t majorLo = path.xMajor ? x0 : y0, majorHi = path.xMajor ? x1 : y1;
        const int32_t minorLo = path.xMajor ? y0 : x0, minorHi = path.xMajor ? y1 : x1;
        // The columns within half the motion of the mover's own, wider than
        // the column test by a pixel, for its rounding: it decides. Beyond a
        // billion pixels every column of the tile is within reach.
        const double half = std::min(std::fabs(double(path.ma)) * 0.5, 1e9);
        const int64_t whole = int64_t(half);
        const int64_t reach = whole + (double(whole) < half ? 1 : 0) + 2;  // ceil(half) + 2
        const int64_t own = path.xMajor ? m.x : m.y;
        const int32_t pFirst = int32_t(std::max<int64_t>(majorLo, own - reach));
        const int32_t pLast = int32_t(std::min<int64_t>(majorHi - 1, own + reach));
        if (pLast < pFirst) return;
        if (path.xMajor != state.columns) {
            lanes_.lines({path, c, m.depth, tolerance_, m.x, m.y, majorLo, minorLo, pFirst, pLast, minorHi - 1}, state);
            return;
        }
        // Across the tile's lines, pixel by pixel.
        for (int32_t p = pFirst; p <= pLast; ++p) {
            ShutterColumn col;
            if (!ShutterColumnOf(path, p, &col)) continue;
            const int32_t kFirst = ShutterSliceAt(col.t0), kLast = ShutterSliceAt(col.t1);
            float along[kShutterSlices];
            for (int32_t k = kFirst; k <= kLast; ++k) along[k] = ShutterSliceCoverage(path, p, col, k);
            const int32_t q0 = ShutterFloor(col.b);
            for (int32_t q = std::max(q0, minorLo); q <= std::min(q0 + 1, minorHi - 1); ++q) {
                const float across = ShutterTent(col.b - float(q));
                if (!(across > 0.0f)) continue;
                const int32_t x = path.xMajor ? p : q, y = path.xMajor ? q : p;
                const int32_t li = state.Li(x - x0, y - y0);
                if (state.open[size_t(li)] == 0) continue;
                // A resting pixel's own source goes in before the first
                // mover that comes after it in the composite order.
                if (state.resting[size_t(li)] != 0 &&
                    ShutterBefore(state.restDepth[li], y, x, m.depth, m.y, m.x)) {
                    state.AddResting(li, tolerance_);
                }
                int32_t closed = 0;
                for (int32_t k = kFirst; k <= kLast; ++k) {
                    closed += state.Add(li, k, tolerance_, along[k] * across, c, m.depth) ? 1 : 0;
                }
                state.Closed(li, closed);
            }
        }
    }

    PixelRGBA Finish(int32_t x, int32_t y, int32_t li, const ShutterTileState& state) const {
        const size_t i = Index(x, y);
        const auto colourAt = [&](int32_t u, int32_t v) { return ColourOf(colour_[Index(u, v)]); };
        const auto depthAt = [&](int32_t u, int32_t v) { return s_.depth[Index(u, v)]; };
        const auto holes = [&](ShutterHoles* h, bool early, bool late) {
            const float mx = s_.motionX[i], my = s_.motionY[i];
            // ShutterLookBehind: its walk to the edge in lanes, skipped where
            // the blocks it crosses show it cannot stop.
            const auto look = [&](float sign) {
                const ShutterLook l = ShutterLookOf(s_.width, s_.height, mx, my, sign, s_.depth[i]);
                const int32_t step = edges_.MayMeetEdge(l, x, y, tolerance_)
                                         ? lanes_.edgeStep(s_.depth.data(), s_.width, s_.height, x, y, l, tolerance_)
                                         : 0;
                return ShutterBehindEdge(colourAt, depthAt, s_.width, s_.height, x, y, l, step, tolerance_);
            };
            if (early) h->early = look(1.0f);
            if (late) h->late = look(-1.0f);
            h->own = ShutterSurfaceAround(colourAt, depthAt, s_.width, s_.height, x, y, tolerance_);
            h->length = std::sqrt(mx * mx + my * my);
        };
        const ShutterColour r = state.Finish(li, tolerance_, holes);
        return {r.c0, r.c1, r.c2, r.alpha};
    }

    const ShutterSources& s_;
    const ShutterEdgeBlocks& edges_;
    const PixelRGBA* colour_;
    const PixelRGBA* moverColour_;  // colour_[movers[k].pixel], beside each mover
    float tolerance_;
    PixelRGBA* out_;
    const ShutterLaneKernels& lanes_;
};

int32_t Render(WorkerPool& pool, const RenderSettings& s, const SmearInput& in,
               const SmearOutput& out, const AbortCheck& abort, const FrameProgress& progress) {
    const AbortCheck noAbort;
    const AbortCheck& poll = abort ? abort : noAbort;
    if (poll && poll()) return kSmearCancelled;
    const bool depthOrdering = s.hasDepthLayer && in.depthPlane != nullptr;
    const ShutterSources sources =
        PrepareShutterSources(pool, in.width, in.height, in.vectorX, in.vectorY,
                              depthOrdering ? in.depthPlane : nullptr,
                              s.blurMultiplier * s.maxDisplacement);
    const size_t n = size_t(in.width) * size_t(in.height);
    if (sources.movers.empty()) {
        // Nothing moves: the frame is its own average.
        if (out.resultPlane != in.sourcePlane) std::copy(in.sourcePlane, in.sourcePlane + n, out.resultPlane);
        return kSmearDone;
    }
    // Tiles read sources anywhere in the frame: the result is made apart and
    // copied out whole, so it may be the source plane.
    UninitVector<PixelRGBA> result(n);
    ParallelCopy(pool, in.sourcePlane, n, result.data());
    const ShutterTiling tiling = PlanShutterTiles(pool, sources, kBandEntryBudget, kTile);
    // Each mover's colour beside it: tiles meet movers in depth order, far
    // apart in the frame, and one fetch per mover is enough.
    UninitVector<PixelRGBA> moverColour(sources.movers.size());
    pool.ParallelFor(int64_t(pool.size()), [&](int64_t part) {
        const size_t count = sources.movers.size();
        for (size_t k = count * size_t(part) / pool.size(); k < count * size_t(part + 1) / pool.size(); ++k) {
            moverColour[k] = in.sourcePlane[size_t(sources.movers[k].pixel)];
        }
    });
    const ShutterEdgeBlocks edges(pool, sources.depth.data(), in.width, in.height);
    const TileRenderer renderer(sources, edges, in.sourcePlane, moverColour.data(), s.depthTolerance, result.data());
    TileStates states;
    TileProgress told(progress, tiling.tilesX, tiling.tilesY);
    const AbortCheck pollAndTell = [&] {
        told.Tell();
        return poll && poll();
    };
    for (const ShutterTileRows& rows : tiling.bands) {
        if (poll && poll()) return kSmearCancelled;
        const ShutterBand band = BuildShutterBand(pool, sources, tiling, rows);
        const int64_t tiles = int64_t(rows.last - rows.first) * tiling.tilesX;
        const bool done = pool.ParallelFor(
            tiles,
            [&](int64_t t) {
                const uint64_t first = band.tileStart[size_t(t)], last = band.tileStart[size_t(t) + 1];
                if (first != last) {
                    renderer.Render(int32_t(t % tiling.tilesX), rows.first + int32_t(t / tiling.tilesX),
                                    band.entries.data() + first, band.entries.data() + last, states.Mine());
                }
                told.Done(1);
            },
            pollAndTell);
        if (!done) return kSmearCancelled;
        told.Tell();
    }
    ParallelCopy(pool, result.data(), n, out.resultPlane);
    return kSmearDone;
}

}  // namespace

int32_t ShutterCpu(WorkerPool& pool, const RenderSettings& settings, const SmearInput& input,
                   const SmearOutput& output, const AbortCheck& abort, const FrameProgress& progress) {
    if (!ValidInput(input, output)) return kSmearBadInput;
    try {
        return Render(pool, settings, input, output, abort, progress);
    } catch (const ShutterSourcesOverflow&) {
        return kSmearTooManySources;
    } catch (const TileIndexOverflow&) {
        return kSmearTooManySources;
    } catch (const std::bad_alloc&) {
        return kSmearOutOfMemory;
    }
}

}  // namespace tessaroon
