#include <sched.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "cli/platform/Processors.h"

namespace tessaroon::cli {

unsigned UsableProcessors() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0) return unsigned(CPU_COUNT(&set));
#endif
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? n : 1;
}

void CapFrameThreads(int threads) { setenv("TESSAROON_THREADS", std::to_string(threads).c_str(), 1); }

}  // namespace tessaroon::cli
