#include "smear/SmearTile.h"

#include <algorithm>
#include <cstddef>

#include "smear/SmearSimd.h"
#include "smear/TileBlock.h"

namespace tessaroon {

namespace {

constexpr ptrdiff_t kFirstRecordsAhead = 32;

}  // namespace

void SmearTile(const SmearFrame& f, int32_t tx, int32_t ty, const int32_t* first,
               const int32_t* end) {
    const size_t width = size_t(f.width);
    // The kernel asks for records ahead of need as it goes; the first ones
    // can come while the block fills.
    // Counted, not pointed past: an empty tile's list may be null.
    const ptrdiff_t ahead = std::min(end - first, kFirstRecordsAhead);
    for (ptrdiff_t k = 0; k < ahead; ++k) AskForRecord(f.sources[size_t(first[k])]);
    TileBlock block;
    block.x0 = tx * kSmearTileSize;
    block.x1 = std::min(f.width, block.x0 + kSmearTileSize);
    block.y0 = ty * kSmearTileSize;
    block.y1 = std::min(f.height, block.y0 + kSmearTileSize);
    const int32_t columns = block.x1 - block.x0;
    block.farthest = 1.0f;
    for (int32_t y = block.y0; y < block.y1; ++y) {
        const size_t at = size_t(y) * width + size_t(block.x0);
        const int32_t row = (y - block.y0) * kSmearTileSize;
        for (int32_t i = 0; i < kSmearTileSize; ++i) {
            // Past the frame's edge the kernel still works on whole rows.
            const PixelRGBA p = i < columns ? f.pixels[at + size_t(i)] : PixelRGBA{0, 0, 0, 0};
            block.c0[row + i] = p.red;
            block.c1[row + i] = p.green;
            block.c2[row + i] = p.blue;
            block.alpha[row + i] = p.alpha;
            if (i < columns) {
                block.depth[row + i] = f.depth[at + size_t(i)];
                block.farthest = std::min(block.farthest, block.depth[row + i]);
            } else {
                block.depth[row + i] = 0.0f;
            }
        }
    }
    // Without strength every weight is 0: the pixels stay as they are.
    if (f.terms.strength > 0.0f && first < end) {
        TileKernelFor(ActiveSmearSimd()).landSources(f, first, end, block);
    }
    for (int32_t y = block.y0; y < block.y1; ++y) {
        const size_t at = size_t(y) * width + size_t(block.x0);
        const int32_t row = (y - block.y0) * kSmearTileSize;
        for (int32_t i = 0; i < columns; ++i) {
            f.result[at + size_t(i)] = {block.c0[row + i], block.c1[row + i], block.c2[row + i],
                                        block.alpha[row + i]};
        }
    }
}

}  // namespace tessaroon
