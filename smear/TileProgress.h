// The host's progress bar in rows of tiles, told on the thread that called
// the render: a frame that fits one band would otherwise report only at its
// end. Tiles are counted as any thread finishes them; the calling thread
// tells every whole row's worth done so far when it polls between tiles and
// when a band ends, (1, rows), (2, rows) ... (rows, rows), each once.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>

namespace tessaroon {

// Told as the frame is drawn: rows of tiles done, rows in all. May be empty.
using FrameProgress = std::function<void(int64_t done, int64_t total)>;

class TileProgress {
public:
    TileProgress(const FrameProgress& tell, int32_t tilesX, int32_t tilesY)
        : tell_(tell), tilesX_(std::max<int64_t>(1, tilesX)), rows_(tilesY) {}

    // Any thread.
    void Done(int64_t tiles) { done_.fetch_add(tiles, std::memory_order_relaxed); }

    // The calling thread only.
    void Tell() {
        if (!tell_) return;
        const int64_t rows = std::min(rows_, done_.load(std::memory_order_relaxed) / tilesX_);
        while (told_ < rows) tell_(++told_, rows_);
    }

private:
    const FrameProgress& tell_;
    const int64_t tilesX_, rows_;
    std::atomic<int64_t> done_{0};
    int64_t told_ = 0;
};

}  // namespace tessaroon
