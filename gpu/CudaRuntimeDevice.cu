// The module's device layer on the CUDA runtime: every call one to one, on
// the host's stream, in the context current on the calling thread.
#include <cuda_runtime.h>

#include "gpu/DeviceApi.h"
#include "gpu/Kernels.cuh"

namespace tessaroon {

namespace {

cudaStream_t Stream(void* s) { return static_cast<cudaStream_t>(s); }

class CudaRuntimeDevice final : public DeviceApi {
public:
    DeviceStatus Malloc(void** address, size_t bytes) override {
        return cudaMalloc(address, bytes);
    }
    DeviceStatus Free(void* address) override { return cudaFree(address); }
    DeviceStatus MemsetAsync(void* address, int value, size_t bytes, void* stream) override {
        return cudaMemsetAsync(address, value, bytes, Stream(stream));
    }
    DeviceStatus CopyToHostAsync(void* host, const void* device, size_t bytes,
                                 void* stream) override {
        return cudaMemcpyAsync(host, device, bytes, cudaMemcpyDeviceToHost, Stream(stream));
    }
    DeviceStatus CopyToDeviceAsync(void* device, const void* host, size_t bytes,
                                   void* stream) override {
        return cudaMemcpyAsync(device, host, bytes, cudaMemcpyHostToDevice, Stream(stream));
    }
    DeviceStatus StreamSynchronize(void* stream) override {
        return cudaStreamSynchronize(Stream(stream));
    }
    DeviceStatus GetLastError() override { return cudaGetLastError(); }

    void Launch(KernelId kernel, const LaunchShape& s, void* stream, const void* args) override {
        static const void* const kFunctions[kKernelCount] = {
            reinterpret_cast<const void*>(&ExtractMVKernel),
            reinterpret_cast<const void*>(&ReadDepthKernel),
            reinterpret_cast<const void*>(&OrderedSmearKernel),
            reinterpret_cast<const void*>(&ShutterGatherKernel)};
        void* params[] = {const_cast<void*>(args)};
        cudaLaunchKernel(kFunctions[int32_t(kernel)], dim3(s.gridX, s.gridY, 1),
                         dim3(s.blockX, s.blockY, 1), params, 0, Stream(stream));
    }
};

}  // namespace

DeviceApi& ModuleDevice() {
    static CudaRuntimeDevice device;  // stateless: the runtime keeps the state
    return device;
}

}  // namespace tessaroon
