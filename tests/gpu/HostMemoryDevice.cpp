#include "gpu/HostMemoryDevice.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "decode/DepthDecodeThread.h"
#include "decode/VectorDecodeThread.h"
#include "smear/OrderedSmearThread.h"

namespace tessaroon::testing {

namespace {
constexpr DeviceStatus kInvalidConfiguration = 9;  // the runtime's "invalid configuration"
constexpr DeviceStatus kInvalidValue = 1;
}  // namespace

const char* DeviceCallName(DeviceCall call) {
    static constexpr const char* kNames[] = {
        "Malloc", "Free", "Memset", "CopyToHost", "CopyToDevice", "Synchronize",
        "LastError", "LaunchExtractMV", "LaunchReadDepth", "LaunchOrderedSmear",
        "LaunchShutterGather"};
    return kNames[size_t(call)];
}

HostMemoryDevice::~HostMemoryDevice() {
    for (auto& [p, size] : live_) std::free(const_cast<char*>(p));
}

void HostMemoryDevice::FailCall(DeviceCall call, int nth) {
    failures_[size_t(call)].push_back(nth);
}

// Like the runtime, a failing call also leaves its error for the query.
bool HostMemoryDevice::Trip(DeviceCall call) {
    const int n = counts_[size_t(call)]++;
    const auto& f = failures_[size_t(call)];
    const bool trips = std::find(f.begin(), f.end(), n) != f.end();
    if (trips && call != DeviceCall::LastError) lastError_ = kInjectedError;
    return trips;
}

bool HostMemoryDevice::IsDeviceAddress(const void* p) const {
    const char* c = static_cast<const char*>(p);
    auto it = live_.upper_bound(c);
    if (it == live_.begin()) return false;
    --it;
    return c >= it->first && c < it->first + std::max<size_t>(it->second, 1);
}

void* HostMemoryDevice::AllocateForTest(size_t bytes) {
    void* p = std::calloc(std::max<size_t>(bytes, 1), 1);
    live_[static_cast<const char*>(p)] = bytes;
    testOwned_.push_back(p);
    return p;
}

DeviceStatus HostMemoryDevice::Malloc(void** address, size_t bytes) {
    *address = nullptr;
    if (Trip(DeviceCall::Malloc)) return kInjectedError;
    // Garbage-filled like fresh device memory, so reads of unset planes show.
    void* p = std::malloc(std::max<size_t>(bytes, 1));
    std::memset(p, 0x7F, bytes);
    live_[static_cast<const char*>(p)] = bytes;
    peak_ = std::max(peak_, live_.size() - testOwned_.size());
    *address = p;
    return kDeviceSuccess;
}

DeviceStatus HostMemoryDevice::Free(void* address) {
    if (Trip(DeviceCall::Free)) return kInjectedError;
    if (address == nullptr) return kDeviceSuccess;
    auto it = live_.find(static_cast<const char*>(address));
    if (it == live_.end()) return kInvalidValue;
    live_.erase(it);
    std::free(address);
    return kDeviceSuccess;
}

DeviceStatus HostMemoryDevice::MemsetAsync(void* address, int value, size_t bytes, void*) {
    if (Trip(DeviceCall::Memset)) return kInjectedError;
    if (!IsDeviceAddress(address)) return kInvalidValue;
    std::memset(address, value, bytes);
    return kDeviceSuccess;
}

DeviceStatus HostMemoryDevice::CopyToHostAsync(void* host, const void* device, size_t bytes,
                                               void*) {
    if (Trip(DeviceCall::CopyToHost)) return kInjectedError;
    if (!IsDeviceAddress(device)) return kInvalidValue;
    std::memcpy(host, device, bytes);
    return kDeviceSuccess;
}

DeviceStatus HostMemoryDevice::CopyToDeviceAsync(void* device, const void* host, size_t bytes,
                                                 void*) {
    if (Trip(DeviceCall::CopyToDevice)) return kInjectedError;
    if (!IsDeviceAddress(device)) return kInvalidValue;
    std::memcpy(device, host, bytes);
    return kDeviceSuccess;
}

DeviceStatus HostMemoryDevice::StreamSynchronize(void*) {
    if (Trip(DeviceCall::Synchronize)) return kInjectedError;
    return kDeviceSuccess;
}

DeviceStatus HostMemoryDevice::GetLastError() {
    const bool trips = Trip(DeviceCall::LastError);
    const DeviceStatus e = trips ? kInjectedError : lastError_;
    lastError_ = kDeviceSuccess;
    return e;
}

bool HostMemoryDevice::Launchable(DeviceCall call, const LaunchShape& s) {
    lastShape_ = s;
    if (Trip(call)) return false;
    if (s.gridX == 0 || s.gridY == 0 || s.blockX == 0 || s.blockY == 0 ||
        s.blockX * s.blockY > 1024) {
        lastError_ = kInvalidConfiguration;
        return false;
    }
    return true;
}

void HostMemoryDevice::Launch(KernelId kernel, const LaunchShape& s, void*, const void* args) {
    const auto call = DeviceCall(int(DeviceCall::LaunchExtractMV) + int(kernel));
    if (!Launchable(call, s)) return;
    for (uint32_t by = 0; by < s.gridY; ++by)
        for (uint32_t bx = 0; bx < s.gridX; ++bx)
            for (uint32_t ty = 0; ty < s.blockY; ++ty)
                for (uint32_t tx = 0; tx < s.blockX; ++tx)
                    RunKernelThread(kernel, args, int32_t(bx * s.blockX + tx),
                                    int32_t(by * s.blockY + ty));
}

}  // namespace tessaroon::testing
