// Ctrl-C and Ctrl-Break on a Windows console become the same cancel request
// as SIGINT elsewhere; the exit status is the shell convention's 130.
#include <windows.h>

#include <csignal>

#include "cli/SignalCancel.h"

namespace tessaroon::cli {

namespace {

std::atomic<bool> gCancel{false};
std::atomic<int> gSignal{0};

// Runs on a thread of its own that the console starts.
BOOL WINAPI OnConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    int none = 0;
    gSignal.compare_exchange_strong(none, SIGINT);
    gCancel.store(true);
    return TRUE;  // handled: the process stays and cancels cleanly
}

}  // namespace

SignalCancel::SignalCancel() {
    gCancel = false;
    gSignal = 0;
    SetConsoleCtrlHandler(&OnConsoleControl, TRUE);
}

SignalCancel::~SignalCancel() { SetConsoleCtrlHandler(&OnConsoleControl, FALSE); }

const std::atomic<bool>& SignalCancel::flag() const { return gCancel; }
int SignalCancel::signalNumber() const { return gSignal.load(); }

}  // namespace tessaroon::cli
