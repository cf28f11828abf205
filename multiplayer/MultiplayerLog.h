// MultiplayerLog: the session layer's log lines, each led by the milliseconds passed today and ": ".
#pragma once

#include <string>
#include <string_view>

#include "framework/DebugUtils.h"

class MultiplayerLog {
public:
    // Development-build lines, through the logging gate; LogDebug traces the layer's workings (views, synced
    // instances, acknowledgements) for its developers, at the debug level.
    template <class... Args>
    static void LogDebug(const Args&... args) {
        DebugUtils::LogDebug(DebugUtils::millisecondsPassedToday(), ": ", args...);
    }
    template <class... Args>
    static void Log(const Args&... args) {
        DebugUtils::Log(DebugUtils::millisecondsPassedToday(), ": ", args...);
    }
    template <class... Args>
    static void LogWarning(const Args&... args) {
        DebugUtils::LogWarning(DebugUtils::millisecondsPassedToday(), ": ", args...);
    }
    template <class... Args>
    static void LogError(const Args&... args) {
        DebugUtils::LogError(DebugUtils::millisecondsPassedToday(), ": ", args...);
    }

    // Errors a developer must see in every build go to the engine's log.
    static void EngineError(std::string_view text);
};
