#include "gpu/Kernels.cuh"

#include "decode/DepthDecodeThread.h"
#include "decode/VectorDecodeThread.h"
#include "smear/OrderedSmearThread.h"

extern "C" {

__global__ void ExtractMVKernel(const tessaroon::float4* layer, float* planeX, float* planeY,
                                int pitch, int width, int height, int layerWidth,
                                int layerHeight, int dx, int dy, int mapping,
                                float maxDisplacement) {
    const int col = int(blockIdx.x * blockDim.x + threadIdx.x);
    const int row = int(blockIdx.y * blockDim.y + threadIdx.y);
    tessaroon::ExtractMVThread(layer, planeX, planeY, pitch, width, height, layerWidth,
                               layerHeight, dx, dy, mapping, maxDisplacement, col, row);
}

__global__ void ReadDepthKernel(const tessaroon::float4* layer, float* depthPlane, int pitch,
                                int width, int height, int layerWidth, int layerHeight, int dx,
                                int dy, float blackPoint, float whitePoint, int invertDepth,
                                int depthChannel) {
    const int col = int(blockIdx.x * blockDim.x + threadIdx.x);
    const int row = int(blockIdx.y * blockDim.y + threadIdx.y);
    tessaroon::ReadDepthThread(layer, depthPlane, pitch, width, height, layerWidth, layerHeight,
                               dx, dy, blackPoint, whitePoint, invertDepth, depthChannel, col,
                               row);
}

__global__ void OrderedSmearKernel(tessaroon::GPUForwardView view,
                                   const tessaroon::Source* sources, const int32_t* tileSources,
                                   const uint64_t* tileStart, const float* pixelDepth,
                                   int32_t tilesX, tessaroon::float4* output,
                                   int32_t outputPitch, bool depthOrdering, float smearStrength,
                                   int32_t falloffCurve, float depthTolerance) {
    const int32_t x = int32_t(blockIdx.x * blockDim.x + threadIdx.x);
    const int32_t y = int32_t(blockIdx.y * blockDim.y + threadIdx.y);
    tessaroon::OrderedSmearThread(view, sources, tileSources, tileStart, pixelDepth, tilesX,
                                  output, outputPitch, depthOrdering, smearStrength,
                                  falloffCurve, depthTolerance, x, y);
}

}  // extern "C"
