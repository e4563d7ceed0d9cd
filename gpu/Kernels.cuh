// The device kernels: each hands its argument block and its thread's
// pixel to the per-thread code that the host compiler also builds.
#pragma once

#include "gpu/KernelTable.h"

extern "C" {

__global__ void ExtractMVKernel(tessaroon::ExtractMVArgs args);
__global__ void ReadDepthKernel(tessaroon::ReadDepthArgs args);
__global__ void OrderedSmearKernel(tessaroon::OrderedSmearArgs args);
__global__ void ShutterGatherKernel(tessaroon::ShutterGatherArgs args);

}  // extern "C"
