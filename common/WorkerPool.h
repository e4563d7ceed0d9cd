// Worker threads that live for one render and take work items as they come
// free, so uneven work never leaves a core idle while items remain. The pool
// belongs to the call that made it: threads start in the constructor and are
// joined in the destructor, and nothing outlives the render (a module may be
// unloaded between frames).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace tessaroon {

class WorkerPool {
public:
    // `threads` counts the calling thread, which works too: 0 or 1 start no
    // thread. A thread that cannot start raises std::system_error after the
    // ones already running have been joined.
    explicit WorkerPool(unsigned threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Threads working on a call, the calling one included.
    unsigned size() const;

    using Item = std::function<void(int64_t item)>;
    using Poll = std::function<bool()>;

    // Runs item(i) for every i in [0, count) exactly once, items handed out in
    // increasing order to whichever thread is free. `poll`, if given, is asked
    // on the calling thread only, before each item that thread takes; once it
    // says stop, no further item starts and the call returns false when the
    // running ones have ended. An exception from an item also stops the
    // others and is raised here once they have ended.
    bool ParallelFor(int64_t count, const Item& item, const Poll& poll = {});

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

// Copies `count` elements from `from` to `to`, which do not overlap, a run
// per thread: a frame-sized copy on one thread would hold the others up.
template <class T>
void ParallelCopy(WorkerPool& pool, const T* from, size_t count, T* to) {
    const size_t parts = pool.size();
    pool.ParallelFor(int64_t(parts), [&](int64_t part) {
        const size_t first = count * size_t(part) / parts, last = count * size_t(part + 1) / parts;
        std::copy(from + first, from + last, to + first);
    });
}

// The environment variable that caps a render's threads.
inline constexpr char kThreadsVariable[] = "TESSAROON_THREADS";

// Threads a render uses: the processors this process may run on, at most
// $TESSAROON_THREADS when that is a whole number from 1; at least 1.
unsigned HardwareThreads();

// Test seam: when set, called before each worker thread starts with its index;
// throwing from it acts as a failed start.
using ThreadStartHook = void (*)(int32_t threadIndex);
void SetThreadStartHookForTesting(ThreadStartHook hook);

}  // namespace tessaroon
