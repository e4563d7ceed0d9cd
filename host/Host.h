// A host for effect modules: loads the module file and drives EffectMain
// command by command the way an After Effects-style host does. The host is
// made of parts: the parameters the project holds, the faults it is scripted
// to commit, the books it keeps (parameter checkouts checked in, handles
// disposed, suites released), cancellation, and the GPU device. This class
// sends the commands; the rest of its interface passes on to the part
// concerned.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/CommandContext.h"
#include "host/HostParts.h"
#include "host/HostWorld.h"
#include "host/ModuleLibrary.h"
#include "hostapi/Suites.h"  // the suite names faults are set on

namespace tessaroon::host {

struct CommandResult {
    PF_Err err = PF_Err_NONE;
    PF_OutData out{};
};

struct FrameRequest {
    HostWorld* output = nullptr;
    // The requested rectangle in layer space; an empty one means the output
    // world's own extent at its origin.
    PF_LRect rect{0, 0, 0, 0};
    A_long time = 0;
    bool gpu = false;  // send the GPU render command when pre-render offers it
};

struct FrameResult {
    PF_Err preRenderErr = PF_Err_NONE;
    PF_Err renderErr = PF_Err_NONE;
    PF_PreRenderOutput preRender{};
    bool renderedOnGpu = false;  // the GPU render command was sent
    PF_OutData out{};
    PF_Err err() const { return preRenderErr != PF_Err_NONE ? preRenderErr : renderErr; }
};

class Host {
public:
    // Throws std::runtime_error naming the file when it cannot be loaded.
    explicit Host(const std::string& modulePath);
    explicit Host(std::unique_ptr<ModuleLibrary> module);
    ~Host();

    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    const ModuleLibrary& module() const { return *module_; }

    // ---- Commands (Host.cpp) -----------------------------------------------------
    PF_Err Register(Registration* out) const { return module_->Register(out); }
    CommandResult About();
    CommandResult GlobalSetup();
    CommandResult ParamsSetup();
    CommandResult UpdateParamsUi();
    CommandResult UserChangedParam(PF_ParamIndex index);
    CommandResult LegacyRender(HostWorld* output);
    // `start` pre-fills the out-data, to see what the module leaves alone.
    CommandResult SendCommand(PF_Cmd cmd, void* extra, HostWorld* output = nullptr,
                              const PF_OutData* start = nullptr);

    // ---- Frames (FrameCommands.cpp) ------------------------------------------------
    // Pre-render then render of one frame with the layers currently chosen,
    // then release of the pre-render data as a host does after the render.
    FrameResult RenderFrame(const FrameRequest& request);
    // Each half alone. SmartRender takes the pre-render data as given.
    CommandResult PreRender(const FrameRequest& request, PF_PreRenderOutput* output);
    CommandResult SmartRender(HostWorld* output, void* preRenderData, bool gpu = false);
    // Releases pre-render data through the delete function the module registered.
    void ReleasePreRenderData(const PF_PreRenderOutput& output);

    // ---- The GPU device (GpuDeviceCommands.cpp) --------------------------------------
    // The pointer the module hands back from set-up is kept here.
    CommandResult GpuDeviceSetup(PF_GPU_Framework framework = PF_GPU_Framework_CUDA,
                                 A_u_long deviceIndex = 0);
    CommandResult GpuDeviceSetdown();
    void* gpuData() const { return parts_.gpu.data(); }
    void setGpuData(void* data) { parts_.gpu.setData(data); }
    void setGpuDeviceInfo(void* context, void* commandQueue) {
        parts_.gpu.setInfo(context, commandQueue);
    }
    // Where a world's pixels live for the GPU; by default its host pixels.
    void setGpuWorldData(std::function<void*(HostWorld&)> fn) {
        parts_.gpu.setWorldData(std::move(fn));
    }

    // ---- Parameters (ParamStore) ---------------------------------------------------
    const std::deque<ParamState>& params() const { return parts_.params.all(); }
    int paramIndex(const std::string& name) const { return parts_.params.paramIndex(name); }
    void setFloat(int index, double value) { parts_.params.setFloat(index, value); }
    void setInt(int index, A_long value) { parts_.params.setInt(index, value); }
    // By name: the one parameter of that name, or std::invalid_argument when
    // several share it, std::out_of_range when none has it.
    void setFloat(const std::string& name, double value) {
        setFloat(parts_.params.uniqueParamIndex(name), value);
    }
    void setInt(const std::string& name, A_long value) {
        setInt(parts_.params.uniqueParamIndex(name), value);
    }
    // What the host holds for a control's UI flags, as if a project had set
    // them: checkouts hand them out and the panel shows them.
    void setUiFlags(int index, PF_ParamUIFlags flags) { parts_.params.setUiFlags(index, flags); }
    // The panel's UI flags of every parameter, by index.
    std::vector<PF_ParamUIFlags> panelUiFlags() const { return parts_.params.panelUiFlags(); }
    // 0 is the source; null: no layer.
    void setLayer(int index, HostWorld* layer) { parts_.params.setLayer(index, layer); }

    // ---- Faults (FaultInjector) and cancellation (Cancellation) --------------------
    void fail(Callback cb, PF_Err error, int index = -1, int after = 0) {
        parts_.faults.fail(cb, error, index, after);
    }
    void returnNull(Callback cb, int index = -1, int after = 0) {
        parts_.faults.returnNull(cb, index, after);
    }
    void throwFrom(Callback cb, int index = -1, int after = 0) {
        parts_.faults.throwFrom(cb, index, after);
    }
    void withholdSuite(const std::string& name, PF_Err error = 1) {
        parts_.faults.withholdSuite(name, error);
    }
    void suiteYieldsNull(const std::string& name) { parts_.faults.suiteYieldsNull(name); }
    void clearFaults() { parts_.faults.clear(); }
    void withoutBasicSuite(bool on) { parts_.faults.withoutBasicSuite(on); }
    void cancel() { parts_.cancellation.cancel(); }
    void cancelAfterPolls(int polls) { parts_.cancellation.cancelAfterPolls(polls); }
    void shareCancelFlag(const std::atomic<bool>* flag) { parts_.cancellation.shareFlag(flag); }
    void resetCancel() { parts_.cancellation.reset(); }
    // Called, on the thread the module calls from, with each progress report;
    // set it before a render, not during one.
    void onProgress(std::function<void(A_long current, A_long total)> report) {
        parts_.progress = std::move(report);
    }

    // ---- The books (CallLedger) ----------------------------------------------------
    std::vector<CallRecord> calls() const { return parts_.ledger.calls(); }
    std::vector<CheckoutRecord> checkouts() const { return parts_.ledger.checkouts(); }
    void clearCalls() { parts_.ledger.clearCalls(); }
    void recordCalls(bool on) { parts_.ledger.recordCalls(on); }
    int callCount(Callback cb, int index = -1) const { return parts_.ledger.callCount(cb, index); }
    int outstandingParamCheckouts() const { return parts_.ledger.outstandingParamCheckouts(); }
    int unmatchedParamCheckins() const { return parts_.ledger.unmatchedParamCheckins(); }
    int liveHandles() const { return parts_.ledger.liveHandles(); }
    int outstandingSuites() const { return parts_.ledger.outstandingSuites(); }

private:
    CommandContext Context(HostWorld* output, A_long time = 0);
    // Sends one command with the parameter array as it stands, the context
    // made current on this thread for the suites and handles.
    PF_Err Call(CommandContext* ctx, PF_Cmd cmd, PF_OutData* out, PF_LayerDef* output,
                void* extra);

    std::unique_ptr<ModuleLibrary> module_;
    HostParts parts_;
};

}  // namespace tessaroon::host
