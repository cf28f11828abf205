// The engine's log: four levels, one replaceable sink, and the FAIL_IF checks.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Object.h"

namespace Engine {

// Debug: a developer's trace of the code's workings (which routine ran, an internal value), below the normal
// events of the log level; a program shows it only when asked.
enum class LogLevel { Debug = 0, Log = 1, Warning = 2, Error = 3 };

struct LogEntry {
    LogLevel level = LogLevel::Log;
    std::string text;
    ObjectHandle context;  // the object the line is about; null for none
};

// Receives every line the engine logs. The default sink writes to stderr.
using LogSink = std::function<void(const LogEntry&)>;

class Debug {
public:
    static void LogDebug(std::string_view text);
    static void Log(std::string_view text);
    static void LogWarning(std::string_view text);
    static void LogError(std::string_view text);
    // With the object the line is about, which a reader of the log can go to.
    static void Log(std::string_view text, const Object* context);
    static void Write(LogLevel level, std::string_view text, const Object* context = nullptr);

    // Replaces the sink; an empty sink restores the default one.
    static void SetSink(LogSink sink);
    // Lines below this level are dropped before they reach the sink; every level reaches it until a program chooses.
    static void SetMinimumLevel(LogLevel level);
    static LogLevel minimumLevel();

    // How a log line names a C++ type: its registered name (a component, record, data asset or enumeration type),
    // else its demangled C++ name; never the compiler's mangled one.
    static std::string TypeName(std::type_index type);
    // A compiler's name of a type (std::type_info::name) as C++ spells it, std::string shortened; any other text
    // comes back as it is.
    static std::string DemangledName(const char* name);
};

// Collects log lines while it lives, then restores the previous sink. Used by tests and the runner.
class LogCapture {
public:
    explicit LogCapture(bool forward = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& entries() const { return _entries; }
    // True when some line of the level contains the text.
    bool Contains(std::string_view text, LogLevel level) const;
    bool Contains(std::string_view text) const;
    int Count(LogLevel level) const;
    void Clear() { _entries.clear(); }

private:
    std::vector<LogEntry> _entries;
    LogSink _previous;
    bool _forward;
};

namespace Detail {
void LogFailure(const char* file, int line, std::string_view message);
}  // namespace Detail

}  // namespace Engine

// Logs an error with the file and line and returns from the calling function.
#define FAIL_IF(cond, msg)                                      \
    do {                                                        \
        if (cond) {                                             \
            ::Engine::Detail::LogFailure(__FILE__, __LINE__, msg); \
            return;                                             \
        }                                                       \
    } while (false)

// As FAIL_IF, returning the given neutral value.
#define FAIL_IF_V(cond, value, msg)                             \
    do {                                                        \
        if (cond) {                                             \
            ::Engine::Detail::LogFailure(__FILE__, __LINE__, msg); \
            return value;                                       \
        }                                                       \
    } while (false)
