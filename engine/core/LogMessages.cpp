// The log-message callback.
#include "engine/core/LogMessages.h"

#include <utility>

namespace Engine {

namespace {

LogMessages::Callback& Current() {
    static LogMessages::Callback callback;
    return callback;
}

}  // namespace

void LogMessages::callback(Callback value) { Current() = std::move(value); }
bool LogMessages::hasCallback() { return static_cast<bool>(Current()); }

void LogMessages::Deliver(const LogEntry& entry) {
    // A copy, so a callback that replaces itself finishes its own call.
    const Callback callback = Current();
    if (callback) callback(entry.text, std::string(), entry.level);
}

}  // namespace Engine
