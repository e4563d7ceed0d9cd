// A host for effect modules: loads the module file and drives EffectMain
// command by command the way an After Effects-style host does. Every callback
// and suite can be made to fail, return nothing, throw or be withheld, and the
// host keeps the books a careful host keeps (parameter checkouts checked in,
// handles disposed, suites released).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/HostWorld.h"
#include "host/ModuleLibrary.h"
#include "hostapi/Suites.h"

namespace tessaroon::host {

enum class Callback : int {
    CheckoutParam,
    CheckinParam,
    AddParam,
    Abort,
    NewHandle,
    LockHandle,
    UnlockHandle,
    DisposeHandle,
    Copy,
    Sprintf,
    CheckoutLayer,
    CheckoutLayerPixels,
    CheckoutOutput,
    AcquireSuite,
    ReleaseSuite,
    UpdateParamUI,
    GetPixelFormat,
    GetDeviceInfo,
    GetGPUWorldData,
    DeletePreRenderData,
    Count
};

const char* CallbackName(Callback cb);

// How a callback misbehaves once `after` matching calls have passed. An index
// of -1 matches every call; otherwise only calls for that parameter index or
// checkout id. For AcquireSuite, `suite` names the suite it applies to.
struct Fault {
    enum class Kind { Error, NullResult, Throw };
    Kind kind = Kind::Error;
    PF_Err error = PF_Err_INTERNAL_STRUCT_DAMAGED;
    int index = -1;
    int after = 0;
    std::string suite;
    int seen = 0;  // matching calls so far
};

struct CallRecord {
    Callback callback;
    int index;  // parameter index, checkout id, or -1
};

// A parameter or pre-render layer checkout as the module asked for it.
struct CheckoutRecord {
    Callback callback;  // CheckoutParam or CheckoutLayer
    int index;          // parameter index
    int checkoutId;     // layer checkouts; -1 for parameters
    A_long time;
    A_long timeStep;
    A_u_long timeScale;
    PF_RenderRequest request;  // layer checkouts; zero for parameters
};

// One recorded parameter: its declaration and the value the project holds.
struct ParamState {
    PF_ParamDef def{};
    std::string choices;               // owned copy of a popup's choice string
    double floatValue = 0.0;           // float sliders
    A_long intValue = 0;               // integer sliders, popups, checkboxes
    HostWorld* layer = nullptr;        // layer parameters: the chosen layer, or none
    PF_ParamUIFlags panelUiFlags = 0;  // the panel's state after UI updates
};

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

    // ---- Commands ---------------------------------------------------------------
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

    // Pre-render then render of one frame with the layers currently chosen,
    // then release of the pre-render data as a host does after the render.
    FrameResult RenderFrame(const FrameRequest& request);
    // Each half alone. SmartRender takes the pre-render data as given.
    CommandResult PreRender(const FrameRequest& request, PF_PreRenderOutput* output);
    CommandResult SmartRender(HostWorld* output, void* preRenderData, bool gpu = false);
    // Releases pre-render data through the delete function the module registered.
    void ReleasePreRenderData(const PF_PreRenderOutput& output);

    // GPU device lifecycle; the pointer the module hands back is kept here.
    CommandResult GpuDeviceSetup(PF_GPU_Framework framework = PF_GPU_Framework_CUDA,
                                 A_u_long deviceIndex = 0);
    CommandResult GpuDeviceSetdown();
    void* gpuData() const { return gpuData_; }
    void setGpuData(void* data) { gpuData_ = data; }
    void setGpuDeviceInfo(void* context, void* commandQueue) {
        deviceContext_ = context;
        deviceQueue_ = commandQueue;
    }
    // Where a world's pixels live for the GPU; by default its host pixels.
    void setGpuWorldData(std::function<void*(HostWorld&)> fn) { gpuWorldData_ = std::move(fn); }

    // ---- Parameters -------------------------------------------------------------
    const std::deque<ParamState>& params() const { return params_; }
    int paramIndex(const std::string& name) const;  // -1 when unknown
    // The one parameter of that name; throws when there is none or several
    // ("Output Mode" names a hidden control too).
    int uniqueParamIndex(const std::string& name) const;
    void setFloat(int index, double value);
    void setInt(int index, A_long value);
    void setFloat(const std::string& name, double value) { setFloat(uniqueParamIndex(name), value); }
    void setInt(const std::string& name, A_long value) { setInt(uniqueParamIndex(name), value); }
    // What the host holds for a control's UI flags, as if a project had set
    // them: checkouts hand them out and the panel shows them.
    void setUiFlags(int index, PF_ParamUIFlags flags);
    // The panel's UI flags of every parameter, by index.
    std::vector<PF_ParamUIFlags> panelUiFlags() const;
    void setLayer(int index, HostWorld* layer);  // 0 is the source; null: no layer

    // ---- Faults and cancellation -------------------------------------------------
    void addFault(Callback cb, Fault fault);
    void fail(Callback cb, PF_Err error, int index = -1, int after = 0);
    void returnNull(Callback cb, int index = -1, int after = 0);
    void throwFrom(Callback cb, int index = -1, int after = 0);
    void withholdSuite(const std::string& name, PF_Err error = 1);
    void suiteYieldsNull(const std::string& name);
    void clearFaults();
    void withoutBasicSuite(bool on) { noBasicSuite_ = on; }
    // The abort callback answers nonzero once cancel() is called, once the
    // shared flag is set, or from poll number `polls` + 1 on.
    void cancel() { cancelled_ = true; }
    void cancelAfterPolls(int polls) { cancelAfterPolls_ = polls; }
    void shareCancelFlag(const std::atomic<bool>* flag) { externalCancel_ = flag; }
    void resetCancel();

    // ---- The books --------------------------------------------------------------
    std::vector<CallRecord> calls() const;
    std::vector<CheckoutRecord> checkouts() const;  // cleared with the call log
    void clearCalls();
    // Long runs (the tool's sequences) switch the call log off.
    void recordCalls(bool on) { recordCalls_ = on; }
    int callCount(Callback cb, int index = -1) const;
    int outstandingParamCheckouts() const;
    int unmatchedParamCheckins() const;
    int liveHandles() const { return liveHandles_.load(); }
    int outstandingSuites() const;
    int abortPolls() const { return abortPolls_.load(); }

    // ---- Used by the host's C callbacks ----------------------------------------
    struct CommandContext {
        Host* host = nullptr;
        HostWorld* output = nullptr;
        A_long time = 0;
        A_long timeStep = 1;
        A_u_long timeScale = 24;
    };
    // Records the call and says whether a fault applies to it.
    const Fault* Trip(Callback cb, int index, const std::string& suite = "");
    void recordCheckout(const CheckoutRecord& record);
    void paramCheckedOut(int index);
    bool paramCheckedIn(int index);
    void suiteAcquired(const std::string& name);
    void suiteReleased(const std::string& name);
    void handleCreated() { ++liveHandles_; }
    void handleDisposed() { --liveHandles_; }
    bool abortRequested();
    void* gpuWorldPixels(HostWorld& world);
    ParamState* param(int index);
    void AppendParam(const PF_ParamDef& def);
    void FillDeviceInfo(PF_GPUDeviceInfo* info) const;

private:
    PF_InData MakeInData(CommandContext* ctx);
    PF_Err Call(CommandContext* ctx, PF_Cmd cmd, PF_OutData* out, PF_LayerDef* output,
                void* extra);

    std::unique_ptr<ModuleLibrary> module_;
    std::deque<ParamState> params_;
    void* gpuData_ = nullptr;
    void* deviceContext_ = nullptr;
    void* deviceQueue_ = nullptr;
    std::function<void*(HostWorld&)> gpuWorldData_;

    mutable std::mutex mutex_;
    std::array<std::vector<Fault>, size_t(Callback::Count)> faults_;
    std::vector<CallRecord> calls_;
    std::vector<CheckoutRecord> checkouts_;
    std::map<int, int> paramCheckouts_;
    int unmatchedCheckins_ = 0;
    std::map<std::string, int> suites_;
    bool noBasicSuite_ = false;
    std::atomic<bool> recordCalls_{true};

    std::atomic<int> liveHandles_{0};
    std::atomic<int> abortPolls_{0};
    std::atomic<bool> cancelled_{false};
    std::atomic<int> cancelAfterPolls_{-1};
    const std::atomic<bool>* externalCancel_ = nullptr;
};

}  // namespace tessaroon::host
