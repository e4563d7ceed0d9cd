#include "shutter/ShutterSources.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>

#include "smear/SourceRules.h"

namespace tessaroon {

namespace {

// A source's place on the grown grid.
struct ShutterSource {
    int32_t x, y;
};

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
    void Take(uint64_t count = 1) {
        if (taken_.fetch_add(count, std::memory_order_relaxed) + count > kMaxShutterSources) {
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
    const auto keep = [&](int32_t x) {
        const size_t i = s.Pixel(x, y);
        return s.Moves(i) && (!(x < 0 || x >= s.width) || CanLand(s, x, y, s.motionX[i], s.motionY[i]));
    };
    // Counted before they are made, a row at a time: parts taking from the
    // budget source by source would contend for it.
    uint64_t count = 0;
    for (int32_t x = -left; x < s.width + right; ++x) count += keep(x) ? 1 : 0;
    budget.Take(count);
    for (int32_t x = -left; x < s.width + right; ++x) {
        if (keep(x)) out.push_back({x, y});
    }
}

// The sources of the grown grid that move and can land in the frame, in
// scan order.
std::vector<ShutterSource> CollectMovingSources(WorkerPool& pool, const ShutterSources& s) {
    SourceBudget budget;
    std::vector<ShutterSource> above, below;
    EdgeBand top(s, 0), bottom(s, s.height - 1);
    for (int32_t away = std::min(top.depth(), s.guard); away >= 1; --away) {
        top.Row(-away, away, budget, above);
    }
    // The frame's own rows, part by part, then placed in order.
    const int64_t parts = std::max<int64_t>(1, std::min<int64_t>(pool.size(), s.height));
    std::vector<std::vector<ShutterSource>> found(static_cast<size_t>(parts));
    pool.ParallelFor(parts, [&](int64_t part) {
        const RowRange rows = PartRows(part, parts, s.height);
        for (int32_t y = rows.first; y < rows.last; ++y) FrameRow(s, y, budget, found[size_t(part)]);
    });
    for (int32_t away = 1; away <= std::min(bottom.depth(), s.guard); ++away) {
        bottom.Row(s.height - 1 + away, away, budget, below);
    }
    size_t total = above.size() + below.size();
    for (const auto& list : found) total += list.size();
    std::vector<ShutterSource> moving;
    moving.reserve(total);
    moving.insert(moving.end(), above.begin(), above.end());
    for (const auto& list : found) moving.insert(moving.end(), list.begin(), list.end());
    moving.insert(moving.end(), below.begin(), below.end());
    return moving;
}

// Stable, nearest first: depths in [0, 1] order as their bits do, so a radix
// sort on the flipped bits keeps scan order among equal depths. Each pass
// splits the movers into the pool's parts, counts each part's digits, and
// places each part's run after those of the parts before it: stable, and so
// the same order whatever the part count. A digit every mover shares (all of
// them without depth ordering) needs no pass.
void SortNearestFirst(WorkerPool& pool, UninitVector<ShutterMover>& movers) {
    constexpr int32_t kDigitBits = 11;
    constexpr size_t kDigits = size_t{1} << kDigitBits;
    const auto key = [](const ShutterMover& m) { return ~std::bit_cast<uint32_t>(m.depth); };
    const size_t n = movers.size();
    const int64_t parts = std::max<int64_t>(1, std::min<int64_t>(pool.size(), int64_t(n / 65536) + 1));
    const auto start = [&](int64_t part) { return n * size_t(part) / size_t(parts); };
    // Passes go back and forth between the two.
    UninitVector<ShutterMover> spare(n);
    ShutterMover* from = movers.data();
    ShutterMover* to = spare.data();
    std::vector<std::vector<size_t>> at(static_cast<size_t>(parts), std::vector<size_t>(kDigits));
    for (int shift = 0; shift < 32; shift += kDigitBits) {
        const auto digit = [&](const ShutterMover& m) { return (key(m) >> shift) & uint32_t(kDigits - 1); };
        pool.ParallelFor(parts, [&](int64_t part) {
            std::vector<size_t>& count = at[size_t(part)];
            std::fill(count.begin(), count.end(), size_t{0});
            for (size_t k = start(part); k < start(part + 1); ++k) ++count[digit(from[k])];
        });
        size_t next = 0;
        bool shared = false;
        for (size_t d = 0; d < kDigits; ++d) {
            size_t all = 0;
            for (auto& count : at) {
                const size_t c = count[d];
                count[d] = next;
                next += c;
                all += c;
            }
            shared = shared || all == n;
        }
        if (shared) continue;
        pool.ParallelFor(parts, [&](int64_t part) {
            std::vector<size_t>& place = at[size_t(part)];
            for (size_t k = start(part); k < start(part + 1); ++k) to[place[digit(from[k])]++] = from[k];
        });
        std::swap(from, to);
    }
    if (from != movers.data()) ParallelCopy(pool, from, n, movers.data());
}

}  // namespace

ShutterSources PrepareShutterSources(WorkerPool& pool, int32_t width, int32_t height,
                                     const float* vectorX, const float* vectorY,
                                     const float* depthPlane, float vectorScale) {
    ShutterSources s;
    s.width = width;
    s.height = height;
    const size_t n = size_t(width) * size_t(height);
    s.motionX.resize(n);
    s.motionY.resize(n);
    s.depth.resize(n);
    const int64_t parts = std::max<int64_t>(1, std::min<int64_t>(pool.size(), height));
    std::vector<float> longest(static_cast<size_t>(parts), 0.0f);
    pool.ParallelFor(parts, [&](int64_t part) {
        const RowRange rows = PartRows(part, parts, height);
        float most = 0.0f;
        for (size_t i = size_t(rows.first) * size_t(width); i < size_t(rows.last) * size_t(width); ++i) {
            // One plane alone is no motion: a vector needs both components.
            const bool moving = vectorX != nullptr && vectorY != nullptr;
            s.motionX[i] = moving ? MotionComponent(vectorX[i], vectorScale) : 0.0f;
            s.motionY[i] = moving ? MotionComponent(vectorY[i], vectorScale) : 0.0f;
            s.depth[i] = depthPlane != nullptr ? SourceDepth(depthPlane[i]) : 0.0f;
            if (s.Moves(i)) {
                most = std::max(most, std::sqrt(s.motionY[i] * s.motionY[i] + s.motionX[i] * s.motionX[i]));
            }
        }
        longest[size_t(part)] = most;
    });
    s.longest = *std::max_element(longest.begin(), longest.end());
    if (!(s.longest > 0.0f)) return s;
    s.guard = int32_t(std::ceil(s.longest * 0.5f)) + 1;

    const std::vector<ShutterSource> moving = CollectMovingSources(pool, s);
    s.movers.resize(moving.size());
    pool.ParallelFor(parts, [&](int64_t part) {
        const size_t first = moving.size() * size_t(part) / size_t(parts);
        const size_t last = moving.size() * size_t(part + 1) / size_t(parts);
        for (size_t k = first; k < last; ++k) {
            const ShutterSource q = moving[k];
            const size_t i = s.Pixel(q.x, q.y);
            s.movers[k] = {q.x, q.y, s.motionX[i], s.motionY[i], s.depth[i], int32_t(i)};
        }
    });
    SortNearestFirst(pool, s.movers);
    return s;
}

}  // namespace tessaroon
