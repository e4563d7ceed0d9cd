// The per-device engine the host keeps between device set-up and set-down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "gpu/GPURenderParams.h"

namespace tessaroon {

class IGPUEngine {
public:
    virtual ~IGPUEngine() = default;
    virtual bool Initialize(void* context, void* stream) = 0;
    virtual void Shutdown() = 0;
    // 0 when the frame was rendered, -1 when it was not. Never throws.
    virtual int32_t Render(const GPURenderParams& params) = 0;
    virtual void* AllocateDeviceBuffer(size_t bytes) = 0;
    virtual void FreeDeviceBuffer(void* address) = 0;
};

enum GPUBackend : int32_t { kBackendCUDA = 0 };

class DeviceApi;

// Backend 0 is CUDA; every other value yields no engine.
std::unique_ptr<IGPUEngine> CreateGPUEngine(int32_t backend);
// The same on a chosen device layer (tests substitute one in host memory).
std::unique_ptr<IGPUEngine> CreateGPUEngine(int32_t backend, DeviceApi& device);

}  // namespace tessaroon
