// A render's distance from the true motion-blurred frame: PSNR over RGB
// clamped to [0, 1] with peak 1, inside the motion mask (pixels where the
// truth differs from the unblurred source by more than 0.02 in any of R, G, B,
// A, grown by 4 pixels to a square) and outside it, where a good blur changes
// nothing. Images are RGBA floats, row-major, all of one size.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessaroon::quality {

struct MaskedPsnr {
    double inside;   // dB; infinity when equal
    double outside;
    double maskShare;  // of the frame
};

inline double Psnr(double squaredError, double samples) {
    if (samples == 0) return 0.0;
    const double mse = squaredError / samples;
    return mse == 0 ? double(INFINITY) : 10.0 * std::log10(1.0 / mse);
}

inline std::vector<uint8_t> MotionMask(const float* truth, const float* source, int width, int height) {
    const size_t n = size_t(width) * size_t(height);
    std::vector<uint8_t> moved(n, 0), mask(n, 0);
    for (size_t i = 0; i < n; ++i) {
        for (size_t c = 0; c < 4; ++c) {
            if (std::fabs(truth[i * 4 + c] - source[i * 4 + c]) > 0.02f) moved[i] = 1;
        }
    }
    constexpr int kGrow = 4;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!moved[size_t(y) * size_t(width) + size_t(x)]) continue;
            for (int yy = std::max(0, y - kGrow); yy <= std::min(height - 1, y + kGrow); ++yy)
                for (int xx = std::max(0, x - kGrow); xx <= std::min(width - 1, x + kGrow); ++xx)
                    mask[size_t(yy) * size_t(width) + size_t(xx)] = 1;
        }
    }
    return mask;
}

inline double SquaredError(const float* render, const float* truth, size_t pixel) {
    double sum = 0;
    for (size_t c = 0; c < 3; ++c) {
        const double a = std::clamp(render[pixel * 4 + c], 0.0f, 1.0f);
        const double b = std::clamp(truth[pixel * 4 + c], 0.0f, 1.0f);
        sum += (a - b) * (a - b);
    }
    return sum;
}

inline MaskedPsnr ScoreAgainstTruth(const float* render, const float* truth, const float* source,
                                    int width, int height) {
    const std::vector<uint8_t> mask = MotionMask(truth, source, width, height);
    double inside = 0, outside = 0, inCount = 0, outCount = 0;
    for (size_t i = 0; i < mask.size(); ++i) {
        (mask[i] ? inside : outside) += SquaredError(render, truth, i);
        (mask[i] ? inCount : outCount) += 3;
    }
    return {Psnr(inside, inCount), Psnr(outside, outCount), inCount / (inCount + outCount)};
}

// Inside the motion mask, the bands along each frame edge against the
// interior: where objects enter or leave the frame a blur has the least to go
// on. A band with no masked pixel scores infinity (nothing to judge).
struct EdgeBands {
    double left, right, top, bottom;  // dB
    double interior;
};

inline EdgeBands ScoreEdgeBands(const float* render, const float* truth, const float* source, int width,
                                int height, int band) {
    const std::vector<uint8_t> mask = MotionMask(truth, source, width, height);
    double error[5] = {}, count[5] = {};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            if (!mask[i]) continue;
            const double e = SquaredError(render, truth, i);
            const bool edge[4] = {x < band, x >= width - band, y < band, y >= height - band};
            bool any = false;
            for (int b = 0; b < 4; ++b) {
                if (!edge[b]) continue;
                error[b] += e;
                count[b] += 3;
                any = true;
            }
            if (!any) {
                error[4] += e;
                count[4] += 3;
            }
        }
    }
    auto psnr = [&](int b) { return count[b] == 0 ? double(INFINITY) : Psnr(error[b], count[b]); };
    return {psnr(0), psnr(1), psnr(2), psnr(3), psnr(4)};
}

}  // namespace tessaroon::quality
