#include "previous/shutter/ShutterSources.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>

#include "previous/shutter/ShutterModel.h"
#include "smear/SourceRules.h"

namespace tessaroon::shutter_v1 {

namespace {

// Rows [first, last) of a grid of `rows` rows, one part of a parallel pass.
struct RowRange {
    int32_t first, last;
};

RowRange PartRows(int64_t part, int64_t parts, int32_t rows) {
    return {int32_t(int64_t(rows) * part / parts), int32_t(int64_t(rows) * (part + 1) / parts)};
}

// How far beyond the frame a copy of a pixel can sit on one axis and still
// land in it: half its motion on that axis (no instant is further from the
// middle), a pixel for the landing's width and one to spare; never past the
// guard band.
int32_t Reach(float motion, int32_t guard) {
    if (motion == 0.0f) return 0;
    const float half = std::ceil(std::fabs(motion) * 0.5f);
    return half >= float(guard) ? guard : std::min(guard, int32_t(half) + 2);
}

// The moments of the shutter, as [first, last] in [-0.5, 0.5], at which a
// copy at `position` moving `motion` on one axis is within [lo, hi] there.
struct Window {
    double first = -0.5, last = 0.5;
    bool Narrow(double position, double motion, double lo, double hi) {
        if (motion == 0.0) {
            if (position < lo || position > hi) last = first - 1.0;
        } else {
            double a = (lo - position) / motion, b = (hi - position) / motion;
            if (a > b) std::swap(a, b);
            first = std::max(first, a);
            last = std::min(last, b);
        }
        return first <= last;
    }
};

// Whether a copy at (x, y) moving (mx, my) lands in the frame at some moment
// of the shutter, the frame widened by two pixels for the landing's width and
// rounding. Copies that cannot would only be dropped at every instant.
bool CanLand(const ShutterSources& s, int32_t x, int32_t y, float mx, float my) {
    Window w;
    return w.Narrow(x, double(mx), -2.0, s.width + 1.0) &&
           w.Narrow(y, double(my), -2.0, s.height + 1.0);
}

// Counts every source kept, so that motion far beyond the frame fails as out
// of memory before its copies are made.
class SourceBudget {
public:
    void Take() {
        if (taken_.fetch_add(1, std::memory_order_relaxed) + 1 > kMaxShutterSources) {
            throw ShutterSourcesOverflow();
        }
    }

private:
    std::atomic<uint64_t> taken_{0};
};

// The copies on a grown row above (top) or below the frame: the frame columns
// whose pixel reaches that far, and the corner copies on either side. The
// row `away` rows out; rows move one at a time, in or out, so columns join
// and leave the set as they pass.
class EdgeBand {
public:
    EdgeBand(const ShutterSources& s, int32_t frameRow) : s_(s), row_(frameRow) {
        reach_.resize(size_t(s.width));
        for (int32_t x = 0; x < s.width; ++x) {
            const size_t i = s.Pixel(x, frameRow);
            reach_[size_t(x)] = s.Moves(i) ? Reach(s.motionY[i], s.guard) : 0;
            depth_ = std::max(depth_, reach_[size_t(x)]);
        }
        byReach_.assign(size_t(depth_) + 1, {});
        for (int32_t x = 0; x < s.width; ++x) byReach_[size_t(reach_[size_t(x)])].push_back(x);
        present_.assign((size_t(s.width) + 63) / 64, 0);
        away_ = depth_ + 1;  // beyond every reach: no column
    }
    int32_t depth() const { return depth_; }

    void Row(int32_t y, int32_t away, SourceBudget& budget, std::vector<ShutterSource>& out) {
        while (away_ > away) {
            --away_;
            for (int32_t x : byReach_[size_t(away_)]) Flip(x);
        }
        while (away_ < away) {
            for (int32_t x : byReach_[size_t(away_)]) Flip(x);
            ++away_;
        }
        const auto keep = [&](int32_t x) {
            const size_t i = s_.Pixel(x, y);
            if (!CanLand(s_, x, y, s_.motionX[i], s_.motionY[i])) return;
            budget.Take();
            out.push_back({x, y});
        };
        Corner(0, -1, y, keep);
        for (size_t w = 0; w < present_.size(); ++w) {
            for (uint64_t bits = present_[w]; bits != 0; bits &= bits - 1) {
                keep(int32_t(w * 64) + std::countr_zero(bits));
            }
        }
        Corner(s_.width - 1, 1, y, keep);
    }

private:
    void Flip(int32_t x) { present_[size_t(x) / 64] ^= uint64_t{1} << (x % 64); }

    // The corner copies beside column `x` on the side `step` points to: only
    // the run of them that can land, found from the moments the row is within
    // the frame, not the whole corner.
    template <typename Keep>
    void Corner(int32_t x, int32_t step, int32_t y, Keep keep) const {
        if (reach_[size_t(x)] < away_) return;
        const size_t i = s_.Pixel(x, row_);
        const int32_t across = Reach(s_.motionX[i], s_.guard);
        Window w;
        if (across == 0 || !w.Narrow(y, double(s_.motionY[i]), -2.0, s_.height + 1.0)) return;
        const double mx = double(s_.motionX[i]);
        const double lo = -2.0 - std::max(w.first * mx, w.last * mx) - 1.0;
        const double hi = s_.width + 1.0 - std::min(w.first * mx, w.last * mx) + 1.0;
        const int32_t first = step < 0 ? x - across : x + 1;
        const int32_t last = step < 0 ? x - 1 : x + across;
        const int32_t from = int32_t(std::max(double(first), std::floor(lo)));
        const int32_t to = int32_t(std::min(double(last), std::ceil(hi)));
        for (int32_t c = from; c <= to; ++c) keep(c);
    }

    const ShutterSources& s_;
    int32_t row_;
    int32_t depth_ = 0;
    int32_t away_;
    std::vector<int32_t> reach_;
    std::vector<std::vector<int32_t>> byReach_;
    std::vector<uint64_t> present_;
};

// The copies of frame row y beyond its left and right ends and its own
// moving pixels, in column order.
void FrameRow(const ShutterSources& s, int32_t y, SourceBudget& budget,
              std::vector<ShutterSource>& out) {
    const int32_t left = Reach(s.motionX[s.Pixel(0, y)], s.guard);
    const int32_t right = Reach(s.motionX[s.Pixel(s.width - 1, y)], s.guard);
    for (int32_t x = -left; x < s.width + right; ++x) {
        const size_t i = s.Pixel(x, y);
        if (!s.Moves(i)) continue;
        if ((x < 0 || x >= s.width) && !CanLand(s, x, y, s.motionX[i], s.motionY[i])) continue;
        budget.Take();
        out.push_back({x, y});
    }
}

// The sources of the grown grid that move and can land in the frame, in
// scan order, with where each grown row starts.
void CollectMovingSources(WorkerPool& pool, ShutterSources* out) {
    ShutterSources& s = *out;
    SourceBudget budget;
    const int32_t grownRows = s.height + 2 * s.guard;
    std::vector<size_t> perRow(size_t(grownRows), 0);
    std::vector<ShutterSource> above, below;
    EdgeBand top(s, 0), bottom(s, s.height - 1);
    for (int32_t away = std::min(top.depth(), s.guard); away >= 1; --away) {
        const size_t before = above.size();
        top.Row(-away, away, budget, above);
        perRow[size_t(s.guard - away)] = above.size() - before;
    }
    // The frame's own rows, part by part, then placed in order.
    const int64_t parts = std::max<int64_t>(1, std::min<int64_t>(pool.size(), s.height));
    std::vector<std::vector<ShutterSource>> found(static_cast<size_t>(parts));
    pool.ParallelFor(parts, [&](int64_t part) {
        const RowRange rows = PartRows(part, parts, s.height);
        for (int32_t y = rows.first; y < rows.last; ++y) {
            const size_t before = found[size_t(part)].size();
            FrameRow(s, y, budget, found[size_t(part)]);
            perRow[size_t(y + s.guard)] = found[size_t(part)].size() - before;
        }
    });
    for (int32_t away = 1; away <= std::min(bottom.depth(), s.guard); ++away) {
        const int32_t y = s.height - 1 + away;
        const size_t before = below.size();
        bottom.Row(y, away, budget, below);
        perRow[size_t(y + s.guard)] = below.size() - before;
    }
    size_t total = above.size() + below.size();
    for (const auto& list : found) total += list.size();
    s.moving.reserve(total);
    s.moving.insert(s.moving.end(), above.begin(), above.end());
    for (const auto& list : found) s.moving.insert(s.moving.end(), list.begin(), list.end());
    s.moving.insert(s.moving.end(), below.begin(), below.end());
    s.rowStart.assign(size_t(grownRows) + 1, 0);
    for (size_t r = 0; r < perRow.size(); ++r) s.rowStart[r + 1] = s.rowStart[r] + perRow[r];
}

}  // namespace

ShutterSources PrepareShutterSources(WorkerPool& pool, int32_t width, int32_t height,
                                     const float* vectorX, const float* vectorY,
                                     const float* depthPlane, float vectorScale) {
    ShutterSources s;
    s.width = width;
    s.height = height;
    const size_t n = size_t(width) * size_t(height);
    s.motionX.assign(n, 0.0f);
    s.motionY.assign(n, 0.0f);
    s.depth.assign(n, 0.0f);
    const int64_t parts = std::max<int64_t>(1, std::min<int64_t>(pool.size(), height));
    std::vector<float> longest(static_cast<size_t>(parts), 0.0f);
    std::vector<float> down(static_cast<size_t>(parts), 0.0f);
    pool.ParallelFor(parts, [&](int64_t part) {
        const RowRange rows = PartRows(part, parts, height);
        float most = 0.0f, mostDown = 0.0f;
        for (size_t i = size_t(rows.first) * size_t(width); i < size_t(rows.last) * size_t(width); ++i) {
            // One plane alone is no motion: a vector needs both components.
            if (vectorX != nullptr && vectorY != nullptr) {
                s.motionX[i] = MotionComponent(vectorX[i], vectorScale);
                s.motionY[i] = MotionComponent(vectorY[i], vectorScale);
            }
            if (depthPlane != nullptr) s.depth[i] = SourceDepth(depthPlane[i]);
            const float length = std::sqrt(s.motionY[i] * s.motionY[i] + s.motionX[i] * s.motionX[i]);
            most = std::max(most, length);
            mostDown = std::max(mostDown, std::fabs(s.motionY[i]));
        }
        longest[size_t(part)] = most;
        down[size_t(part)] = mostDown;
    });
    s.longest = *std::max_element(longest.begin(), longest.end());
    s.longestDown = *std::max_element(down.begin(), down.end());
    if (!(s.longest > 0.0f)) return s;
    s.instants = ShutterInstants(s.longest);
    s.guard = ShutterGuardBand(s.longest);

    CollectMovingSources(pool, &s);
    return s;
}

std::vector<uint8_t> ShutterRestlessTiles(const ShutterSources& s) {
    const int32_t tile = kShutterTileSize;
    const int32_t tilesX = (s.width + tile - 1) / tile, tilesY = (s.height + tile - 1) / tile;
    std::vector<uint8_t> restless(size_t(tilesX) * size_t(tilesY), 0);
    for (int32_t y = 0; y < s.height; ++y) {
        for (int32_t x = 0; x < s.width; ++x) {
            if (s.Moves(size_t(y) * size_t(s.width) + size_t(x))) {
                restless[size_t((y / tile) * tilesX + x / tile)] = 1;
            }
        }
    }
    return restless;
}

}  // namespace tessaroon::shutter_v1
