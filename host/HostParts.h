// The parts a host is made of, as its callbacks reach them. One set per
// host; it outlives every command and every handle the module holds.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "host/CallLedger.h"
#include "host/Callback.h"
#include "host/Cancellation.h"
#include "host/FaultInjector.h"
#include "host/GpuDevice.h"
#include "host/ParamStore.h"

namespace tessaroon::host {

struct HostParts {
    ParamStore params;
    FaultInjector faults;
    CallLedger ledger;
    Cancellation cancellation;
    GpuDevice gpu;
    // Told what the module's progress callback reports; may be empty.
    std::function<void(A_long current, A_long total)> progress;

    // Records a callback's call and returns the code it returns instead of
    // doing its work when a fault trips; throws for a thrown fault.
    std::optional<PF_Err> Trip(Callback cb, int index, const std::string& suite = "") {
        ledger.recordCall(cb, index);
        return faults.Trip(cb, index, suite);
    }
};

}  // namespace tessaroon::host
