// Runner: the headless game's main job: starts the engine, boots the first scene, runs the frames and reports.
#pragma once

#include "app/RunnerOptions.h"

class Runner {
public:
    // Returns the process exit code.
    static int Run(const RunnerOptions& options);
};
