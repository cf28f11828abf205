// The log console's interface.
#include "debug/DebugConsole.h"

#include "engine/core/LogMessages.h"
#include "engine/core/TypeInfo.h"

// Keeps one console object for static callers, with its visibility, height and message list. Awake
// runs the base version first and then compares itself with instance(), so an object that is not
// the instance returns before DontDestroyOnLoad. The static accessors look the instance up on
// every call: without one, reads give false or 0 and writes are dropped.
void DebugConsole::Awake() {
    AutoSingletonBehaviour::Awake();
    if (instance() != this) return;
    Engine::Object::DontDestroyOnLoad(sceneObject());
}

bool DebugConsole::visible() {
    const DebugConsole* console = instance();
    return console && console->_visible;
}
void DebugConsole::visible(bool value) {
    if (DebugConsole* console = instance()) console->_visible = value;
}
float DebugConsole::height() {
    const DebugConsole* console = instance();
    return console ? console->_height : 0;
}
void DebugConsole::height(float value) {
    if (DebugConsole* console = instance()) console->_height = value;
}

void DebugConsole::DisplayAllLogs(bool value) {
    DebugConsole* console = instance();
    // An empty callback replaces whatever was set, both for false and for true when there is no
    // instance to receive the messages.
    if (!value || !console) {
        Engine::LogMessages::callback({});
        return;
    }
    // The callback can outlast the console, so it holds a Ref and asks it again for each message;
    // a null result drops that message.
    Engine::Ref<DebugConsole> self(console);
    Engine::LogMessages::callback([self](const std::string& log, const std::string& stack, Engine::LogLevel type) {
        if (DebugConsole* c = self.get()) c->LogCallback(log, stack, type);
    });
}

void DebugConsole::Log(const std::string&) { EnsureInstanceExists(); }
void DebugConsole::LogError(const std::string&) { EnsureInstanceExists(); }
void DebugConsole::LogException(const std::string&) { EnsureInstanceExists(); }
void DebugConsole::LogWarning(const std::string&) { EnsureInstanceExists(); }

void DebugConsole::Clear() {
    if (DebugConsole* console = instance()) console->_messages.clear();
}

// The console records nothing yet; these are where its drawing would take the messages from.
void DebugConsole::LogCallback(const std::string&, const std::string&, Engine::LogLevel) {}
void DebugConsole::AddMessage(const std::string&, const std::string&, Engine::LogLevel) {}

const Engine::TypeInfo& DebugConsole::Type() {
    static const auto info = Engine::TypeInfo::Define<DebugConsole, Engine::Behaviour>("DebugConsole");
    return info;
}
