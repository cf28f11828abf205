// The key-press logger.
#include "debug/InputDebugger.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"

// Polls the whole range of key codes, from 0 up to but not including KeyCodeCount, on each update
// and logs the name of every key reported as newly down, so several keys pressed together give one
// line each.
void InputDebugger::Update() {
    for (int code = 0; code < Engine::KeyCodeCount; ++code) {
        const auto key = static_cast<Engine::KeyCode>(code);
        if (Engine::Input::GetKeyDown(key)) Engine::Debug::Log(Engine::KeyName(key) + " was pressed");
    }
}

const Engine::TypeInfo& InputDebugger::Type() {
    static const auto info = Engine::TypeInfo::Define<InputDebugger, Engine::Behaviour>("InputDebugger");
    return info;
}
