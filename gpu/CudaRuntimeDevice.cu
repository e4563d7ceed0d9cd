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

    void LaunchExtractMV(const LaunchShape& s, void* stream, const ExtractMVArgs& a) override {
        ExtractMVKernel<<<dim3(s.gridX, s.gridY, 1), dim3(s.blockX, s.blockY, 1), 0,
                          Stream(stream)>>>(a.layer, a.planeX, a.planeY, a.pitch, a.width,
                                            a.height, a.layerWidth, a.layerHeight, a.dx, a.dy,
                                            a.mapping, a.maxDisplacement);
    }
    void LaunchReadDepth(const LaunchShape& s, void* stream, const ReadDepthArgs& a) override {
        ReadDepthKernel<<<dim3(s.gridX, s.gridY, 1), dim3(s.blockX, s.blockY, 1), 0,
                          Stream(stream)>>>(a.layer, a.depthPlane, a.pitch, a.width, a.height,
                                            a.layerWidth, a.layerHeight, a.dx, a.dy,
                                            a.blackPoint, a.whitePoint, a.invertDepth,
                                            a.depthChannel);
    }
    void LaunchOrderedSmear(const LaunchShape& s, void* stream,
                            const OrderedSmearArgs& a) override {
        OrderedSmearKernel<<<dim3(s.gridX, s.gridY, 1), dim3(s.blockX, s.blockY, 1), 0,
                             Stream(stream)>>>(a.view, a.sources, a.tileSources, a.tileStart,
                                               a.pixelDepth, a.tilesX, a.output, a.outputPitch,
                                               a.depthOrdering, a.smearStrength,
                                               a.falloffCurve, a.depthTolerance);
    }
};

}  // namespace

DeviceApi& ModuleDevice() {
    static CudaRuntimeDevice device;  // stateless: the runtime keeps the state
    return device;
}

}  // namespace tessaroon
