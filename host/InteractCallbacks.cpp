// Parameter checkouts and checkins, parameter declaration, and the abort poll.
#include "host/CommandContext.h"
#include "host/HostCallbacks.h"

namespace tessaroon::host {

namespace {

PF_Err CheckoutParam(PF_ProgPtr ref, PF_ParamIndex index, A_long time, A_long timeStep,
                     A_u_long timeScale, PF_ParamDef* def) {
    HostParts* host = CommandContext::Of(ref)->host;
    host->ledger.recordCheckout(
        {Callback::CheckoutParam, index, -1, time, timeStep, timeScale, {}});
    if (auto err = host->Trip(Callback::CheckoutParam, index)) return *err;
    ParamState* p = host->params.find(index);
    if (p == nullptr || def == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
    ParamStore::Fill(*p, def);
    host->ledger.paramCheckedOut(index);
    return PF_Err_NONE;
}

PF_Err CheckinParam(PF_ProgPtr ref, PF_ParamDef* def) {
    HostParts* host = CommandContext::Of(ref)->host;
    const int index = def != nullptr ? def->id : -1;
    if (auto err = host->Trip(Callback::CheckinParam, index)) return *err;
    return host->ledger.paramCheckedIn(index) ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
}

PF_Err AddParam(PF_ProgPtr ref, PF_ParamIndex index, PF_ParamDef* def) {
    HostParts* host = CommandContext::Of(ref)->host;
    const int added = int(host->params.all().size());
    if (auto err = host->Trip(Callback::AddParam, added)) return *err;
    if (index != -1 || def == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
    host->params.Append(*def);
    return PF_Err_NONE;
}

PF_Err Abort(PF_ProgPtr ref) {
    HostParts* host = CommandContext::Of(ref)->host;
    if (auto err = host->Trip(Callback::Abort, -1)) return *err;
    return host->cancellation.Poll() ? PF_Interrupt_CANCEL : PF_Err_NONE;
}

PF_Err Progress(PF_ProgPtr ref, A_long current, A_long total) {
    HostParts* host = CommandContext::Of(ref)->host;
    if (host->progress) host->progress(current, total);
    return PF_Err_NONE;
}

}  // namespace

PF_InteractCallbacks InteractCallbacks() {
    return {&CheckoutParam, &CheckinParam, &AddParam, &Abort, &Progress};
}

}  // namespace tessaroon::host
