#include "frame/PreRender.h"

#include <cstring>
#include <memory>
#include <new>

#include "frame/ParamGuard.h"
#include "common/ParamsTable.h"
#include "common/PreRenderData.h"
#include "common/RenderSettings.h"

namespace tessaroon {

namespace {

// The settings parameters, each under its own guard. Members are made in
// declaration order, which is the checkout order, and end in reverse.
struct SettingsCheckouts {
    explicit SettingsCheckouts(const PF_InData* in)
        : maxDisplacement(in, kParamMaxDisplacement),
          blurMultiplier(in, kParamBlurMultiplier),
          vectorMapping(in, kParamVectorChannelMapping),
          depthBlackPoint(in, kParamDepthBlackPoint),
          depthWhitePoint(in, kParamDepthWhitePoint),
          invertDepth(in, kParamInvertDepth),
          outputMode(in, kParamOutputMode),
          depthChannel(in, kParamDepthChannel),
          orderingPrecision(in, kParamDepthOrderingPrecision),
          depthTolerance(in, kParamDepthTolerance),
          falloffCurve(in, kParamFalloffCurve),
          smearStrength(in, kParamSmearStrength),
          blurModel(in, kParamBlurModel) {}

    // The first refusal in checkout order: a frame rendered with a default in
    // place of what the user set would be a wrong frame reported as done.
    PF_Err refusal() const {
        for (const ParamGuard* g :
             {&maxDisplacement, &blurMultiplier, &vectorMapping, &depthBlackPoint, &depthWhitePoint,
              &invertDepth, &outputMode, &depthChannel, &orderingPrecision, &depthTolerance,
              &falloffCurve, &smearStrength, &blurModel}) {
            if (!g->checkedOut()) return g->error();
        }
        return PF_Err_NONE;
    }

    // The fields pre-render owns; the rest belong to the render stages' copies.
    // Only called when every checkout succeeded.
    void fill(RenderSettings* s) const {
        ControlValues v;
        v.maxDisplacement = maxDisplacement.def().u.fs_d.value;
        v.blurMultiplier = blurMultiplier.def().u.fs_d.value;
        v.vectorMapping = vectorMapping.popupValue();
        v.depthBlackPoint = depthBlackPoint.def().u.fs_d.value;
        v.depthWhitePoint = depthWhitePoint.def().u.fs_d.value;
        v.invertDepth = invertDepth.ticked();
        v.depthChannel = depthChannel.popupValue();
        v.outputMode = outputMode.popupValue();
        v.orderingPrecision = orderingPrecision.popupValue();
        v.depthTolerancePercent = depthTolerance.def().u.fs_d.value;
        v.falloffCurve = falloffCurve.popupValue();
        v.smearStrengthPercent = smearStrength.def().u.fs_d.value;
        v.blurModel = blurModel.popupValue();
        ApplyControls(v, s);
    }

    ParamGuard maxDisplacement;
    ParamGuard blurMultiplier;
    ParamGuard vectorMapping;
    ParamGuard depthBlackPoint;
    ParamGuard depthWhitePoint;
    ParamGuard invertDepth;
    ParamGuard outputMode;
    ParamGuard depthChannel;
    ParamGuard orderingPrecision;
    ParamGuard depthTolerance;
    ParamGuard falloffCurve;
    ParamGuard smearStrength;
    ParamGuard blurModel;
};

// The record's handle until the host takes it: whatever ends pre-render early,
// an exception included, unlocks it and gives it back.
class RecordHandle {
public:
    explicit RecordHandle(const PF_UtilCallbacks* utils)
        : utils_(utils), handle_(utils->host_new_handle(sizeof(RenderSettings))) {}
    ~RecordHandle() {
        unlock();
        if (handle_ != nullptr) utils_->host_dispose_handle(handle_);
    }
    RecordHandle(const RecordHandle&) = delete;
    RecordHandle& operator=(const RecordHandle&) = delete;

    bool valid() const { return handle_ != nullptr; }
    void* lock() {
        storage_ = utils_->host_lock_handle(handle_);
        return storage_;
    }
    void unlock() {
        if (storage_ != nullptr) utils_->host_unlock_handle(handle_);
        storage_ = nullptr;
    }
    PF_Handle release() {
        unlock();
        PF_Handle h = handle_;
        handle_ = nullptr;
        return h;
    }

private:
    const PF_UtilCallbacks* utils_;
    PF_Handle handle_;
    void* storage_ = nullptr;
};

bool HasHandleCallbacks(const PF_UtilCallbacks* utils) {
    return utils != nullptr && utils->host_new_handle != nullptr &&
           utils->host_lock_handle != nullptr && utils->host_unlock_handle != nullptr &&
           utils->host_dispose_handle != nullptr;
}

PF_Err CheckoutLayers(const PF_InData* in, const PF_PreRenderExtra* extra,
                      const PF_RenderRequest& request) {
    // Checkout ids equal the layers' parameter indices; the render stages use the same.
    for (PF_ParamIndex layer : {kParamSource, kParamMotionVectorsLayer, kParamDepthMapLayer}) {
        PF_CheckoutResult unused{};
        const PF_Err err = extra->cb->checkout_layer(in->effect_ref, layer, layer, &request,
                                                     in->current_time, in->time_step,
                                                     in->time_scale, &unused);
        if (err != PF_Err_NONE) return err;
    }
    return PF_Err_NONE;
}

// Snapshots the settings into a handle and hands it to the host. A host
// without handle callbacks gets no pre-render data, and the render stages use
// their fallbacks; a handle or envelope that cannot be had is out of memory,
// and a refused setting is the host's own code: never a frame rendered with
// settings the user did not set.
PF_Err StoreSettings(const PF_InData* in, A_long gpuAcceleration, PF_PreRenderOutput* output) {
    if (!HasHandleCallbacks(in->utils)) return PF_Err_NONE;
    RecordHandle handle(in->utils);
    if (!handle.valid()) return PF_Err_OUT_OF_MEMORY;
    std::unique_ptr<PreRenderData> data(
        new (std::nothrow) PreRenderData{nullptr, in->utils->host_dispose_handle});
    if (data == nullptr) return PF_Err_OUT_OF_MEMORY;
    void* storage = handle.lock();
    if (storage == nullptr) return PF_Err_OUT_OF_MEMORY;
    {
        SettingsCheckouts params(in);
        if (const PF_Err refused = params.refusal()) return refused;
        RenderSettings record;
        std::memcpy(&record, storage, sizeof(record));  // the render stages' fields stay as they are
        params.fill(&record);
        std::memcpy(storage, &record, sizeof(record));
        if (gpuAcceleration != kGpuAccelerationOff && record.outputMode == kOutputFinal) {
            output->flags = static_cast<A_u_short>(output->flags |
                                                   PF_RenderOutputFlag_GPU_RENDER_POSSIBLE);
        }
        handle.unlock();
    }
    data->handle = handle.release();
    output->pre_render_data = data.release();
    output->delete_pre_render_data_func = &DeletePreRenderData;
    return PF_Err_NONE;
}

}  // namespace

PF_Err SmartPreRender(PF_InData* inData, PF_OutData*, PF_PreRenderExtra* extra) {
    if (inData == nullptr || extra == nullptr || extra->input == nullptr ||
        extra->output == nullptr || extra->cb == nullptr ||
        extra->cb->checkout_layer == nullptr) {
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    A_long gpuAcceleration = 0;
    {
        ParamGuard gpu(inData, kParamGpuAcceleration);
        if (!gpu.checkedOut()) return gpu.error();
        gpuAcceleration = gpu.def().u.pd.value;
    }

    const PF_RenderRequest request = extra->input->output_request;
    const PF_Err err = CheckoutLayers(inData, extra, request);
    if (err != PF_Err_NONE) return err;

    PF_PreRenderOutput* output = extra->output;
    if (const PF_Err stored = StoreSettings(inData, gpuAcceleration, output)) return stored;

    // Inputs are asked for exactly the output's rectangle, so it neither grows
    // nor shrinks: smears are cut at the edge of the request.
    output->result_rect = request.rect;
    output->max_result_rect = request.rect;
    output->solid = 0;
    return PF_Err_NONE;
}

}  // namespace tessaroon
