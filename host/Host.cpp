#include "host/Host.h"

#include <cstring>
#include <stdexcept>

#include "host/HostCallbacks.h"

namespace tessaroon::host {

const char* CallbackName(Callback cb) {
    static constexpr const char* kNames[] = {
        "checkout_param", "checkin_param", "add_param", "abort", "host_new_handle",
        "host_lock_handle", "host_unlock_handle", "host_dispose_handle", "copy", "sprintf",
        "checkout_layer", "checkout_layer_pixels", "checkout_output", "AcquireSuite",
        "ReleaseSuite", "PF_UpdateParamUI", "PF_GetPixelFormat", "GetDeviceInfo",
        "GetGPUWorldData", "delete_pre_render_data"};
    static_assert(std::size(kNames) == size_t(Callback::Count));
    return kNames[int(cb)];
}

Host::Host(const std::string& modulePath) : Host(std::make_unique<ModuleLibrary>(modulePath)) {}

Host::Host(std::unique_ptr<ModuleLibrary> module) : module_(std::move(module)) {
    // Parameter 0 is the layer the effect is applied to; the host adds it.
    ParamState source;
    source.def.param_type = PF_Param_LAYER;
    source.def.id = 0;
    std::strncpy(source.def.name, "Source", sizeof(source.def.name) - 1);
    params_.push_back(source);
}

Host::~Host() {
    // Layer worlds belong to the caller and may already be gone; a host tears
    // the device down without checked-out layers in the parameter array.
    for (ParamState& p : params_) p.layer = nullptr;
    if (gpuData_ != nullptr) {
        try {
            GpuDeviceSetdown();
        } catch (...) {
        }
    }
}

// ---- Commands ---------------------------------------------------------------------

PF_InData Host::MakeInData(CommandContext* ctx) {
    PF_InData in{};
    in.inter = InteractCallbacks();
    in.utils = UtilCallbacks();
    in.effect_ref = reinterpret_cast<PF_ProgPtr>(ctx);
    in.pica_basicP = noBasicSuite_ ? nullptr : BasicSuite();
    in.version_major = 13;
    in.version_minor = 29;
    in.current_time = ctx->time;
    in.time_step = ctx->timeStep;
    in.total_time = ctx->timeStep;
    in.time_scale = ctx->timeScale;
    if (ctx->output != nullptr) {
        in.width = ctx->output->width();
        in.height = ctx->output->height();
    }
    return in;
}

PF_Err Host::Call(CommandContext* ctx, PF_Cmd cmd, PF_OutData* out, PF_LayerDef* output,
                  void* extra) {
    ScopedCommandContext current(ctx);
    PF_InData in = MakeInData(ctx);
    // The parameter array as a host passes it: every value at the current time.
    std::vector<PF_ParamDef> defs(params_.size());
    std::vector<PF_ParamDef*> list(params_.size() + 1, nullptr);
    for (size_t i = 0; i < params_.size(); ++i) {
        defs[i] = params_[i].def;
        if (params_[i].def.param_type == PF_Param_LAYER && params_[i].layer != nullptr) {
            defs[i].u.ld.world = *params_[i].layer->world();
        }
        list[i] = &defs[i];
    }
    return module_->effectMain()(cmd, &in, out, list.data(), output, extra);
}

CommandResult Host::SendCommand(PF_Cmd cmd, void* extra, HostWorld* output,
                                const PF_OutData* start) {
    CommandContext ctx;
    ctx.host = this;
    ctx.output = output;
    CommandResult r;
    if (start != nullptr) r.out = *start;
    r.err = Call(&ctx, cmd, &r.out, output != nullptr ? output->world() : nullptr, extra);
    return r;
}

CommandResult Host::About() { return SendCommand(PF_Cmd_ABOUT, nullptr); }
CommandResult Host::GlobalSetup() { return SendCommand(PF_Cmd_GLOBAL_SETUP, nullptr); }

CommandResult Host::ParamsSetup() {
    params_.resize(1);
    CommandResult r = SendCommand(PF_Cmd_PARAMS_SETUP, nullptr);
    return r;
}

CommandResult Host::UpdateParamsUi() { return SendCommand(PF_Cmd_UPDATE_PARAMS_UI, nullptr); }

CommandResult Host::UserChangedParam(PF_ParamIndex index) {
    PF_UserChangedParamExtra extra{index};
    return SendCommand(PF_Cmd_USER_CHANGED_PARAM, &extra);
}

CommandResult Host::LegacyRender(HostWorld* output) {
    return SendCommand(PF_Cmd_RENDER, nullptr, output);
}

namespace {

A_short BitDepth(const HostWorld* w) {
    if (w == nullptr) return 8;
    switch (w->format()) {
        case PF_PixelFormat_ARGB64: return 16;
        case PF_PixelFormat_ARGB128: return 32;
        default: return 8;
    }
}

PF_RenderRequest MakeRequest(const FrameRequest& request) {
    PF_RenderRequest req{};
    req.rect = request.rect;
    const bool empty = req.rect.right <= req.rect.left || req.rect.bottom <= req.rect.top;
    if (empty && request.output != nullptr) {
        const PF_EffectWorld* w = request.output->world();
        req.rect = {w->origin_x, w->origin_y, w->origin_x + w->width, w->origin_y + w->height};
    }
    req.channel_mask = 0xF;
    return req;
}

}  // namespace

CommandResult Host::PreRender(const FrameRequest& request, PF_PreRenderOutput* output) {
    CommandContext ctx;
    ctx.host = this;
    ctx.output = request.output;
    ctx.time = request.time;
    PF_PreRenderInput input{};
    input.output_request = MakeRequest(request);
    input.bitdepth = BitDepth(request.output);
    input.gpu_data = request.gpu ? gpuData_ : nullptr;
    input.what_gpu = request.gpu && gpuData_ != nullptr ? PF_GPU_Framework_CUDA
                                                         : PF_GPU_Framework_NONE;
    *output = PF_PreRenderOutput{};
    PF_PreRenderExtra extra{&input, output, PreRenderCallbacks()};
    CommandResult r;
    r.err = Call(&ctx, PF_Cmd_SMART_PRE_RENDER, &r.out, nullptr, &extra);
    return r;
}

CommandResult Host::SmartRender(HostWorld* output, void* preRenderData, bool gpu) {
    CommandContext ctx;
    ctx.host = this;
    ctx.output = output;
    PF_SmartRenderInput input{};
    FrameRequest request;
    request.output = output;
    input.output_request = MakeRequest(request);
    input.bitdepth = BitDepth(output);
    input.pre_render_data = preRenderData;
    input.gpu_data = gpu ? gpuData_ : nullptr;
    input.what_gpu = gpu ? PF_GPU_Framework_CUDA : PF_GPU_Framework_NONE;
    PF_SmartRenderExtra extra{&input, SmartRenderCallbacks()};
    CommandResult r;
    r.err = Call(&ctx, gpu ? PF_Cmd_SMART_RENDER_GPU : PF_Cmd_SMART_RENDER, &r.out, nullptr,
                 &extra);
    return r;
}

void Host::ReleasePreRenderData(const PF_PreRenderOutput& output) {
    if (output.delete_pre_render_data_func == nullptr) return;
    CommandContext ctx;
    ctx.host = this;
    ScopedCommandContext current(&ctx);
    Trip(Callback::DeletePreRenderData, -1);
    output.delete_pre_render_data_func(output.pre_render_data);
}

FrameResult Host::RenderFrame(const FrameRequest& request) {
    FrameResult result;
    CommandResult pre = PreRender(request, &result.preRender);
    result.preRenderErr = pre.err;
    result.out = pre.out;
    if (pre.err != PF_Err_NONE) return result;
    const bool gpu = request.gpu && gpuData_ != nullptr &&
                     (result.preRender.flags & PF_RenderOutputFlag_GPU_RENDER_POSSIBLE) != 0;
    CommandResult render = SmartRender(request.output, result.preRender.pre_render_data, gpu);
    result.renderErr = render.err;
    result.renderedOnGpu = gpu;
    result.out = render.out;
    ReleasePreRenderData(result.preRender);
    return result;
}

CommandResult Host::GpuDeviceSetup(PF_GPU_Framework framework, A_u_long deviceIndex) {
    PF_GPUDeviceSetupInput input{framework, deviceIndex};
    PF_GPUDeviceSetupOutput output{nullptr};
    PF_GPUDeviceSetupExtra extra{&input, &output};
    CommandResult r = SendCommand(PF_Cmd_GPU_DEVICE_SETUP, &extra);
    if (output.gpu_data != nullptr) gpuData_ = output.gpu_data;
    return r;
}

CommandResult Host::GpuDeviceSetdown() {
    PF_GPUDeviceSetdownInput input{gpuData_, PF_GPU_Framework_CUDA, 0};
    PF_GPUDeviceSetdownExtra extra{&input};
    gpuData_ = nullptr;
    return SendCommand(PF_Cmd_GPU_DEVICE_SETDOWN, &extra);
}

void Host::FillDeviceInfo(PF_GPUDeviceInfo* info) const {
    *info = PF_GPUDeviceInfo{};
    info->device_framework = PF_GPU_Framework_CUDA;
    info->compatibleB = 1;
    info->contextPV = deviceContext_;
    info->command_queuePV = deviceQueue_;
}

void* Host::gpuWorldPixels(HostWorld& world) {
    return gpuWorldData_ ? gpuWorldData_(world) : world.world()->data;
}

// ---- Parameters ----------------------------------------------------------------------

ParamState* Host::param(int index) {
    if (index < 0 || size_t(index) >= params_.size()) return nullptr;
    return &params_[size_t(index)];
}

void Host::AppendParam(const PF_ParamDef& def) {
    ParamState p;
    p.def = def;
    p.def.name[sizeof(p.def.name) - 1] = '\0';
    p.panelUiFlags = def.ui_flags;
    switch (def.param_type) {
        case PF_Param_FLOAT_SLIDER: p.floatValue = def.u.fs_d.value; break;
        case PF_Param_SLIDER: p.intValue = def.u.sd.value; break;
        case PF_Param_POPUP:
            p.intValue = def.u.pd.value;
            p.choices = def.u.pd.namesptr != nullptr ? def.u.pd.namesptr : "";
            break;
        case PF_Param_CHECKBOX:
            p.intValue = def.u.bd.value;
            p.choices = def.u.bd.nameptr != nullptr ? def.u.bd.nameptr : "";
            break;
        default: break;
    }
    params_.push_back(std::move(p));
    // The stored definitions point at the host's own copies of their strings.
    ParamState& stored = params_.back();
    if (def.param_type == PF_Param_POPUP) stored.def.u.pd.namesptr = stored.choices.c_str();
    if (def.param_type == PF_Param_CHECKBOX) stored.def.u.bd.nameptr = stored.choices.c_str();
}

int Host::paramIndex(const std::string& name) const {
    for (size_t i = 0; i < params_.size(); ++i) {
        if (name == params_[i].def.name) return int(i);
    }
    return -1;
}

int Host::uniqueParamIndex(const std::string& name) const {
    int found = -1;
    for (size_t i = 0; i < params_.size(); ++i) {
        if (name != params_[i].def.name) continue;
        if (found != -1) throw std::invalid_argument("several parameters are named " + name);
        found = int(i);
    }
    if (found == -1) throw std::out_of_range("no parameter named " + name);
    return found;
}

void Host::setFloat(int index, double value) {
    ParamState* p = param(index);
    if (p == nullptr) throw std::out_of_range("no parameter " + std::to_string(index));
    p->floatValue = value;
}

void Host::setInt(int index, A_long value) {
    ParamState* p = param(index);
    if (p == nullptr) throw std::out_of_range("no parameter " + std::to_string(index));
    p->intValue = value;
}

void Host::setLayer(int index, HostWorld* layer) {
    ParamState* p = param(index);
    if (p == nullptr || p->def.param_type != PF_Param_LAYER) {
        throw std::out_of_range("parameter " + std::to_string(index) + " is not a layer");
    }
    p->layer = layer;
}

void Host::setUiFlags(int index, PF_ParamUIFlags flags) {
    ParamState* p = param(index);
    if (p == nullptr) throw std::out_of_range("no parameter " + std::to_string(index));
    p->def.ui_flags = flags;
    p->panelUiFlags = flags;
}

std::vector<PF_ParamUIFlags> Host::panelUiFlags() const {
    std::vector<PF_ParamUIFlags> flags;
    for (const ParamState& p : params_) flags.push_back(p.panelUiFlags);
    return flags;
}

// ---- Faults ----------------------------------------------------------------------------

void Host::addFault(Callback cb, Fault fault) {
    std::lock_guard lock(mutex_);
    fault.seen = 0;
    faults_[size_t(cb)].push_back(std::move(fault));
}

void Host::fail(Callback cb, PF_Err error, int index, int after) {
    Fault f;
    f.kind = Fault::Kind::Error;
    f.error = error;
    f.index = index;
    f.after = after;
    addFault(cb, f);
}

void Host::returnNull(Callback cb, int index, int after) {
    Fault f;
    f.kind = Fault::Kind::NullResult;
    f.index = index;
    f.after = after;
    addFault(cb, f);
}

void Host::throwFrom(Callback cb, int index, int after) {
    Fault f;
    f.kind = Fault::Kind::Throw;
    f.index = index;
    f.after = after;
    addFault(cb, f);
}

void Host::withholdSuite(const std::string& name, PF_Err error) {
    Fault f;
    f.kind = Fault::Kind::Error;
    f.error = error;
    f.suite = name;
    addFault(Callback::AcquireSuite, f);
}

void Host::suiteYieldsNull(const std::string& name) {
    Fault f;
    f.kind = Fault::Kind::NullResult;
    f.suite = name;
    addFault(Callback::AcquireSuite, f);
}

void Host::clearFaults() {
    std::lock_guard lock(mutex_);
    for (auto& list : faults_) list.clear();
}

void Host::resetCancel() {
    cancelled_ = false;
    cancelAfterPolls_ = -1;
    abortPolls_ = 0;
}

const Fault* Host::Trip(Callback cb, int index, const std::string& suite) {
    std::lock_guard lock(mutex_);
    if (recordCalls_) calls_.push_back({cb, index});
    for (Fault& f : faults_[size_t(cb)]) {
        if (f.index != -1 && f.index != index) continue;
        if (!f.suite.empty() && f.suite != suite) continue;
        if (f.seen++ < f.after) continue;
        return &f;
    }
    return nullptr;
}

bool Host::abortRequested() {
    const int poll = ++abortPolls_;
    if (cancelled_ || (externalCancel_ != nullptr && externalCancel_->load())) return true;
    const int after = cancelAfterPolls_.load();
    return after >= 0 && poll > after;
}

// ---- The books ---------------------------------------------------------------------------

void Host::paramCheckedOut(int index) {
    std::lock_guard lock(mutex_);
    ++paramCheckouts_[index];
}

bool Host::paramCheckedIn(int index) {
    std::lock_guard lock(mutex_);
    auto it = paramCheckouts_.find(index);
    if (it == paramCheckouts_.end() || it->second == 0) {
        ++unmatchedCheckins_;
        return false;
    }
    --it->second;
    return true;
}

void Host::suiteAcquired(const std::string& name) {
    std::lock_guard lock(mutex_);
    ++suites_[name];
}

void Host::suiteReleased(const std::string& name) {
    std::lock_guard lock(mutex_);
    --suites_[name];
}

std::vector<CallRecord> Host::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<CheckoutRecord> Host::checkouts() const {
    std::lock_guard lock(mutex_);
    return checkouts_;
}

void Host::recordCheckout(const CheckoutRecord& record) {
    std::lock_guard lock(mutex_);
    if (recordCalls_) checkouts_.push_back(record);
}

void Host::clearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
    checkouts_.clear();
}

int Host::callCount(Callback cb, int index) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const CallRecord& c : calls_) {
        if (c.callback == cb && (index == -1 || c.index == index)) ++n;
    }
    return n;
}

int Host::outstandingParamCheckouts() const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& [index, count] : paramCheckouts_) n += count;
    return n;
}

int Host::unmatchedParamCheckins() const {
    std::lock_guard lock(mutex_);
    return unmatchedCheckins_;
}

int Host::outstandingSuites() const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& [name, count] : suites_) n += count;
    return n;
}

}  // namespace tessaroon::host
