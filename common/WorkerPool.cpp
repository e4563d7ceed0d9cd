#include "common/WorkerPool.h"

#if defined(_WIN32)
#include <windows.h>
#elif defined(__linux__)
#include <sched.h>
#endif

#include <atomic>
#include <bit>
#include <cstdlib>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tessaroon {

namespace {

std::atomic<ThreadStartHook> gStartHook{nullptr};

}  // namespace

// One ParallelFor at a time; workers sleep between calls.
struct WorkerPool::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::vector<std::thread> threads;
    uint64_t generation = 0;  // one per call; a worker joins each call once
    bool quit = false;
    unsigned joined = 0;  // workers that have taken up the current call
    unsigned busy = 0;    // of those, the ones still inside it

    const Item* item = nullptr;
    int64_t count = 0;
    std::atomic<int64_t> next{0};
    std::atomic<int64_t> done{0};
    std::atomic<bool> stop{false};
    std::exception_ptr failure;

    // Takes items until none are left or the call stops.
    void Work(const Poll* poll) {
        while (!stop.load(std::memory_order_relaxed)) {
            if (next.load(std::memory_order_relaxed) >= count) return;
            try {
                // A host's abort check may throw: that must stop the call like
                // an item's exception, never leave it while workers still run.
                if (poll != nullptr && *poll && (*poll)()) {
                    stop = true;
                    return;
                }
                const int64_t i = next.fetch_add(1, std::memory_order_relaxed);
                if (i >= count) return;
                (*item)(i);
                done.fetch_add(1, std::memory_order_relaxed);
            } catch (...) {
                Fail();
            }
        }
    }

    void Fail() {
        std::lock_guard lock(mutex);
        if (!failure) failure = std::current_exception();
        stop = true;
    }

    void Worker() {
        uint64_t seen = 0;
        std::unique_lock lock(mutex);
        while (true) {
            wake.wait(lock, [&] { return quit || generation != seen; });
            if (quit) return;
            seen = generation;
            ++joined;
            ++busy;
            lock.unlock();
            Work(nullptr);
            lock.lock();
            --busy;
            idle.notify_all();
        }
    }

    void JoinAll() {
        {
            std::lock_guard lock(mutex);
            quit = true;
        }
        wake.notify_all();
        for (std::thread& t : threads) {
            if (t.joinable()) t.join();
        }
    }
};

WorkerPool::WorkerPool(unsigned threads) : shared_(std::make_shared<Shared>()) {
    const unsigned workers = threads > 1 ? threads - 1 : 0;
    shared_->threads.reserve(workers);
    try {
        for (unsigned k = 0; k < workers; ++k) {
            if (ThreadStartHook hook = gStartHook.load()) hook(int32_t(k));
            shared_->threads.emplace_back([s = shared_.get()] { s->Worker(); });
        }
    } catch (...) {
        shared_->JoinAll();
        throw;
    }
}

WorkerPool::~WorkerPool() { shared_->JoinAll(); }

unsigned WorkerPool::size() const { return unsigned(shared_->threads.size()) + 1; }

bool WorkerPool::ParallelFor(int64_t count, const Item& item, const Poll& poll) {
    Shared& s = *shared_;
    if (count <= 0) return true;
    {
        std::lock_guard lock(s.mutex);
        s.item = &item;
        s.count = count;
        s.next = 0;
        s.done = 0;
        s.joined = 0;
        s.stop = false;
        s.failure = nullptr;
        ++s.generation;
    }
    s.wake.notify_all();
    s.Work(&poll);
    // No worker may still hold the item when this call returns, nor take up
    // this call after it: every worker checks in before the call ends.
    std::unique_lock lock(s.mutex);
    s.stop = true;
    const unsigned workers = unsigned(s.threads.size());
    s.idle.wait(lock, [&] { return s.joined == workers && s.busy == 0; });
    s.item = nullptr;
    if (s.failure) std::rethrow_exception(s.failure);
    return s.done.load() == count;
}

namespace {

// The processors this process may run on: a render farm or container that
// holds it to fewer than the machine has gains nothing from more threads.
unsigned UsableProcessors() {
#if defined(_WIN32)
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0 && process != 0) {
        return unsigned(std::popcount(uint64_t(process)));
    }
#elif defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0) return unsigned(CPU_COUNT(&set));
#endif
    return std::thread::hardware_concurrency();
}

}  // namespace

unsigned HardwareThreads() {
    unsigned n = UsableProcessors();
    // A host may cap one render's threads (a shared node): a whole number from 1.
    if (const char* cap = std::getenv(kThreadsVariable)) {
        char* end = nullptr;
        const long limit = std::strtol(cap, &end, 10);
        if (end != cap && *end == '\0' && limit >= 1 && unsigned(limit) < n) n = unsigned(limit);
    }
    return n > 0 ? n : 1;
}

void SetThreadStartHookForTesting(ThreadStartHook hook) { gStartHook = hook; }

}  // namespace tessaroon
