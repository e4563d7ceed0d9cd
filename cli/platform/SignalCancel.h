// Ctrl-C (SIGINT), SIGTERM and SIGHUP become a request to cancel: a flag
// that the hosts' abort callbacks read, so running frames stop through the
// module's own cancellation and nothing half-written is left behind.
#pragma once

#include <atomic>

namespace tessaroon::cli {

class SignalCancel {
public:
    SignalCancel();   // installs the handlers
    ~SignalCancel();  // restores the earlier ones

    SignalCancel(const SignalCancel&) = delete;
    SignalCancel& operator=(const SignalCancel&) = delete;

    const std::atomic<bool>& flag() const;
    int signalNumber() const;  // 0 until a signal arrives
    // 128 + the signal number, the shell's convention (130 for Ctrl-C).
    int exitCode() const { return 128 + signalNumber(); }

private:
    // The platform's handlers (SignalCancelPosix.cpp, SignalCancelWin.cpp).
    static void InstallHandlers();
    static void RestoreHandlers();
};

// What the handlers call: keeps the first signal and sets the flag. It
// touches only lock-free atomics, so a signal handler may call it.
void RequestCancel(int signalNumber);

// Whether a cancel is requested: long reads ask it as they go, so a signal
// never waits for a large file to finish decoding.
bool CancelRequested();

}  // namespace tessaroon::cli
