#include "common/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace tessaroon {
namespace {

TEST(WorkerPool, EveryItemRunsExactlyOnce) {
    for (unsigned threads : {0u, 1u, 2u, 5u}) {
        WorkerPool pool(threads);
        EXPECT_EQ(pool.size(), threads > 1 ? threads : 1u);
        for (int64_t count : {int64_t{0}, int64_t{1}, int64_t{7}, int64_t{1000}}) {
            SCOPED_TRACE(::testing::Message() << threads << " threads, " << count << " items");
            std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
            EXPECT_TRUE(pool.ParallelFor(count, [&](int64_t i) { ++runs[size_t(i)]; }));
            for (const std::atomic<int>& r : runs) ASSERT_EQ(r.load(), 1);
        }
    }
}

TEST(WorkerPool, ItemsSpreadOverThreadsAndOneThreadStaysOnTheCaller) {
    std::mutex mutex;
    std::set<std::thread::id> seen;
    auto record = [&](int64_t) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        std::lock_guard lock(mutex);
        seen.insert(std::this_thread::get_id());
    };
    WorkerPool single(1);
    single.ParallelFor(50, record);
    EXPECT_EQ(seen, std::set<std::thread::id>{std::this_thread::get_id()});
    seen.clear();
    WorkerPool four(4);
    four.ParallelFor(400, record);
    EXPECT_GT(seen.size(), 1u);
}

TEST(WorkerPool, APollThatSaysStopEndsTheCallOnTheCallingThread) {
    WorkerPool pool(3);
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int64_t> started{0};
    int polls = 0;
    const bool done = pool.ParallelFor(
        100000,
        [&](int64_t) {
            ++started;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        },
        [&] {
            EXPECT_EQ(std::this_thread::get_id(), caller) << "polled off the calling thread";
            return ++polls > 3;
        });
    EXPECT_FALSE(done);
    EXPECT_LT(started.load(), 100000);
    // Nothing runs once the call has returned.
    const int64_t after = started.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(started.load(), after);
}

TEST(WorkerPool, AnItemsExceptionStopsTheRestAndIsRaisedOnce) {
    WorkerPool pool(3);
    std::atomic<int64_t> ran{0};
    // Far more items than the other threads can run while the throw unwinds
    // (slow under the sanitizers), so only a stop that works ends the call early.
    constexpr int64_t kItems = 1'000'000'000;
    EXPECT_THROW(pool.ParallelFor(kItems,
                                  [&](int64_t i) {
                                      ++ran;
                                      if (i == 10) throw std::runtime_error("item 10");
                                  }),
                 std::runtime_error);
    EXPECT_LT(ran.load(), kItems);
    // The pool is whole afterwards.
    std::atomic<int64_t> again{0};
    EXPECT_TRUE(pool.ParallelFor(64, [&](int64_t) { ++again; }));
    EXPECT_EQ(again.load(), 64);
}

TEST(WorkerPool, AFailedThreadStartJoinsTheRunningThreadsFirst) {
    SetThreadStartHookForTesting([](int32_t index) {
        if (index == 2) {
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        }
    });
    EXPECT_THROW(WorkerPool pool(8), std::system_error);
    SetThreadStartHookForTesting(nullptr);
}

}  // namespace
}  // namespace tessaroon
