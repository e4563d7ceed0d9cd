#include <windows.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "cli/platform/Processors.h"

namespace tessaroon::cli {

unsigned UsableProcessors() {
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0 && process != 0) {
        return unsigned(std::popcount(uint64_t(process)));
    }
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? n : 1;
}

void CapFrameThreads(int threads) { _putenv_s("TESSAROON_THREADS", std::to_string(threads).c_str()); }

}  // namespace tessaroon::cli
