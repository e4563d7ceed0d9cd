#include "gpu/Kernels.cuh"

namespace {

__device__ int32_t ThreadColumn() { return int32_t(blockIdx.x * blockDim.x + threadIdx.x); }
__device__ int32_t ThreadRow() { return int32_t(blockIdx.y * blockDim.y + threadIdx.y); }

}  // namespace

extern "C" {

__global__ void ExtractMVKernel(tessaroon::ExtractMVArgs args) {
    tessaroon::ExtractMVThread(args, ThreadColumn(), ThreadRow());
}

__global__ void ReadDepthKernel(tessaroon::ReadDepthArgs args) {
    tessaroon::ReadDepthThread(args, ThreadColumn(), ThreadRow());
}

__global__ void OrderedSmearKernel(tessaroon::OrderedSmearArgs args) {
    tessaroon::OrderedSmearThread(args, ThreadColumn(), ThreadRow());
}

__global__ void ShutterGatherKernel(tessaroon::ShutterGatherArgs args) {
    tessaroon::ShutterGatherThread(args, ThreadColumn(), ThreadRow());
}

}  // extern "C"
