#include "cli/platform/SignalCancel.h"

namespace tessaroon::cli {

namespace {

std::atomic<bool> gCancel{false};
std::atomic<int> gSignal{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

}  // namespace

void RequestCancel(int signalNumber) {
    int none = 0;
    gSignal.compare_exchange_strong(none, signalNumber);
    gCancel.store(true);
}

SignalCancel::SignalCancel() {
    gCancel = false;
    gSignal = 0;
    InstallHandlers();
}

// The request belongs to the run that installed the handlers; reads after it
// are not cancelled.
SignalCancel::~SignalCancel() {
    RestoreHandlers();
    gCancel = false;
}

bool CancelRequested() { return gCancel.load(std::memory_order_relaxed); }

const std::atomic<bool>& SignalCancel::flag() const { return gCancel; }
int SignalCancel::signalNumber() const { return gSignal.load(); }

}  // namespace tessaroon::cli
