// StopSignal: SIGINT and SIGTERM end a run cleanly. The handler only records the signal; the run's loops read it
// at the end of a frame, stop there and print their results so far, so no line is cut.
#pragma once

class StopSignal {
public:
    // Installs the handlers for a run, with no signal recorded. A second signal of the same kind, once the first
    // has been recorded, ends the process at once, as a user pressing Ctrl-C twice expects.
    static void Install();
    // Puts back the handlers that were there before Install.
    static void Uninstall();

    // Records a stop as the signal would (the window's close button stops the run as SIGINT does).
    static void Request(int signal);

    // A stop was asked for.
    static bool requested();
    // The signal received (SIGINT or SIGTERM), 0 while none.
    static int received();
    // "SIGINT" or "SIGTERM".
    static const char* name();
    // The exit code of a run so stopped: 128 plus the signal's number (130 for SIGINT, 143 for SIGTERM), as a
    // shell reports a process ended by it.
    static int exitCode();
};

// Installs the handlers for its lifetime.
class StopSignalScope {
public:
    StopSignalScope() { StopSignal::Install(); }
    ~StopSignalScope() { StopSignal::Uninstall(); }
    StopSignalScope(const StopSignalScope&) = delete;
    StopSignalScope& operator=(const StopSignalScope&) = delete;
};
