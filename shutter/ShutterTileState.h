// One tile's pixels while their sources arrive, kept per thread from tile to
// tile. Each field of the slices has its own plane, slice by slice and line by
// line, so the pixels a mover crosses along a line in one slice lie side by
// side and are met as one vector (ShutterLines.h). The lines are the tile's
// rows, or its columns where most of what lands moves more down than across.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "shutter/ShutterModel.h"
#include "shutter/ShutterPixel.h"

namespace tessaroon {

struct ShutterTileState {
    static constexpr int32_t kPixels = kShutterCpuTileSize * kShutterCpuTileSize;
    // Cell k * kPixels + li: slice k of pixel li (Li).
    static constexpr int32_t kCells = kPixels * kShutterSlices;

    alignas(64) float front[kCells];
    alignas(64) float weight[kCells];
    alignas(64) float c0[kCells];
    alignas(64) float c1[kCells];
    alignas(64) float c2[kCells];
    alignas(64) float alpha[kCells];
    alignas(64) float free[kCells];
    // Each pixel's sum over slices so far, a plane per channel (the
    // ShutterColour's order).
    alignas(64) double acc[4][kPixels];
    uint8_t resting[kPixels];  // own source not yet added
    // A resting pixel's own source while it waits: its depth (NaN once
    // added, or for a pixel that moves) and colour.
    alignas(64) float restDepth[kPixels];
    ShutterColour restColour[kPixels];
    uint8_t open[kPixels];     // slices not yet covered for good
    int32_t openPixels = 0;    // pixels with an open slice: at none the tile is done
    int32_t restingPixels = 0;
    bool columns = false;  // lines are columns

    // The pixel at (dx, dy) from the tile's corner.
    int32_t Li(int32_t dx, int32_t dy) const {
        return columns ? dx * kShutterCpuTileSize + dy : dy * kShutterCpuTileSize + dx;
    }

    void Sums(int32_t li, double sums[4]) const {
        for (int32_t c = 0; c < 4; ++c) sums[c] = acc[c][li];
    }

    void PutSums(int32_t li, const double sums[4]) {
        for (int32_t c = 0; c < 4; ++c) acc[c][li] = sums[c];
    }

    ShutterSlice Get(int32_t cell) const {
        return {front[cell], weight[cell], {c0[cell], c1[cell], c2[cell], alpha[cell]}, free[cell]};
    }

    void Put(int32_t cell, const ShutterSlice& s) {
        front[cell] = s.front;
        weight[cell] = s.weight;
        c0[cell] = s.sum.c0;
        c1[cell] = s.sum.c1;
        c2[cell] = s.sum.c2;
        alpha[cell] = s.sum.alpha;
        free[cell] = s.free;
    }

    // Every pixel empty and open, `pixels` of them in the frame; resting ones
    // are marked after.
    void Clear(bool columns_, int32_t pixels) {
        const ShutterSlice e = ShutterEmptySlice();
        std::fill_n(front, kCells, e.front);
        std::fill_n(weight, kCells, e.weight);
        std::fill_n(c0, kCells, e.sum.c0);
        std::fill_n(c1, kCells, e.sum.c1);
        std::fill_n(c2, kCells, e.sum.c2);
        std::fill_n(alpha, kCells, e.sum.alpha);
        std::fill_n(free, kCells, e.free);
        std::fill_n(&acc[0][0], 4 * kPixels, 0.0);
        std::fill_n(resting, kPixels, uint8_t{0});
        std::fill_n(restDepth, kPixels, std::numeric_limits<float>::quiet_NaN());
        std::fill_n(open, kPixels, uint8_t(kShutterSlices));
        openPixels = pixels;
        restingPixels = 0;
        columns = columns_;
    }

    void MarkResting(int32_t li, const ShutterColour& colour, float depth) {
        resting[li] = 1;
        restDepth[li] = depth;
        restColour[li] = colour;
        ++restingPixels;
    }

    // Pixel li's slice k takes coverage w of a surface (ShutterAdd).
    bool Add(int32_t li, int32_t k, float tolerance, float w, const ShutterColour& c, float depth) {
        const int32_t cell = k * kPixels + li;
        if (!(w > 0.0f) || !(free[cell] > 0.0f)) return false;  // ShutterAdd would leave it
        ShutterSlice s = Get(cell);
        double sums[4];
        Sums(li, sums);
        const bool closed = ShutterAdd(s, sums, tolerance, w, c, depth);
        Put(cell, s);
        PutSums(li, sums);
        return closed;
    }

    void Closed(int32_t li, int32_t slices) {
        if (slices == 0) return;
        open[li] = uint8_t(open[li] - slices);
        if (open[li] == 0) --openPixels;
    }

    // Its own resting source, covering pixel li in every slice.
    void AddResting(int32_t li, float tolerance) {
        ShutterSlice slices[kShutterSlices];
        for (int32_t k = 0; k < kShutterSlices; ++k) slices[k] = Get(k * kPixels + li);
        double sums[4];
        Sums(li, sums);
        Closed(li, ShutterAddResting(slices, 1, sums, tolerance, restColour[li], restDepth[li]));
        PutSums(li, sums);
        for (int32_t k = 0; k < kShutterSlices; ++k) Put(k * kPixels + li, slices[k]);
        resting[li] = 0;
        restDepth[li] = std::numeric_limits<float>::quiet_NaN();
        --restingPixels;
    }

    // Pixel li's slices closed, holes filled and averaged (ShutterFinish),
    // its own source added first if it still rests.
    template <class Holes>
    ShutterColour Finish(int32_t li, float tolerance, const Holes& holes) const {
        ShutterSlice slices[kShutterSlices];
        for (int32_t k = 0; k < kShutterSlices; ++k) slices[k] = Get(k * kPixels + li);
        double sums[4];
        Sums(li, sums);
        if (resting[li] != 0) ShutterAddResting(slices, 1, sums, tolerance, restColour[li], restDepth[li]);
        return ShutterFinish(slices, 1, sums, holes);
    }
};

}  // namespace tessaroon
