// Runner: the headless game's main job: starts the engine, boots the first scene, runs the frames and reports.
#pragma once

#include <string>
#include <vector>

#include "app/RunnerOptions.h"

class Runner {
public:
    // The command line's run: its options parsed and checked (2, with the error and the usage on standard error,
    // when they are not), the usage for --help, else the run. Returns the process exit code.
    static int Main(const std::vector<std::string>& arguments);
    // Returns the process exit code; 2 when the asset folder holds no Resources/ or Scenes/.
    static int Run(const RunnerOptions& options);
};
