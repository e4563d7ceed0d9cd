#include "windows/FakeDriver.h"

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <tuple>
#include <utility>

#include "decode/DepthDecodeThread.h"
#include "decode/VectorDecodeThread.h"
#include "smear/OrderedSmearThread.h"

// The kernels' declarations as host functions: only their types are used, so
// a parameter packed out of order or of the wrong type shows in the frame.
#define __global__
#include "gpu/Kernels.cuh"
#undef __global__

namespace tessaroon::testing {

namespace {

using namespace driver;

FakeDriverState gState;

CUresult Enter(const std::string& call) {
    gState.log.push_back(call);
    const std::string name = call.substr(0, call.find(' '));
    const auto f = gState.fail.find(name);
    return f != gState.fail.end() ? f->second : CUDA_SUCCESS;
}

template <typename... T>
std::string Line(const char* name, const T&... values) {
    std::ostringstream s;
    s << name;
    ((s << ' ' << values), ...);
    return s.str();
}

template <typename... A, size_t... I>
std::tuple<A...> Unpack(void** params, std::index_sequence<I...>) {
    return std::tuple<A...>{*static_cast<A*>(params[I])...};
}

// Calls `body(args..., x, y)` for every thread of the grid.
template <typename... A, typename Body>
void RunGrid(void (*)(A...), void** params, unsigned gx, unsigned gy, unsigned bx, unsigned by,
             Body body) {
    const std::tuple<A...> args = Unpack<A...>(params, std::index_sequence_for<A...>{});
    for (unsigned y = 0; y < gy * by; ++y) {
        for (unsigned x = 0; x < gx * bx; ++x) {
            std::apply([&](const A&... a) { body(a..., int(x), int(y)); }, args);
        }
    }
}

CUfunction Handle(int k) { return reinterpret_cast<CUfunction>(uintptr_t(0x100 + k)); }

CUresult TESSAROON_DRIVER_CALL Init(unsigned flags) { return Enter(Line("cuInit", flags)); }
CUresult TESSAROON_DRIVER_CALL CtxGetCurrent(CUcontext* c) {
    *c = gState.context;
    return Enter("cuCtxGetCurrent");
}
CUresult TESSAROON_DRIVER_CALL CtxGetId(CUcontext, unsigned long long* id) {
    *id = gState.contextId;
    return Enter("cuCtxGetId");
}
CUresult TESSAROON_DRIVER_CALL ModuleLoadFatBinary(CUmodule* m, const void* image) {
    const CUresult r = Enter(Line("cuModuleLoadFatBinary", image == gState.expectedImage));
    if (r == CUDA_SUCCESS) {
        ++gState.moduleLoads;
        *m = reinterpret_cast<CUmodule>(uintptr_t(gState.moduleLoads));
    }
    return r;
}
CUresult TESSAROON_DRIVER_CALL ModuleGetFunction(CUfunction* f, CUmodule, const char* name) {
    const char* known[] = {"ExtractMVKernel", "ReadDepthKernel", "OrderedSmearKernel"};
    for (int k = 0; k < 3; ++k) {
        if (std::strcmp(name, known[k]) == 0) {
            *f = Handle(k);
            return Enter(Line("cuModuleGetFunction", name));
        }
    }
    return 500;  // not found
}
CUresult TESSAROON_DRIVER_CALL MemAlloc(CUdeviceptr* p, size_t bytes) {
    const CUresult r = Enter(Line("cuMemAlloc", bytes));
    *p = r == CUDA_SUCCESS ? CUdeviceptr(uintptr_t(std::calloc(1, bytes))) : 0;
    return r;
}
CUresult TESSAROON_DRIVER_CALL MemFree(CUdeviceptr p) {
    const CUresult r = Enter(Line("cuMemFree", p != 0));
    std::free(reinterpret_cast<void*>(uintptr_t(p)));
    return r;
}
CUresult TESSAROON_DRIVER_CALL MemsetD8Async(CUdeviceptr p, unsigned char v, size_t n, CUstream s) {
    const CUresult r = Enter(Line("cuMemsetD8Async", int(v), n, s));
    if (r == CUDA_SUCCESS) std::memset(reinterpret_cast<void*>(uintptr_t(p)), v, n);
    return r;
}
CUresult TESSAROON_DRIVER_CALL MemcpyDtoHAsync(void* h, CUdeviceptr d, size_t n, CUstream s) {
    const CUresult r = Enter(Line("cuMemcpyDtoHAsync", n, s));
    if (r == CUDA_SUCCESS) std::memcpy(h, reinterpret_cast<void*>(uintptr_t(d)), n);
    return r;
}
CUresult TESSAROON_DRIVER_CALL MemcpyHtoDAsync(CUdeviceptr d, const void* h, size_t n, CUstream s) {
    const CUresult r = Enter(Line("cuMemcpyHtoDAsync", n, s));
    if (r == CUDA_SUCCESS) std::memcpy(reinterpret_cast<void*>(uintptr_t(d)), h, n);
    return r;
}
CUresult TESSAROON_DRIVER_CALL StreamSynchronize(CUstream s) {
    return Enter(Line("cuStreamSynchronize", s));
}
CUresult TESSAROON_DRIVER_CALL LaunchKernel(CUfunction f, unsigned gx, unsigned gy, unsigned gz,
                                            unsigned bx, unsigned by, unsigned bz,
                                            unsigned shared, CUstream s, void** params,
                                            void** extra) {
    const int k = int(reinterpret_cast<uintptr_t>(f) - 0x100);
    const CUresult r = Enter(Line("cuLaunchKernel", k, gx, gy, gz, bx, by, bz, shared, s,
                                  extra == nullptr));
    if (r != CUDA_SUCCESS) return r;
    ++gState.launches;
    switch (k) {
        case 0:
            RunGrid(&ExtractMVKernel, params, gx, gy, bx, by,
                    [](auto... a) { ExtractMVThread(a...); });
            break;
        case 1:
            RunGrid(&ReadDepthKernel, params, gx, gy, bx, by,
                    [](auto... a) { ReadDepthThread(a...); });
            break;
        default:
            RunGrid(&OrderedSmearKernel, params, gx, gy, bx, by,
                    [](auto... a) { OrderedSmearThread(a...); });
            break;
    }
    return CUDA_SUCCESS;
}

const DriverEntryPoints kEntryPoints = {
    &Init,          &CtxGetCurrent,   &CtxGetId,          &ModuleLoadFatBinary,
    &ModuleGetFunction, &MemAlloc,    &MemFree,           &MemsetD8Async,
    &MemcpyDtoHAsync,   &MemcpyHtoDAsync, &StreamSynchronize, &LaunchKernel,
};

}  // namespace

FakeDriverState& Fake() { return gState; }

void ResetFake(const void* image) {
    gState = FakeDriverState{};
    gState.expectedImage = image;
}

const DriverEntryPoints& FakeEntryPoints() { return kEntryPoints; }

}  // namespace tessaroon::testing
