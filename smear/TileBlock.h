// One tile's pixels while its sources land on them, a plane per channel so a
// row of the tile loads as whole vectors, and the kernel that lands sources
// on it, built once per instruction set (SmearSimd.h picks one).
#pragma once

#include <xmmintrin.h>

#include <cstddef>
#include <cstdint>

#include "smear/SmearAccumulate.h"
#include "smear/SmearSimd.h"
#include "smear/SmearTile.h"

namespace tessaroon {

constexpr int32_t kTilePixels = kSmearTileSize * kSmearTileSize;

// Cell (x - x0) + (y - y0) * kSmearTileSize holds frame pixel (x, y). The
// kernel works on whole rows: cells of a row past x1 need some value, and
// what it leaves there is never read back.
struct TileBlock {
    int32_t x0, x1, y0, y1;  // frame pixels [x0, x1) x [y0, y1)
    float farthest;          // the least depth of those pixels
    alignas(64) float c0[kTilePixels];
    alignas(64) float c1[kTilePixels];
    alignas(64) float c2[kTilePixels];
    alignas(64) float alpha[kTilePixels];
    alignas(64) float depth[kTilePixels];
};

// The kernel for one instruction set. Each lands sources exactly as SmearPixel
// would composite them at every pixel of the block.
struct TileKernel {
    // The tile's list [first, end) of frame.sources, in order, each in the
    // colour frame.pixels holds at its place. Needs frame.terms.strength > 0
    // and block.farthest set.
    void (*landSources)(const SmearFrame& frame, const int32_t* first, const int32_t* end,
                        TileBlock& block);
    // One source of colour c.
    void (*landSource)(const Source& q, const SmearColour& c, const SmearTerms& terms,
                       TileBlock& block);
    // out[i] = ExactExp(x[i]) for every x[i] in [-5, 0], n any count: the
    // falloff's exponential as the kernel works it out.
    void (*exactExp)(const float* x, float* out, size_t n);
};

extern const TileKernel kTileKernelSse2;
extern const TileKernel kTileKernelAvx2;    // only for processors with AVX2
extern const TileKernel kTileKernelAvx512;  // only for processors with AVX-512

const TileKernel& TileKernelFor(SmearSimd path);

// Sources are sorted by depth, not place: a tile's list jumps about the
// array, so the kernel asks for records ahead of need, both cache lines of
// one that straddles two.
inline void AskForRecord(const Source& q) {
    const char* record = reinterpret_cast<const char*>(&q);
    _mm_prefetch(record, _MM_HINT_T0);
    _mm_prefetch(record + sizeof(Source) - 1, _MM_HINT_T0);
}

}  // namespace tessaroon
