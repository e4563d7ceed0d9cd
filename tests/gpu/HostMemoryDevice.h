// A device layer in host memory for tests: runs the kernels' per-thread code
// over the launch grid, tracks every allocation, and fails any chosen call.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "gpu/DeviceApi.h"

namespace tessaroon::testing {

enum class DeviceCall {
    Malloc,
    Free,
    Memset,
    CopyToHost,
    CopyToDevice,
    Synchronize,
    LastError,
    LaunchExtractMV,  // the launches, in KernelId order
    LaunchReadDepth,
    LaunchOrderedSmear,
    LaunchShutterGather,
    Count
};

const char* DeviceCallName(DeviceCall call);

class HostMemoryDevice final : public DeviceApi {
public:
    static constexpr DeviceStatus kInjectedError = 2;  // the runtime's "out of memory"

    ~HostMemoryDevice() override;

    // Call number `nth` (0-based, counted per kind) of this kind fails.
    void FailCall(DeviceCall call, int nth = 0);
    int Calls(DeviceCall call) const { return counts_[size_t(call)]; }
    size_t LiveAllocations() const { return live_.size() - testOwned_.size(); }
    size_t PeakAllocations() const { return peak_; }
    // Every address handed out lies inside one of the live allocations.
    bool IsDeviceAddress(const void* p) const;
    const LaunchShape& LastShape() const { return lastShape_; }
    // Device memory the test owns, e.g. the host's GPU worlds.
    void* AllocateForTest(size_t bytes);

    DeviceStatus Malloc(void** address, size_t bytes) override;
    DeviceStatus Free(void* address) override;
    DeviceStatus MemsetAsync(void* address, int value, size_t bytes, void* stream) override;
    DeviceStatus CopyToHostAsync(void* host, const void* device, size_t bytes,
                                 void* stream) override;
    DeviceStatus CopyToDeviceAsync(void* device, const void* host, size_t bytes,
                                   void* stream) override;
    DeviceStatus StreamSynchronize(void* stream) override;
    DeviceStatus GetLastError() override;
    void Launch(KernelId kernel, const LaunchShape& shape, void* stream,
                const void* args) override;

private:
    bool Trip(DeviceCall call);
    bool Launchable(DeviceCall call, const LaunchShape& shape);

    std::vector<int> failures_[size_t(DeviceCall::Count)];
    int counts_[size_t(DeviceCall::Count)] = {};
    std::map<const char*, size_t, std::less<>> live_;
    std::vector<void*> testOwned_;
    size_t peak_ = 0;
    DeviceStatus lastError_ = kDeviceSuccess;
    LaunchShape lastShape_{};
};

}  // namespace tessaroon::testing
