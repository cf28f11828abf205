// LogMessages: the platform's callback that receives every log message, beside the log's own sink; a debug
// console installs one to mirror the log. Cleared with every engine start.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Log.h"

namespace Engine {

class LogMessages {
public:
    // The text, the stack text (empty: the stand-in keeps no stacks) and the level.
    using Callback = std::function<void(const std::string& text, const std::string& stack, LogLevel level)>;

    static void callback(Callback value);
    static bool hasCallback();
    // Called by the log for every line it writes.
    static void Deliver(const LogEntry& entry);
};

}  // namespace Engine
