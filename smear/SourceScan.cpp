#include "smear/SourceScan.h"

#include "smear/SourceRules.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tessaroon {

namespace {

constexpr float kMinLength = 1e-4f;
constexpr int32_t kNoSource = -1;

// One pixel of the scan: its depth, and its source when it moves.
struct PixelScan {
    const float* vectorX;
    const float* vectorY;
    const float* depthPlane;
    int32_t precision;
    float vectorScale;

    float Component(const float* plane, size_t i) const {
        return plane != nullptr ? MotionComponent(plane[i], vectorScale) : 0.0f;
    }

    float DepthAt(size_t i) const {
        return depthPlane != nullptr ? SourceDepth(depthPlane[i]) : 0.0f;
    }

    bool SourceAt(int32_t x, int32_t y, size_t i, float u, Source& s) const {
        const float dx = Component(vectorX, i);
        const float dy = Component(vectorY, i);
        const float length = std::sqrt(dy * dy + dx * dx);
        if (length < kMinLength) return false;  // a resting pixel is never smeared
        // Depth 1 would give key P: the top key is shared with the level below.
        const int32_t key = std::min(int32_t(u * float(precision)), precision - 1);
        s = {x, y, key, dx, dy, length, u};
        return true;
    }
};

// Rows [first, last) of the frame for one part of the scan.
struct RowRange {
    int32_t first, last;
};

RowRange PartRows(int64_t part, int64_t parts, int32_t height) {
    return {int32_t(int64_t(height) * part / parts), int32_t(int64_t(height) * (part + 1) / parts)};
}

}  // namespace

void ScanSortedSources(WorkerPool& pool, int32_t width, int32_t height, const float* vectorX,
                       const float* vectorY, const float* depthPlane, int32_t precision,
                       float vectorScale, UninitVector<float>& depth, UninitVector<Source>& sources) {
    const PixelScan scan{vectorX, vectorY, depthPlane, precision, vectorScale};
    const size_t keys = size_t(precision);
    // A counting sort. Each part of the frame counts its keys; a source goes
    // after every source of a lower key and, within its key, after those of
    // earlier parts and earlier pixels: where a stable sort of the scan puts it.
    const int64_t parts = std::min<int64_t>(pool.size(), std::max(height, 1));
    UninitVector<int32_t> keyOf(size_t(width) * size_t(height));
    std::vector<std::vector<size_t>> counts{size_t(parts)};
    pool.ParallelFor(parts, [&](int64_t part) {
        std::vector<size_t>& count = counts[size_t(part)];
        count.assign(keys, 0);
        const RowRange rows = PartRows(part, parts, height);
        Source s{};
        for (int32_t y = rows.first; y < rows.last; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const size_t i = size_t(y) * size_t(width) + size_t(x);
                depth[i] = scan.DepthAt(i);
                keyOf[i] = scan.SourceAt(x, y, i, depth[i], s) ? s.depthKey : kNoSource;
                if (keyOf[i] != kNoSource) ++count[size_t(keyOf[i])];
            }
        }
    });
    // The first slot of every (key, part), keys major.
    size_t total = 0;
    for (size_t k = 0; k < keys; ++k) {
        for (std::vector<size_t>& count : counts) {
            const size_t n = count[k];
            count[k] = total;
            total += n;
        }
    }
    sources.resize(total);
    pool.ParallelFor(parts, [&](int64_t part) {
        std::vector<size_t>& next = counts[size_t(part)];
        const RowRange rows = PartRows(part, parts, height);
        for (int32_t y = rows.first; y < rows.last; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const size_t i = size_t(y) * size_t(width) + size_t(x);
                if (keyOf[i] == kNoSource) continue;
                Source& s = sources[next[size_t(keyOf[i])]++];
                scan.SourceAt(x, y, i, depth[i], s);
            }
        }
    });
}

}  // namespace tessaroon
