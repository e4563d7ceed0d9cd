// The module's kernels: each is a per-thread function with one argument
// block, passed by value as the kernel's only parameter. Every device layer
// launches through this table: the CUDA runtime by function, the driver API
// by name, the host-memory emulator by running the per-thread function.
#pragma once

#include <cstdint>

#include "decode/DepthDecodeThread.h"
#include "decode/VectorDecodeThread.h"
#include "shutter/ShutterThreads.h"
#include "smear/OrderedSmearThread.h"

namespace tessaroon {

enum class KernelId : int32_t {
    ExtractMV,
    ReadDepth,
    OrderedSmear,
    ShutterGather,
};
inline constexpr int32_t kKernelCount = 4;

// The names the device code carries, by KernelId.
inline constexpr const char* kKernelNames[kKernelCount] = {
    "ExtractMVKernel", "ReadDepthKernel", "OrderedSmearKernel", "ShutterGatherKernel"};

template <class Args>
struct KernelFor;
template <>
struct KernelFor<ExtractMVArgs> {
    static constexpr KernelId id = KernelId::ExtractMV;
};
template <>
struct KernelFor<ReadDepthArgs> {
    static constexpr KernelId id = KernelId::ReadDepth;
};
template <>
struct KernelFor<OrderedSmearArgs> {
    static constexpr KernelId id = KernelId::OrderedSmear;
};
template <>
struct KernelFor<ShutterGatherArgs> {
    static constexpr KernelId id = KernelId::ShutterGather;
};

// One thread (x, y) of kernel `id` on the host; `args` is its argument block.
inline void RunKernelThread(KernelId id, const void* args, int32_t x, int32_t y) {
    switch (id) {
        case KernelId::ExtractMV:
            ExtractMVThread(*static_cast<const ExtractMVArgs*>(args), x, y);
            return;
        case KernelId::ReadDepth:
            ReadDepthThread(*static_cast<const ReadDepthArgs*>(args), x, y);
            return;
        case KernelId::OrderedSmear:
            OrderedSmearThread(*static_cast<const OrderedSmearArgs*>(args), x, y);
            return;
        case KernelId::ShutterGather:
            ShutterGatherThread(*static_cast<const ShutterGatherArgs*>(args), x, y);
            return;
    }
}

}  // namespace tessaroon
