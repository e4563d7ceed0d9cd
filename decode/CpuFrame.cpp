#include "decode/CpuFrame.h"

#include <algorithm>
#include <vector>

#include "common/HostMessage.h"
#include "decode/DepthDecode.h"
#include "common/WorkerPool.h"
#include "decode/PixelWorld.h"
#include "decode/VectorDecode.h"
#include "shutter/ShutterCpu.h"
#include "smear/OrderedSmearCpu.h"

namespace tessaroon {

namespace {

void WritePlane(const std::vector<PixelRGBA>& plane, const RenderSettings& s,
                PF_EffectWorld* output) {
    const int32_t width = output->width;
    for (int32_t row = 0; row < output->height; ++row)
        for (int32_t col = 0; col < width; ++col)
            storePixel(output, col, row, s.pixelFormat, plane[size_t(row) * size_t(width) + size_t(col)]);
}

void AdjustedDepthView(const RenderSettings& s, const FrameWorlds& w) {
    for (int32_t row = 0; row < w.output->height; ++row) {
        for (int32_t col = 0; col < w.output->width; ++col) {
            const float d = s.hasDepthLayer ? DepthValue(s, w.depth, w.depthFormat, col, row) : 0.0f;
            storeOpaquePixel(w.output, col, row, s.pixelFormat, {d, d, d, 1.0f});
        }
    }
}

void RawVectorsView(const RenderSettings& s, const FrameWorlds& w) {
    for (int32_t row = 0; row < w.output->height; ++row) {
        for (int32_t col = 0; col < w.output->width; ++col) {
            PixelRGBA p{0.0f, 0.0f, 0.0f, 1.0f};
            if (w.vectors != nullptr) {
                p = fetchPixel(w.vectors, OffsetCoordinate(col, s.vectorOffsetX),
                               OffsetCoordinate(row, s.vectorOffsetY), w.vectorsFormat);
            }
            storeOpaquePixel(w.output, col, row, s.pixelFormat, p);
        }
    }
}

// Without vectors there is nothing to smear: the source under an orange veil
// tells the user the vector layer is missing.
void TintedFallback(const RenderSettings& s, const FrameWorlds& w) {
    const float tintR = 0.25f * 0.9f;
    const float tintG = 0.25f * (s.hasDepthLayer ? 0.5f : 0.7f);
    const float tintB = 0.25f * 0.1f;
    const int32_t width = w.output->width;
    std::vector<PixelRGBA> plane(size_t(width) * size_t(w.output->height));
    for (int32_t row = 0; row < w.output->height; ++row) {
        for (int32_t col = 0; col < width; ++col) {
            const PixelRGBA p = fetchPixel(w.source, OffsetCoordinate(col, s.sourceOffsetX),
                                           OffsetCoordinate(row, s.sourceOffsetY), w.sourceFormat);
            plane[size_t(row) * size_t(width) + size_t(col)] = {
                0.75f * p.red + tintR, 0.75f * p.green + tintG, 0.75f * p.blue + tintB, p.alpha};
        }
    }
    WritePlane(plane, s, w.output);
}

// Rows [first, last) of the frame for each of the pool's items: blocks of
// rows, so a thread that comes free takes the next block.
constexpr int32_t kRowsPerItem = 16;

template <typename Rows>
void ForRowBlocks(WorkerPool& pool, int32_t height, Rows rows) {
    pool.ParallelFor((int64_t(height) + kRowsPerItem - 1) / kRowsPerItem, [&](int64_t item) {
        const int32_t first = int32_t(item) * kRowsPerItem;
        rows(first, std::min(height, first + kRowsPerItem));
    });
}

PF_Err FullRender(const FrameHooks& hooks, const RenderSettings& s, const FrameWorlds& w) {
    const int32_t width = w.output->width;
    const int32_t height = w.output->height;
    const size_t n = size_t(width) * size_t(height);
    WorkerPool pool(HardwareThreads());

    std::vector<PixelRGBA> sourcePlane(n, PixelRGBA{0.0f, 0.0f, 0.0f, 0.0f});
    std::vector<float> vectorX(n, 0.0f);
    std::vector<float> vectorY(n, 0.0f);
    const VectorDecodeInput vectors{&s, w.source, w.sourceFormat, w.vectors, w.vectorsFormat, width,
                                    sourcePlane.data(), vectorX.data(), vectorY.data()};
    ForRowBlocks(pool, height, [&](int32_t b, int32_t e) { DecodeVectorRows(vectors, b, e); });

    std::vector<float> depthPlane;
    if (s.hasDepthLayer) {
        depthPlane.assign(n, 0.5f);
        const DepthDecodeInput depth{&s, w.depth, w.depthFormat, width, depthPlane.data()};
        ForRowBlocks(pool, height, [&](int32_t b, int32_t e) { DecodeDepthRows(depth, b, e); });
    }

    // The smear may write its result over the source plane it reads.
    const SmearInput input{sourcePlane.data(), vectorX.data(), vectorY.data(),
                           depthPlane.empty() ? nullptr : depthPlane.data(), width, height};
    const SmearOutput output{sourcePlane.data(), width, height};
    const int32_t code = s.blurModel == kBlurModelShutter
                             ? ShutterCpu(pool, s, input, output, hooks.abort, hooks.progress)
                             : OrderedSmearCpu(pool, s, input, output, hooks.abort, kBandEntryBudget,
                                               hooks.progress);
    switch (code) {
        case kSmearCancelled: return PF_Interrupt_CANCEL;
        case kSmearBadInput: return PF_Err_BAD_CALLBACK_PARAM;
        case kSmearOutOfMemory: return PF_Err_OUT_OF_MEMORY;
        case kSmearTooManySources:
            if (hooks.message) hooks.message(kTooManySourcesMessage);
            return PF_Err_OUT_OF_MEMORY;
        default: break;
    }
    ForRowBlocks(pool, height, [&](int32_t first, int32_t last) {
        for (int32_t row = first; row < last; ++row)
            for (int32_t col = 0; col < width; ++col)
                storePixel(w.output, col, row, s.pixelFormat,
                           sourcePlane[size_t(row) * size_t(width) + size_t(col)]);
    });
    return PF_Err_NONE;
}

}  // namespace

PF_Err RenderCpuFrame(const FrameHooks& hooks, const RenderSettings& s, const FrameWorlds& w) {
    // An empty output, or one without pixels, is a valid request with nothing to draw.
    if (w.output == nullptr || w.output->width <= 0 || w.output->height <= 0 ||
        w.output->data == nullptr) {
        return PF_Err_NONE;
    }
    switch (s.outputMode) {
        case kOutputAdjustedDepth:
            AdjustedDepthView(s, w);
            return PF_Err_NONE;
        case kOutputRawVectors:
            RawVectorsView(s, w);
            return PF_Err_NONE;
        default:
            if (!s.hasVectorLayer) {
                TintedFallback(s, w);
                return PF_Err_NONE;
            }
            return FullRender(hooks, s, w);
    }
}

namespace {

FrameHooks HooksOf(const PF_InData* inData, PF_OutData* outData) {
    FrameHooks hooks;
    if (inData != nullptr && inData->inter.abort != nullptr) {
        hooks.abort = [inData] { return inData->inter.abort(inData->effect_ref) != PF_Err_NONE; };
    }
    // The host's progress bar moves band by band; a stop it asks for there
    // comes through the abort check, asked at the same places.
    if (inData != nullptr && inData->inter.progress != nullptr) {
        hooks.progress = [inData](int64_t done, int64_t total) {
            static_cast<void>(inData->inter.progress(inData->effect_ref, A_long(done), A_long(total)));
        };
    }
    if (outData != nullptr) {
        hooks.message = [outData](const char* text) { ShowHostMessage(outData, text); };
    }
    return hooks;
}

}  // namespace

PF_Err RenderCpuFrame(const PF_InData* inData, PF_OutData* outData, const RenderSettings& settings,
                      const FrameWorlds& worlds) {
    return RenderCpuFrame(HooksOf(inData, outData), settings, worlds);
}

}  // namespace tessaroon
