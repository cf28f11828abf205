// LogFolder: the runner's log lines as a user reads them: each stamped with its frame and game time, and a line
// that repeats folded into a count instead of flooding the output.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/Log.h"

// When a line was logged: the engine's frame count and its game time (the scaled clock), in seconds.
struct LogStamp {
    int frame = 0;
    float seconds = 0;
};

// The first time a line (its level and text) comes, it is written; each time it comes again within the window
// (10 s of game time from its first showing) it is only counted. When the window closes with repeats in it, one
// line gives their count and a new window opens, so a line that keeps repeating costs one count line per window,
// and the count of the last repeats is written at most a window after they stop. A line that was not repeated in
// its window is forgotten: its next showing is written in full.
class LogFolder {
public:
    static constexpr float WindowSeconds = 10;  // seconds of game time
    using Writer = std::function<void(const std::string& line)>;

    explicit LogFolder(Writer write) : _write(std::move(write)) {}

    // Closes the windows due by the stamp's time, then writes or counts the line.
    void Add(const LogStamp& stamp, Engine::LogLevel level, std::string_view text);
    // Closes the windows due by the stamp's time (called each frame, so a count comes when its window ends).
    void Tick(const LogStamp& stamp);
    // Writes the count of every window that holds repeats, over the time it has run (the run's end).
    void Flush(const LogStamp& stamp);

    // One line as written: "[frame 120, 2.000 s] " then "debug: ", "warning: " or "error: " (nothing for the log
    // level), then the text.
    static std::string Format(const LogStamp& stamp, Engine::LogLevel level, std::string_view text);
    // A count as a user reads it: 1600 as "1,600".
    static std::string Count(long long count);

private:
    struct Window {
        float start = 0;  // game time the window opened
        long long repeats = 0;
    };
    using Key = std::pair<Engine::LogLevel, std::string>;

    void WriteCount(const LogStamp& stamp, const Key& key, const Window& window, float seconds);

    Writer _write;
    std::map<Key, Window> _windows;
};
