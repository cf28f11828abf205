// The runner's stamp and the folding of repeated log lines.
#include "app/LogFolder.h"

#include <cstdio>

namespace {

const char* LevelWord(Engine::LogLevel level) {
    switch (level) {
        case Engine::LogLevel::Debug: return "debug: ";
        case Engine::LogLevel::Log: return "";
        case Engine::LogLevel::Warning: return "warning: ";
        case Engine::LogLevel::Error: return "error: ";
    }
    // Reached only by a value outside the four levels, which gets no word.
    return "";
}

// Seconds as "10" or "3.5": one decimal, none when it is whole.
std::string Seconds(float seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(seconds));
    std::string result = text;
    // The rounding comes first, so 9.96 becomes "10.0" and then "10", while 3.5 keeps its decimal.
    if (result.size() > 2 && result.compare(result.size() - 2, 2, ".0") == 0) result.resize(result.size() - 2);
    return result;
}

}  // namespace

std::string LogFolder::Format(const LogStamp& stamp, Engine::LogLevel level, std::string_view text) {
    char prefix[64];
    // Only the stamp goes through the fixed buffer; the text is appended to the string, so a long
    // line is not cut.
    std::snprintf(prefix, sizeof prefix, "[frame %d, %.3f s] ", stamp.frame, static_cast<double>(stamp.seconds));
    std::string line = prefix;
    line += LevelWord(level);
    line += text;
    return line;
}

std::string LogFolder::Count(long long count) {
    // Built forwards, a comma before each group of three digits: inserting into the string draws a false
    // -Wrestrict from GCC 12 at -O2 and above.
    const std::string digits = std::to_string(count < 0 ? -count : count);
    // The sign is kept out of the digits, so it does not shift the grouping.
    std::string grouped = count < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: for 1600, at index 1 with
        // three left. The test on i keeps 100000 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back(',');
        grouped.push_back(digits[i]);
    }
    return grouped;
}

void LogFolder::Add(const LogStamp& stamp, Engine::LogLevel level, std::string_view text) {
    // Due windows close first, so a line coming 10 s or more after its window opened is not added
    // to the old count: it is written in full if that window had no repeats, else counted in the
    // reopened one.
    Tick(stamp);
    // The key is the bare text without its stamp, so the same words from different frames fold
    // together, while a different level keeps them apart.
    Key key{level, std::string(text)};
    if (const auto open = _windows.find(key); open != _windows.end()) {
        ++open->second.repeats;
        return;
    }
    _write(Format(stamp, level, text));
    _windows.emplace(std::move(key), Window{stamp.seconds, 0});
}

void LogFolder::Tick(const LogStamp& stamp) {
    for (auto at = _windows.begin(); at != _windows.end();) {
        Window& window = at->second;
        if (stamp.seconds - window.start < WindowSeconds) {
            ++at;
            continue;
        }
        if (window.repeats == 0) {
            // Erasing invalidates the iterator, so the walk goes on from the one erase returns.
            at = _windows.erase(at);
            continue;
        }
        WriteCount(stamp, at->first, window, WindowSeconds);
        // The new window starts at the present stamp, not at the old one's end: opened at 0 and
        // closed at 10.5, it is next due at 20.5.
        window = Window{stamp.seconds, 0};
        ++at;
    }
}

void LogFolder::Flush(const LogStamp& stamp) {
    for (const auto& [key, window] : _windows)
        if (window.repeats > 0) WriteCount(stamp, key, window, stamp.seconds - window.start);
    // With the windows gone, a line logged after this is written in full again.
    _windows.clear();
}

void LogFolder::WriteCount(const LogStamp& stamp, const Key& key, const Window& window, float seconds) {
    const std::string times = window.repeats == 1 ? "1 more time" : Count(window.repeats) + " more times";
    _write(Format(stamp, key.first, key.second + " ... " + times + " in the last " + Seconds(seconds) + " s"));
}
