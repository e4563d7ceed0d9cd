// A stand-in for the NVIDIA driver library in host memory: it logs every
// call, fails any chosen entry point, keeps a current context, and runs
// launched kernels' per-thread code over the grid with the parameters
// unpacked by the kernels' own declared signatures.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "gpu/DriverApi.h"

namespace tessaroon::testing {

struct FakeDriverState {
    std::vector<std::string> log;         // "cuMemAlloc 64", …
    std::map<std::string, int32_t> fail;  // entry point name -> result it returns
    driver::CUcontext context = reinterpret_cast<driver::CUcontext>(0x1000);
    unsigned long long contextId = 1;
    const void* expectedImage = nullptr;
    int moduleLoads = 0;
    int launches = 0;
};

// The one fake driver; Reset() before each test.
FakeDriverState& Fake();
void ResetFake(const void* image);
const driver::DriverEntryPoints& FakeEntryPoints();

}  // namespace tessaroon::testing
