// The few NVIDIA driver API entry points the Windows device layer calls,
// declared from the driver API's reference. The layer finds them in the
// driver library at run time, so nothing links against it.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define TESSAROON_DRIVER_CALL __stdcall
#else
#define TESSAROON_DRIVER_CALL
#endif

namespace tessaroon::driver {

using CUresult = int32_t;
using CUdeviceptr = unsigned long long;
struct CUctx_st;
struct CUmod_st;
struct CUfunc_st;
struct CUstream_st;
using CUcontext = CUctx_st*;
using CUmodule = CUmod_st*;
using CUfunction = CUfunc_st*;
using CUstream = CUstream_st*;

inline constexpr CUresult CUDA_SUCCESS = 0;
inline constexpr CUresult CUDA_ERROR_INVALID_VALUE = 1;
inline constexpr CUresult CUDA_ERROR_NO_DEVICE = 100;
inline constexpr CUresult CUDA_ERROR_INVALID_CONTEXT = 201;

// Where the driver library exports an entry point under a versioned name
// (cuMemAlloc_v2, cuMemFree_v2, cuMemcpy…Async_v2), that is the one meant.
struct DriverEntryPoints {
    CUresult(TESSAROON_DRIVER_CALL* cuInit)(unsigned int flags);
    CUresult(TESSAROON_DRIVER_CALL* cuCtxGetCurrent)(CUcontext* context);
    // Optional (drivers since CUDA 12): a context's id, unique for the process's life.
    CUresult(TESSAROON_DRIVER_CALL* cuCtxGetId)(CUcontext context, unsigned long long* id);
    CUresult(TESSAROON_DRIVER_CALL* cuModuleLoadFatBinary)(CUmodule* module, const void* image);
    CUresult(TESSAROON_DRIVER_CALL* cuModuleGetFunction)(CUfunction* function, CUmodule module,
                                                         const char* name);
    CUresult(TESSAROON_DRIVER_CALL* cuMemAlloc)(CUdeviceptr* address, size_t bytes);
    CUresult(TESSAROON_DRIVER_CALL* cuMemFree)(CUdeviceptr address);
    CUresult(TESSAROON_DRIVER_CALL* cuMemsetD8Async)(CUdeviceptr address, unsigned char value,
                                                     size_t count, CUstream stream);
    CUresult(TESSAROON_DRIVER_CALL* cuMemcpyDtoHAsync)(void* host, CUdeviceptr device,
                                                       size_t bytes, CUstream stream);
    CUresult(TESSAROON_DRIVER_CALL* cuMemcpyHtoDAsync)(CUdeviceptr device, const void* host,
                                                       size_t bytes, CUstream stream);
    CUresult(TESSAROON_DRIVER_CALL* cuStreamSynchronize)(CUstream stream);
    CUresult(TESSAROON_DRIVER_CALL* cuLaunchKernel)(CUfunction function, unsigned int gridX,
                                                    unsigned int gridY, unsigned int gridZ,
                                                    unsigned int blockX, unsigned int blockY,
                                                    unsigned int blockZ, unsigned int sharedBytes,
                                                    CUstream stream, void** params, void** extra);
};

}  // namespace tessaroon::driver
