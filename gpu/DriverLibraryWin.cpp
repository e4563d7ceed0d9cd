// The Windows module's device: the driver-API layer over nvcuda.dll, which
// the NVIDIA display driver installs in the system directory.
#include <windows.h>

#include "gpu/DriverApiDevice.h"
#include "gpu/KernelsFatbin.h"

namespace tessaroon {

namespace {

using namespace driver;

template <typename F>
bool Resolve(HMODULE library, const char* name, F* entry) {
    // Through void(*)(), the one function pointer type any other converts to cleanly.
    *entry = reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
    return *entry != nullptr;
}

// Null when the driver is missing, too old or finds no device.
const DriverEntryPoints* LoadDriver() {
    // The system directory only: a library of that name planted beside the
    // host or in the current folder must never be loaded.
    HMODULE library = LoadLibraryExW(L"nvcuda.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (library == nullptr) return nullptr;
    static DriverEntryPoints e{};
    const bool found = Resolve(library, "cuInit", &e.cuInit) &&
                       Resolve(library, "cuCtxGetCurrent", &e.cuCtxGetCurrent) &&
                       Resolve(library, "cuModuleLoadFatBinary", &e.cuModuleLoadFatBinary) &&
                       Resolve(library, "cuModuleGetFunction", &e.cuModuleGetFunction) &&
                       Resolve(library, "cuMemAlloc_v2", &e.cuMemAlloc) &&
                       Resolve(library, "cuMemFree_v2", &e.cuMemFree) &&
                       Resolve(library, "cuMemsetD8Async", &e.cuMemsetD8Async) &&
                       Resolve(library, "cuMemcpyDtoHAsync_v2", &e.cuMemcpyDtoHAsync) &&
                       Resolve(library, "cuMemcpyHtoDAsync_v2", &e.cuMemcpyHtoDAsync) &&
                       Resolve(library, "cuStreamSynchronize", &e.cuStreamSynchronize) &&
                       Resolve(library, "cuLaunchKernel", &e.cuLaunchKernel);
    Resolve(library, "cuCtxGetId", &e.cuCtxGetId);  // optional: older drivers lack it
    if (!found || e.cuInit(0) != CUDA_SUCCESS) {
        FreeLibrary(library);
        return nullptr;
    }
    return &e;  // the library stays loaded for the life of the process
}

}  // namespace

DeviceApi& ModuleDevice() {
    // Loaded at the first GPU command, never while the module itself loads.
    static DriverApiDevice device(LoadDriver(), kKernelsFatbin);
    return device;
}

}  // namespace tessaroon
