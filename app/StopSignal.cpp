// The runner's handlers of SIGINT and SIGTERM.
#include "app/StopSignal.h"

#include <csignal>

#include <signal.h>

namespace {

volatile std::sig_atomic_t Received = 0;
struct sigaction Previous[2];
bool Installed = false;
constexpr int Signals[2] = {SIGINT, SIGTERM};

extern "C" void OnStopSignal(int signal) { Received = signal; }

}  // namespace

void StopSignal::Install() {
    if (Installed) Uninstall();
    Received = 0;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Back to the default after the first: a second signal ends the process however the run is doing.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    for (int i = 0; i < 2; ++i) sigaction(Signals[i], &action, &Previous[i]);
    Installed = true;
}

void StopSignal::Uninstall() {
    if (!Installed) return;
    for (int i = 0; i < 2; ++i) sigaction(Signals[i], &Previous[i], nullptr);
    Installed = false;
}

void StopSignal::Request(int signal) {
    if (Received == 0) Received = signal;
}

bool StopSignal::requested() { return Received != 0; }
int StopSignal::received() { return Received; }
const char* StopSignal::name() { return Received == SIGINT ? "SIGINT" : Received == SIGTERM ? "SIGTERM" : "none"; }
int StopSignal::exitCode() { return 128 + Received; }
