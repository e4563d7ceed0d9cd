#include "previous/shutter/ShutterFill.h"

#include <algorithm>
#include <cstddef>

namespace tessaroon::shutter_v1 {

namespace {

ShutterLevel MakeLevel(int32_t width, int32_t height) {
    ShutterLevel l;
    l.width = width;
    l.height = height;
    l.tilesX = (width + kShutterTile - 1) / kShutterTile;
    l.tilesY = (height + kShutterTile - 1) / kShutterTile;
    l.now.resize(size_t(width) * size_t(height));
    l.dirty.assign(size_t(l.tilesX) * size_t(l.tilesY), 0);
    return l;
}

// Pixels [x0, x1) x [y0, y1) of a level's tile.
struct TileRect {
    int32_t x0, x1, y0, y1;
};

TileRect RectOf(const ShutterLevel& l, int32_t tile) {
    const int32_t tx = tile % l.tilesX, ty = tile / l.tilesX;
    return {tx * kShutterTile, std::min(l.width, (tx + 1) * kShutterTile), ty * kShutterTile,
            std::min(l.height, (ty + 1) * kShutterTile)};
}

ShutterSample PullAt(const ShutterLevel& finer, int32_t x, int32_t y) {
    return ShutterPullPixel(finer.now.data(), finer.width, finer.height, x, y);
}

}  // namespace

ShutterFill::ShutterFill(WorkerPool& pool, int32_t width, int32_t height, const PixelRGBA* colour,
                         const float* depth)
    : colour_(colour), depth_(depth) {
    levels_.push_back(MakeLevel(width, height));
    ShutterLevel& finest = levels_[0];
    pool.ParallelFor(height, [&](int64_t y) {
        for (int32_t x = 0; x < width; ++x) {
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            finest.now[i] = StillFinest(i);
        }
    });
    while (levels_.back().width > 1 || levels_.back().height > 1) {
        const ShutterLevel& finer = levels_.back();
        ShutterLevel coarse = MakeLevel((finer.width + 1) / 2, (finer.height + 1) / 2);
        pool.ParallelFor(coarse.height, [&](int64_t y) {
            for (int32_t x = 0; x < coarse.width; ++x) {
                coarse.now[size_t(y) * size_t(coarse.width) + size_t(x)] = PullAt(finer, x, int32_t(y));
            }
        });
        coarse.still = coarse.now;
        levels_.push_back(std::move(coarse));
    }
}

ShutterSample ShutterFill::StillFinest(size_t i) const {
    const PixelRGBA& c = colour_[i];
    return {{c.red, c.green, c.blue, c.alpha}, 1.0f, depth_[i]};
}

void ShutterFill::MarkDirty(const std::vector<int32_t>& changed) {
    levels_[0].dirtyTiles = changed;
    for (size_t l = 1; l < levels_.size(); ++l) {
        const ShutterLevel& finer = levels_[l - 1];
        ShutterLevel& level = levels_[l];
        level.dirtyTiles.clear();
        // A coarse tile covers two by two tiles of the level below.
        for (int32_t t : finer.dirtyTiles) {
            const int32_t tx = (t % finer.tilesX) / 2, ty = (t / finer.tilesX) / 2;
            const int32_t coarse = ty * level.tilesX + tx;
            if (level.dirty[size_t(coarse)] == 0) {
                level.dirty[size_t(coarse)] = 1;
                level.dirtyTiles.push_back(coarse);
            }
        }
        std::sort(level.dirtyTiles.begin(), level.dirtyTiles.end());
    }
}

void ShutterFill::PullTile(ShutterLevel& level, const ShutterLevel& finer, int32_t tile) {
    const TileRect r = RectOf(level, tile);
    for (int32_t y = r.y0; y < r.y1; ++y) {
        for (int32_t x = r.x0; x < r.x1; ++x) {
            level.now[size_t(y) * size_t(level.width) + size_t(x)] = PullAt(finer, x, y);
        }
    }
}

void ShutterFill::PushTile(ShutterLevel& level, const ShutterLevel& coarser, int32_t tile) {
    const TileRect r = RectOf(level, tile);
    for (int32_t y = r.y0; y < r.y1; ++y) {
        for (int32_t x = r.x0; x < r.x1; ++x) {
            ShutterPushPixel(level.now.data(), level.width, x, y, coarser.now.data(),
                             coarser.width, coarser.height);
        }
    }
}

void ShutterFill::Fill(WorkerPool& pool, const std::vector<int32_t>& changed) {
    MarkDirty(changed);
    for (size_t l = 1; l < levels_.size(); ++l) {
        ShutterLevel& level = levels_[l];
        const ShutterLevel& finer = levels_[l - 1];
        pool.ParallelFor(int64_t(level.dirtyTiles.size()), [&](int64_t k) {
            PullTile(level, finer, level.dirtyTiles[size_t(k)]);
        });
    }
    for (size_t l = levels_.size() - 1; l-- > 0;) {
        ShutterLevel& level = levels_[l];
        const ShutterLevel& coarser = levels_[l + 1];
        pool.ParallelFor(int64_t(level.dirtyTiles.size()), [&](int64_t k) {
            PushTile(level, coarser, level.dirtyTiles[size_t(k)]);
        });
    }
}

void ShutterFill::Restore(WorkerPool& pool, const std::vector<int32_t>& changed) {
    ShutterLevel& finest = levels_[0];
    pool.ParallelFor(int64_t(changed.size()), [&](int64_t k) {
        const TileRect r = RectOf(finest, changed[size_t(k)]);
        for (int32_t y = r.y0; y < r.y1; ++y) {
            for (int32_t x = r.x0; x < r.x1; ++x) {
                const size_t i = size_t(y) * size_t(finest.width) + size_t(x);
                finest.now[i] = StillFinest(i);
            }
        }
    });
    for (size_t l = 1; l < levels_.size(); ++l) {
        ShutterLevel& level = levels_[l];
        pool.ParallelFor(int64_t(level.dirtyTiles.size()), [&](int64_t k) {
            const int32_t tile = level.dirtyTiles[size_t(k)];
            const TileRect r = RectOf(level, tile);
            for (int32_t y = r.y0; y < r.y1; ++y) {
                const size_t row = size_t(y) * size_t(level.width);
                std::copy(level.still.begin() + ptrdiff_t(row + size_t(r.x0)),
                          level.still.begin() + ptrdiff_t(row + size_t(r.x1)),
                          level.now.begin() + ptrdiff_t(row + size_t(r.x0)));
            }
            level.dirty[size_t(tile)] = 0;
        });
        level.dirtyTiles.clear();
    }
}

}  // namespace tessaroon::shutter_v1
