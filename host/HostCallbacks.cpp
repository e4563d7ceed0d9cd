// The host's side of the effect interface: the C callbacks and suites the
// module calls. Each one records itself and consults the host's faults.
#include "host/HostCallbacks.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" struct PF_HandleRecord {
    tessaroon::host::Host* owner;
    std::vector<uint8_t> bytes;
};

namespace tessaroon::host {

namespace {

thread_local Host::CommandContext* tlContext = nullptr;

Host::CommandContext* ContextOf(PF_ProgPtr ref) {
    return reinterpret_cast<Host::CommandContext*>(ref);
}

// Applies the fault that trips for this call, if any. Returns true when the
// callback must stop with *err (which may be 0 for a null result).
bool Faulted(Host* host, Callback cb, int index, PF_Err* err, bool* nullResult,
             const std::string& suite = "") {
    *nullResult = false;
    const Fault* f = host != nullptr ? host->Trip(cb, index, suite) : nullptr;
    if (f == nullptr) return false;
    switch (f->kind) {
        case Fault::Kind::Throw:
            throw std::runtime_error(std::string("host callback failed: ") + CallbackName(cb));
        case Fault::Kind::NullResult:
            *nullResult = true;
            *err = PF_Err_NONE;
            return true;
        case Fault::Kind::Error:
            *err = f->error;
            return true;
    }
    return false;
}

void FillParam(const ParamState& p, PF_ParamDef* def) {
    *def = p.def;
    switch (p.def.param_type) {
        case PF_Param_FLOAT_SLIDER: def->u.fs_d.value = p.floatValue; break;
        case PF_Param_SLIDER: def->u.sd.value = p.intValue; break;
        case PF_Param_POPUP: def->u.pd.value = p.intValue; break;
        case PF_Param_CHECKBOX: def->u.bd.value = p.intValue; break;
        case PF_Param_LAYER:
            def->u.ld.world = p.layer != nullptr ? *p.layer->world() : PF_EffectWorld{};
            break;
        default: break;
    }
}

// ---- Interaction callbacks ------------------------------------------------------

PF_Err CheckoutParam(PF_ProgPtr ref, PF_ParamIndex index, A_long time, A_long timeStep,
                     A_u_long timeScale, PF_ParamDef* def) {
    Host* host = ContextOf(ref)->host;
    host->recordCheckout({Callback::CheckoutParam, index, -1, time, timeStep, timeScale, {}});
    PF_Err err;
    bool null;
    if (Faulted(host, Callback::CheckoutParam, index, &err, &null)) return err;
    ParamState* p = host->param(index);
    if (p == nullptr || def == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
    FillParam(*p, def);
    host->paramCheckedOut(index);
    return PF_Err_NONE;
}

PF_Err CheckinParam(PF_ProgPtr ref, PF_ParamDef* def) {
    Host* host = ContextOf(ref)->host;
    const int index = def != nullptr ? def->id : -1;
    PF_Err err;
    bool null;
    if (Faulted(host, Callback::CheckinParam, index, &err, &null)) return err;
    return host->paramCheckedIn(index) ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
}

PF_Err AddParam(PF_ProgPtr ref, PF_ParamIndex index, PF_ParamDef* def) {
    Host* host = ContextOf(ref)->host;
    PF_Err err;
    bool null;
    if (Faulted(host, Callback::AddParam, int(host->params().size()), &err, &null)) return err;
    if (index != -1 || def == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
    host->AppendParam(*def);
    return PF_Err_NONE;
}

PF_Err Abort(PF_ProgPtr ref) {
    Host* host = ContextOf(ref)->host;
    PF_Err err;
    bool null;
    if (Faulted(host, Callback::Abort, -1, &err, &null)) return err;
    return host->abortRequested() ? PF_Interrupt_CANCEL : PF_Err_NONE;
}

PF_Err Progress(PF_ProgPtr, A_long, A_long) { return PF_Err_NONE; }

// ---- Utility callbacks -----------------------------------------------------------

PF_Handle NewHandle(uint64_t size) {
    Host* host = tlContext != nullptr ? tlContext->host : nullptr;
    PF_Err err;
    bool null;
    if (Faulted(host, Callback::NewHandle, -1, &err, &null)) return nullptr;
    auto* h = new PF_HandleRecord{host, std::vector<uint8_t>(size_t(size), 0)};
    if (host != nullptr) host->handleCreated();
    return h;
}

void* LockHandle(PF_Handle h) {
    if (h == nullptr) return nullptr;
    PF_Err err;
    bool null;
    if (Faulted(h->owner, Callback::LockHandle, -1, &err, &null)) return nullptr;
    return h->bytes.data();
}

void UnlockHandle(PF_Handle h) {
    if (h != nullptr && h->owner != nullptr) h->owner->Trip(Callback::UnlockHandle, -1);
}

void DisposeHandle(PF_Handle h) {
    if (h == nullptr) return;
    if (h->owner != nullptr) {
        h->owner->Trip(Callback::DisposeHandle, -1);
        h->owner->handleDisposed();
    }
    delete h;
}

PF_Err CopyWorld(PF_ProgPtr ref, PF_EffectWorld* src, PF_EffectWorld* dst, PF_Rect*, PF_Rect*) {
    Host* host = ContextOf(ref)->host;
    PF_Err err;
    bool null;
    if (Faulted(host, Callback::Copy, -1, &err, &null)) return err;
    HostWorld* s = HostWorld::FromWorld(src);
    HostWorld* d = HostWorld::FromWorld(dst);
    if (s == nullptr || d == nullptr || s->format() != d->format()) {
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    if (!s->hasPixels() || !d->hasPixels()) return PF_Err_NONE;
    const int32_t rows = std::min(s->height(), d->height());
    const size_t bytes = size_t(std::min(s->width(), d->width())) * size_t(BytesPerPixel(s->format()));
    for (int32_t y = 0; y < rows; ++y) std::memcpy(d->row(y), s->row(y), bytes);
    return PF_Err_NONE;
}

A_long Sprintf(A_char* buffer, const A_char* format, ...) {
    Host* host = tlContext != nullptr ? tlContext->host : nullptr;
    PF_Err err;
    bool null;
    if (Faulted(host, Callback::Sprintf, -1, &err, &null)) return 0;
    va_list args;
    va_start(args, format);
    // The host's message buffers hold PF_MAX_RETURN_MSG_LEN bytes.
    const int n = std::vsnprintf(buffer, PF_MAX_RETURN_MSG_LEN, format, args);
    va_end(args);
    return n;
}

// ---- Pre-render and smart render callbacks ---------------------------------------

PF_Err CheckoutLayer(PF_ProgPtr ref, PF_ParamIndex index, A_long checkoutId,
                     const PF_RenderRequest* req, A_long time, A_long timeStep,
                     A_u_long timeScale, PF_CheckoutResult* result) {
    Host* host = ContextOf(ref)->host;
    host->recordCheckout({Callback::CheckoutLayer, index, checkoutId, time, timeStep, timeScale,
                          req != nullptr ? *req : PF_RenderRequest{}});
    PF_Err err;
    bool null;
    if (Faulted(host, Callback::CheckoutLayer, checkoutId, &err, &null)) return err;
    ParamState* p = host->param(index);
    if (p == nullptr || p->def.param_type != PF_Param_LAYER || req == nullptr) {
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    if (result != nullptr) {
        *result = PF_CheckoutResult{};
        if (p->layer != nullptr) {
            const PF_EffectWorld* w = p->layer->world();
            result->max_result_rect = {w->origin_x, w->origin_y, w->origin_x + w->width,
                                       w->origin_y + w->height};
            result->result_rect = req->rect;
            result->ref_width = w->width;
            result->ref_height = w->height;
            result->par = 1.0;
        }
    }
    return PF_Err_NONE;
}

PF_Err CheckoutLayerPixels(PF_ProgPtr ref, A_long checkoutId, PF_EffectWorld** pixels) {
    Host* host = ContextOf(ref)->host;
    if (pixels == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
    *pixels = nullptr;
    PF_Err err;
    bool null;
    if (Faulted(host, Callback::CheckoutLayerPixels, checkoutId, &err, &null)) return err;
    // The module checks its layers out under ids equal to their parameter index.
    ParamState* p = host->param(checkoutId);
    if (p == nullptr || p->def.param_type != PF_Param_LAYER) return PF_Err_BAD_CALLBACK_PARAM;
    *pixels = p->layer != nullptr ? p->layer->world() : nullptr;
    return PF_Err_NONE;
}

PF_Err CheckinLayerPixels(PF_ProgPtr, A_long) { return PF_Err_NONE; }

PF_Err CheckoutOutput(PF_ProgPtr ref, PF_EffectWorld** output) {
    Host::CommandContext* ctx = ContextOf(ref);
    if (output == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
    *output = nullptr;
    PF_Err err;
    bool null;
    if (Faulted(ctx->host, Callback::CheckoutOutput, -1, &err, &null)) return err;
    *output = ctx->output != nullptr ? ctx->output->world() : nullptr;
    return PF_Err_NONE;
}

// ---- Suites -------------------------------------------------------------------------

PF_Err UpdateParamUI(PF_ProgPtr ref, PF_ParamIndex index, const PF_ParamDef* def) {
    Host* host = ContextOf(ref)->host;
    PF_Err err;
    bool null;
    if (Faulted(host, Callback::UpdateParamUI, index, &err, &null)) return err;
    ParamState* p = host->param(index);
    if (p == nullptr || def == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
    p->panelUiFlags = def->ui_flags;
    return PF_Err_NONE;
}

PF_Err GetPixelFormat(const PF_EffectWorld* world, PF_PixelFormat* format) {
    Host* host = tlContext != nullptr ? tlContext->host : nullptr;
    PF_Err err;
    bool null;
    if (Faulted(host, Callback::GetPixelFormat, -1, &err, &null)) return err;
    const HostWorld* w = HostWorld::FromWorld(world);
    if (w == nullptr || format == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
    *format = w->format();
    return PF_Err_NONE;
}

PF_Err GetDeviceInfo(PF_ProgPtr ref, A_u_long deviceIndex, PF_GPUDeviceInfo* info) {
    Host* host = ContextOf(ref)->host;
    PF_Err err;
    bool null;
    if (Faulted(host, Callback::GetDeviceInfo, int(deviceIndex), &err, &null)) return err;
    if (info == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
    host->FillDeviceInfo(info);
    return PF_Err_NONE;
}

PF_Err GetGPUWorldData(PF_ProgPtr ref, PF_EffectWorld* world, void** pixels) {
    Host* host = ContextOf(ref)->host;
    if (pixels == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
    *pixels = nullptr;
    PF_Err err;
    bool null;
    if (Faulted(host, Callback::GetGPUWorldData, -1, &err, &null)) return err;
    HostWorld* w = HostWorld::FromWorld(world);
    if (w == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
    *pixels = host->gpuWorldPixels(*w);
    return PF_Err_NONE;
}

const PF_ParamUtilsSuite3 kParamUtilsSuite = {&UpdateParamUI};
const PF_WorldSuite2 kWorldSuite = {&GetPixelFormat};
const PF_GPUDeviceSuite1 kGpuDeviceSuite = {&GetDeviceInfo, &GetGPUWorldData};

const void* FindSuite(const std::string& name, A_long version) {
    if (name == kPFParamUtilsSuite && version == kPFParamUtilsSuiteVersion3) {
        return &kParamUtilsSuite;
    }
    if (name == kPFWorldSuite && version == kPFWorldSuiteVersion2) return &kWorldSuite;
    if (name == kPFGPUDeviceSuite && version == kPFGPUDeviceSuiteVersion1) {
        return &kGpuDeviceSuite;
    }
    return nullptr;
}

SPErr AcquireSuite(const A_char* name, A_long version, const void** suite) {
    if (suite == nullptr || name == nullptr) return 1;
    *suite = nullptr;
    Host* host = tlContext != nullptr ? tlContext->host : nullptr;
    if (host == nullptr) return 1;  // only inside a command
    PF_Err err;
    bool null;
    if (Faulted(host, Callback::AcquireSuite, -1, &err, &null, name)) return err;
    const void* found = FindSuite(name, version);
    if (found == nullptr) return 1;
    *suite = found;
    host->suiteAcquired(name);
    return 0;
}

SPErr ReleaseSuite(const A_char* name, A_long version) {
    Host* host = tlContext != nullptr ? tlContext->host : nullptr;
    if (host == nullptr || name == nullptr) return 1;
    host->Trip(Callback::ReleaseSuite, -1, name);
    if (FindSuite(name, version) == nullptr) return 1;
    host->suiteReleased(name);
    return 0;
}

const SPBasicSuite kBasicSuite = {&AcquireSuite, &ReleaseSuite};
PF_UtilCallbacks kUtils = {&NewHandle, &LockHandle, &UnlockHandle, &DisposeHandle,
                           &CopyWorld, &Sprintf};
PF_PreRenderCallbacks kPreRenderCallbacks = {&CheckoutLayer};
PF_SmartRenderCallbacks kSmartRenderCallbacks = {&CheckoutLayerPixels, &CheckinLayerPixels,
                                                 &CheckoutOutput};

}  // namespace

PF_InteractCallbacks InteractCallbacks() {
    return {&CheckoutParam, &CheckinParam, &AddParam, &Abort, &Progress};
}
PF_UtilCallbacks* UtilCallbacks() { return &kUtils; }
const SPBasicSuite* BasicSuite() { return &kBasicSuite; }
PF_PreRenderCallbacks* PreRenderCallbacks() { return &kPreRenderCallbacks; }
PF_SmartRenderCallbacks* SmartRenderCallbacks() { return &kSmartRenderCallbacks; }

ScopedCommandContext::ScopedCommandContext(Host::CommandContext* ctx) : previous_(tlContext) {
    tlContext = ctx;
}
ScopedCommandContext::~ScopedCommandContext() { tlContext = previous_; }

}  // namespace tessaroon::host
