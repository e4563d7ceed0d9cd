#include "cli/SignalCancel.h"

#include <csignal>

namespace tessaroon::cli {

namespace {

// Only lock-free atomics are touched in the handler.
std::atomic<bool> gCancel{false};
std::atomic<int> gSignal{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

struct sigaction gPreviousInt{};
struct sigaction gPreviousTerm{};

extern "C" void OnSignal(int signo) {
    int none = 0;
    gSignal.compare_exchange_strong(none, signo);
    gCancel.store(true);
}

}  // namespace

SignalCancel::SignalCancel() {
    gCancel = false;
    gSignal = 0;
    struct sigaction action{};
    action.sa_handler = &OnSignal;
    // Interrupted reads and writes resume: the files in progress stay whole.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &gPreviousInt);
    sigaction(SIGTERM, &action, &gPreviousTerm);
}

SignalCancel::~SignalCancel() {
    sigaction(SIGINT, &gPreviousInt, nullptr);
    sigaction(SIGTERM, &gPreviousTerm, nullptr);
}

const std::atomic<bool>& SignalCancel::flag() const { return gCancel; }
int SignalCancel::signalNumber() const { return gSignal.load(); }

}  // namespace tessaroon::cli
