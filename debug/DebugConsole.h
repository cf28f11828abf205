// DebugConsole: the interface of the in-game log console. It makes itself on first use and keeps a message list,
// though nothing records into it yet; it can mirror the platform's log through the log-message callback.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "framework/AutoSingletonBehaviour.h"

class DebugConsole : public AutoSingletonBehaviour<DebugConsole> {
public:
    class LogMessage {
    public:
        LogMessage(std::string message, std::string stack, Engine::LogLevel logType)
            : message(std::move(message)), logType(logType), stack(std::move(stack)) {}

        std::string message;
        Engine::LogLevel logType = Engine::LogLevel::Log;
        std::string stack;
        bool expanded = false;
    };

    static bool visible();
    static void visible(bool value);
    static float height();
    static void height(float value);
    // True makes the console's LogCallback the platform's log-message callback; false takes it off.
    static void DisplayAllLogs(bool value);
    static void Log(const std::string& message);
    static void LogError(const std::string& message);
    static void LogException(const std::string& message);
    static void LogWarning(const std::string& message);
    static void Clear();

    void LogCallback(const std::string& log, const std::string& stack, Engine::LogLevel type);
    void AddMessage(const std::string& message, const std::string& stack, Engine::LogLevel type);

    const std::vector<LogMessage>& messages() const { return _messages; }

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;

private:
    std::vector<LogMessage> _messages;
    bool _visible = true;
    float _height = 300;
};
