// Runner: the headless game's main job: starts the engine, boots the first scene into the title, runs the frames
// and reports what it shows.
#pragma once

#include <string>
#include <vector>

#include "app/RunnerOptions.h"

class Runner {
public:
    // The command line's run: its options parsed and checked (2, with the error and a line pointing at --help on
    // standard error, when they are not), the usage for --help, the build for --version, else the run. Returns the
    // process exit code.
    static int Main(const std::vector<std::string>& arguments);
    // Returns the process exit code: the job's own (the boot job: 1 when the title did not come up, or with
    // --no-expansion when the start-up scene did not wait with its message); 2 when the asset folder holds no
    // Resources/ or Scenes/ or the log file cannot be written; 130 or 143 when SIGINT or SIGTERM stopped the run,
    // after its results so far. The results go to standard output, the log lines to standard error or the log file.
    static int Run(const RunnerOptions& options);
};
