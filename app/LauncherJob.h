// LauncherJob: the runner's road through the test builds' debug launcher. It boots the game to its title, opens
// the launcher scene against a scripted debug level server, downloads a level scene through the launcher's buttons
// and starts it; in a release build it checks that the launcher stays silent.
#pragma once

#include <cstdio>

struct RunnerOptions;

class LauncherJob {
public:
    // The scene the launcher lives in, and the scene the scripted server offers for download.
    static constexpr const char* LauncherScene = "DebugLauncher";
    static constexpr const char* ServerScene = "DebugRoom";

    // 0 when the launcher did what a build of its kind should; each step is printed.
    static int Run(const RunnerOptions& options, std::FILE* out = stdout);
};
