// The engine-log half of the session layer's log lines.
#include "multiplayer/MultiplayerLog.h"

#include <charconv>
#include <string>

#include "engine/core/Log.h"

// Writes an error straight to the engine's log behind a millisecond stamp, with "0" as the stamp
// if the number cannot be formatted.
void MultiplayerLog::EngineError(std::string_view text) {
    char stamp[32];
    auto [end, error] = std::to_chars(stamp, stamp + sizeof stamp, DebugUtils::millisecondsPassedToday());
    std::string line = error == std::errc{} ? std::string(stamp, end) : std::string("0");
    line += ": ";
    line += text;
    Engine::Debug::LogError(line);
}
