// One device allocation of a render, freed through its device layer when the
// render ends, whichever way it ends.
#pragma once

#include <cstddef>
#include <vector>

#include "gpu/DeviceApi.h"

namespace tessaroon {

class DeviceBuffer {
public:
    explicit DeviceBuffer(DeviceApi& device) : device_(&device) {}
    ~DeviceBuffer() { device_->Free(address_); }
    DeviceBuffer(const DeviceBuffer&) = delete;
    DeviceBuffer& operator=(const DeviceBuffer&) = delete;

    // False when the device refuses; the buffer then stays empty.
    bool Allocate(size_t bytes) {
        if (device_->Malloc(&address_, bytes) == kDeviceSuccess) return true;
        address_ = nullptr;
        return false;
    }

    // Allocates exactly the array's size and queues its upload; an empty
    // array stays an empty buffer.
    template <typename T, typename Allocator>
    bool Upload(const std::vector<T, Allocator>& array, void* stream) {
        const size_t bytes = array.size() * sizeof(T);
        if (bytes == 0) return true;
        return Allocate(bytes) &&
               device_->CopyToDeviceAsync(address_, array.data(), bytes, stream) == kDeviceSuccess;
    }

    void* get() const { return address_; }
    template <typename T>
    T* as() const {
        return static_cast<T*>(address_);
    }

private:
    DeviceApi* device_;
    void* address_ = nullptr;
};

}  // namespace tessaroon
