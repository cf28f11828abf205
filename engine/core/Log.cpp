// The engine's log sink and the capture used by tests.
#include "engine/core/Log.h"
#include "engine/core/LogMessages.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/EnumInfo.h"
#include "engine/core/TypeInfo.h"

namespace Engine {
namespace {

// Carries each line from the Debug calls through the minimum-level filter to one replaceable sink,
// then on to LogMessages. The sink and the level are function-local statics, so logging works from
// the first call, with stderr and the Debug level as defaults. LogCapture puts itself in as the
// sink and on destruction restores the one it found, so nested captures must end in reverse order
// of creation. LogFailure serves the FAIL_IF macros by adding the source position to an error.
void WriteToStderr(const LogEntry& entry) {
    // Indexed by the level's number, so the order must match LogLevel; plain Log lines get no
    // prefix.
    static const char* const Prefix[] = {"Debug: ", "", "Warning: ", "Error: "};
    std::fprintf(stderr, "%s%s\n", Prefix[static_cast<int>(entry.level)], entry.text.c_str());
}

LogSink& Sink() {
    static LogSink sink = WriteToStderr;
    return sink;
}

LogLevel& MinimumLevel() {
    static LogLevel level = LogLevel::Debug;
    return level;
}

}  // namespace

std::string Debug::TypeName(std::type_index type) {
    if (const TypeInfo* info = TypeInfo::Find(type)) return info->name();
    if (const EnumInfo* info = EnumInfo::Find(type)) return info->name();
    return DemangledName(type.name());
}

std::string Debug::DemangledName(const char* name) {
    int status = 0;
    // __cxa_demangle returns a malloc-allocated buffer, hence std::free as the deleter. When it
    // fails, the text passed in is used unchanged.
    const std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                           std::free);
    std::string text = status == 0 && demangled ? std::string(demangled.get()) : std::string(name);
    static const std::string LongString =
        "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >";
    // Searches again from the start after each replacement; this ends because the short form does
    // not contain the long one.
    for (std::size_t at = text.find(LongString); at != std::string::npos; at = text.find(LongString))
        text.replace(at, LongString.size(), "std::string");
    return text;
}

void Debug::LogDebug(std::string_view text) { Write(LogLevel::Debug, text); }
void Debug::Log(std::string_view text) { Write(LogLevel::Log, text); }
void Debug::LogWarning(std::string_view text) { Write(LogLevel::Warning, text); }
void Debug::LogError(std::string_view text) { Write(LogLevel::Error, text); }

void Debug::Log(std::string_view text, const Object* context) { Write(LogLevel::Log, text, context); }

void Debug::Write(LogLevel level, std::string_view text, const Object* context) {
    // Relies on LogLevel's values rising with severity. A dropped line reaches neither the sink
    // nor LogMessages, so a LogCapture does not see it either.
    if (level < MinimumLevel()) return;
    // The entry owns a copy of the text and holds the object as a handle, so a sink may keep the
    // entry after the caller's text is gone.
    const LogEntry entry{level, std::string(text), context ? context->handle() : ObjectHandle{}};
    Sink()(entry);
    LogMessages::Deliver(entry);
}

void Debug::SetSink(LogSink sink) { Sink() = sink ? std::move(sink) : LogSink(WriteToStderr); }
void Debug::SetMinimumLevel(LogLevel level) { MinimumLevel() = level; }
LogLevel Debug::minimumLevel() { return MinimumLevel(); }

// Copies the current sink before replacing it. The lambda holds this object's address, which is
// why the class cannot be copied.
LogCapture::LogCapture(bool forward) : _previous(Sink()), _forward(forward) {
    Sink() = [this](const LogEntry& entry) {
        _entries.push_back(entry);
        if (_forward) _previous(entry);
    };
}

LogCapture::~LogCapture() { Sink() = _previous; }

// A case-sensitive substring match within one level; an empty text matches any line of that level.
bool LogCapture::Contains(std::string_view text, LogLevel level) const {
    for (const auto& e : _entries)
        if (e.level == level && e.text.find(text) != std::string::npos) return true;
    return false;
}

bool LogCapture::Contains(std::string_view text) const {
    for (const auto& e : _entries)
        if (e.text.find(text) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(LogLevel level) const {
    int n = 0;
    for (const auto& e : _entries) n += e.level == level ? 1 : 0;
    return n;
}

namespace Detail {

void LogFailure(const char* file, int line, std::string_view message) {
    std::string text(message);
    text += " (";
    std::string_view path(file);
    // Keeps only the file name: in "engine/core/Log.cpp" the last separator is at 11, so the text
    // from 12 on is "Log.cpp". With no separator, npos + 1 wraps to 0 and the whole path stays.
    text += path.substr(path.find_last_of("/\\") + 1);
    text += ":";
    text += std::to_string(line);
    text += ")";
    Debug::LogError(text);
}

}  // namespace Detail
}  // namespace Engine
