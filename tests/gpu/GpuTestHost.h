// A host whose module is this test program's own core, with the GPU layer
// swapped for the host-memory device, and whose GPU worlds live in that
// device's memory. The render command code is the shipping code.
#pragma once

#include <map>
#include <memory>

#include "gpu/HostMemoryDevice.h"
#include "host/Host.h"

namespace tessaroon::testing {

class GpuTestHost {
public:
    GpuTestHost();
    ~GpuTestHost();

    host::Host& host() { return *host_; }
    HostMemoryDevice& device() { return *device_; }

    // Puts a world's pixels into device memory (float4: blue, green, red,
    // alpha) and answers GetGPUWorldData for `view` with that address.
    // `content` supplies the pixels; `view` is what the module is handed
    // (it may carry no host pixels at all).
    void* Upload(host::HostWorld& view, const host::HostWorld& content);
    // The device pixels behind an uploaded world, as a float host world.
    void Download(host::HostWorld& view, host::HostWorld* into);
    void Forget(host::HostWorld& view) { addresses_.erase(&view); }

private:
    std::unique_ptr<HostMemoryDevice> device_;
    std::unique_ptr<host::Host> host_;
    std::map<const host::HostWorld*, void*> addresses_;
};

}  // namespace tessaroon::testing
