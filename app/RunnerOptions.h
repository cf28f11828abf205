// The runner's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"

struct RunnerOptions {
    int frames = 120;
    bool wallClock = false;
    Engine::LogLevel logLevel = Engine::LogLevel::Log;
    std::string job = "boot";
    bool help = false;
    std::string inputFile;  // a timed input script; empty: none

    // Null and an error line when the arguments do not parse.
    static std::optional<RunnerOptions> Parse(const std::vector<std::string>& arguments, std::string& error);
    static const char* Usage();
};
