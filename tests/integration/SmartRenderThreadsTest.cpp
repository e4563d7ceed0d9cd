// The module declares threaded rendering: frames rendered at once on several
// host threads through one loaded module must come out as they do one by one.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "integration/RenderFixture.h"

namespace tessaroon::testing {
namespace {

TEST_F(RenderTest, FramesRenderedAtOnceMatchFramesRenderedOneByOne) {
    // 80 rows: the decodes and the smear fan out over worker threads of their own.
    BusyFrame busy(96, 80, 41);
    Layers(&busy.source, &busy.vectors, &busy.depth);
    host->recordCalls(false);

    // Different requests over the same layers give different frames.
    const struct {
        int32_t width, height, x, y;
    } frames[] = {{96, 80, 0, 0},   {64, 70, 10, 5}, {96, 80, -8, -3},
                  {50, 66, 30, 12}, {96, 72, 0, 8},  {80, 80, 16, 0}};
    constexpr size_t kFrames = std::size(frames);
    const auto makeOutput = [&](size_t i) {
        auto w =
            std::make_unique<HostWorld>(frames[i].width, frames[i].height, PF_PixelFormat_ARGB32);
        w->setOrigin(frames[i].x, frames[i].y);
        return w;
    };
    std::vector<std::vector<uint8_t>> alone(kFrames);
    for (size_t i = 0; i < kFrames; ++i) alone[i] = RenderBytes(*makeOutput(i));

    constexpr int kRounds = 2;
    std::vector<std::unique_ptr<HostWorld>> outputs;
    for (int round = 0; round < kRounds; ++round) {
        for (size_t i = 0; i < kFrames; ++i) outputs.push_back(makeOutput(i));
    }
    std::vector<PF_Err> errors(outputs.size(), PF_Err_NONE);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (size_t t = 0; t < outputs.size(); ++t) {
        threads.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            host::FrameRequest request;
            request.output = outputs[t].get();
            errors[t] = host->RenderFrame(request).err();
        });
    }
    go = true;
    for (std::thread& t : threads) t.join();

    for (size_t t = 0; t < outputs.size(); ++t) {
        SCOPED_TRACE("frame " + std::to_string(t % kFrames) + ", round " +
                     std::to_string(t / kFrames));
        EXPECT_EQ(errors[t], PF_Err_NONE);
        EXPECT_EQ(outputs[t]->storage(), alone[t % kFrames]);
    }
    for (size_t i = 1; i < kFrames; ++i) EXPECT_NE(alone[i], alone[0]) << "frame " << i;
}

}  // namespace
}  // namespace tessaroon::testing
