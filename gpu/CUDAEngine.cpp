#include "gpu/CUDAEngine.h"

#include <exception>
#include <vector>

#include "smear/SmearSources.h"

namespace tessaroon {

namespace {

constexpr uint32_t kBlockSize = 16;  // one block covers one 16 x 16 tile

// Every device buffer of one render; all are freed on every exit, null ones too.
struct FrameBuffers {
    void* vectorX = nullptr;
    void* vectorY = nullptr;
    void* depth = nullptr;
    void* sources = nullptr;
    void* tileSources = nullptr;
    void* pixelDepth = nullptr;
    void* tileStart = nullptr;

    void FreeAll(DeviceApi& device) {
        for (void** p : {&vectorX, &vectorY, &depth, &sources, &tileSources, &pixelDepth,
                         &tileStart}) {
            device.Free(*p);
            *p = nullptr;
        }
    }
};

// A failed call also leaves its error in the thread's last-error state. The
// frame that failed takes it along, or the next frame's final check would
// report this one's failure and send a good frame to the CPU.
int32_t FailFrame(DeviceApi& device, FrameBuffers* buffers) {
    buffers->FreeAll(device);
    device.GetLastError();
    return -1;
}

// Allocates a device buffer of exactly the array's size and queues its
// upload; an empty array keeps the null address.
template <typename T>
bool Upload(DeviceApi& device, void* stream, const std::vector<T>& array, void** address) {
    const size_t bytes = array.size() * sizeof(T);
    if (bytes == 0) return true;
    if (device.Malloc(address, bytes) != kDeviceSuccess) {
        *address = nullptr;
        return false;
    }
    return device.CopyToDeviceAsync(*address, array.data(), bytes, stream) == kDeviceSuccess;
}

}  // namespace

bool CUDAEngine::Initialize(void* /*context*/, void* hostStream) {
    stream = hostStream;
    initialized = true;
    return true;
}

void CUDAEngine::Shutdown() {
    initialized = false;
    stream = nullptr;
}

void* CUDAEngine::AllocateDeviceBuffer(size_t bytes) {
    void* address = nullptr;
    if (device_->Malloc(&address, bytes) != kDeviceSuccess) return nullptr;
    return address;
}

void CUDAEngine::FreeDeviceBuffer(void* address) {
    if (address != nullptr) device_->Free(address);
}

int32_t CUDAEngine::Render(const GPURenderParams& p) {
    DeviceApi& device = *device_;
    const int64_t n = int64_t(p.width) * int64_t(p.height);
    // Nothing to draw; an empty launch grid would only be refused.
    if (n <= 0) return 0;
    const size_t planeBytes = size_t(n) * sizeof(float);
    const LaunchShape shape{(uint32_t(p.width) + kBlockSize - 1) / kBlockSize,
                            (uint32_t(p.height) + kBlockSize - 1) / kBlockSize, kBlockSize,
                            kBlockSize};

    FrameBuffers buffers;
    if (device.Malloc(&buffers.vectorX, planeBytes) != kDeviceSuccess) {
        buffers.vectorX = nullptr;
        device.GetLastError();
        return -1;
    }
    if (device.Malloc(&buffers.vectorY, planeBytes) != kDeviceSuccess) {
        buffers.vectorY = nullptr;
        return FailFrame(device, &buffers);
    }
    device.MemsetAsync(buffers.vectorX, 0, planeBytes, stream);
    device.MemsetAsync(buffers.vectorY, 0, planeBytes, stream);

    if (p.hasVectorLayer && p.vectorPixels != nullptr) {
        device.LaunchExtractMV(
            shape, stream,
            {p.vectorPixels, static_cast<float*>(buffers.vectorX),
             static_cast<float*>(buffers.vectorY), p.vectorPitch, p.width, p.height,
             p.vectorWidth, p.vectorHeight, p.vectorOffsetX, p.vectorOffsetY, p.vectorMapping,
             p.maxDisplacement});
    }
    if (p.hasDepthLayer && p.depthPixels != nullptr) {
        if (device.Malloc(&buffers.depth, planeBytes) != kDeviceSuccess) {
            buffers.depth = nullptr;
            return FailFrame(device, &buffers);
        }
        device.LaunchReadDepth(shape, stream,
                               {p.depthPixels, static_cast<float*>(buffers.depth), p.depthPitch,
                                p.width, p.height, p.depthWidth, p.depthHeight, p.depthOffsetX,
                                p.depthOffsetY, p.depthBlackPoint, p.depthWhitePoint,
                                p.invertDepth ? 1 : 0, p.depthChannel});
    }

    try {
        std::vector<float> hostX(size_t(n), 0.0f);
        std::vector<float> hostY(size_t(n), 0.0f);
        std::vector<float> hostDepth(buffers.depth != nullptr ? size_t(n) : 0, 0.0f);
        bool ok = device.CopyToHostAsync(hostX.data(), buffers.vectorX, planeBytes, stream) ==
                      kDeviceSuccess &&
                  device.CopyToHostAsync(hostY.data(), buffers.vectorY, planeBytes, stream) ==
                      kDeviceSuccess;
        if (ok && buffers.depth != nullptr) {
            ok = device.CopyToHostAsync(hostDepth.data(), buffers.depth, planeBytes, stream) ==
                 kDeviceSuccess;
        }
        if (!ok || device.StreamSynchronize(stream) != kDeviceSuccess) {
            return FailFrame(device, &buffers);
        }

        const bool depthOrdering = p.hasDepthLayer && buffers.depth != nullptr;
        const OrderedSources ordered = BuildSmearSources(
            p.width, p.height, hostX.data(), hostY.data(),
            hostDepth.empty() ? nullptr : hostDepth.data(), depthOrdering, p.orderingPrecision,
            p.blurMultiplier * p.maxDisplacement);

        if (!Upload(device, stream, ordered.sources, &buffers.sources) ||
            !Upload(device, stream, ordered.tileSources, &buffers.tileSources) ||
            !Upload(device, stream, ordered.depth, &buffers.pixelDepth) ||
            !Upload(device, stream, ordered.tileStart, &buffers.tileStart)) {
            return FailFrame(device, &buffers);
        }

        const GPUForwardView view{p.sourcePixels,  p.width,         p.height,
                                  p.sourcePitch,   p.sourceWidth,   p.sourceHeight,
                                  p.sourceOffsetX, p.sourceOffsetY};
        device.LaunchOrderedSmear(
            shape, stream,
            {view, static_cast<const Source*>(buffers.sources),
             static_cast<const int32_t*>(buffers.tileSources),
             static_cast<const uint64_t*>(buffers.tileStart),
             static_cast<const float*>(buffers.pixelDepth), ordered.tilesX, p.outputPixels,
             p.outputPitch, depthOrdering, p.smearStrength, p.falloffCurve, p.depthTolerance});

        const DeviceStatus synced = device.StreamSynchronize(stream);
        const DeviceStatus last = device.GetLastError();
        buffers.FreeAll(device);
        return synced == kDeviceSuccess && last == kDeviceSuccess ? 0 : -1;
    } catch (...) {
        // The host arrays or the source builder ran out of memory (or the tile
        // index outgrew its cap): the frame is not rendered here.
        return FailFrame(device, &buffers);
    }
}

std::unique_ptr<IGPUEngine> CreateGPUEngine(int32_t backend, DeviceApi& device) {
    if (backend != kBackendCUDA) return nullptr;
    return std::make_unique<CUDAEngine>(device);
}

std::unique_ptr<IGPUEngine> CreateGPUEngine(int32_t backend) {
    return CreateGPUEngine(backend, ModuleDevice());
}

}  // namespace tessaroon
