// The end switch's registration and its press.
#include "game/EndSwitch.h"

#include "engine/core/TypeInfo.h"
#include "game/LevelManager.h"

const Engine::TypeInfo& EndSwitch::Type() {
    static const auto info = Engine::TypeInfo::Define<EndSwitch, Engine::Behaviour>("EndSwitch")
                                 .Message("OnRestartLevel", &EndSwitch::OnRestartLevel);
    return info;
}

void EndSwitch::Press() {
    if (_isPressed) return;
    _isPressed = true;
    if (LevelManager* level = LevelManager::instance()) level->TriggerAlarm();
}

void EndSwitch::OnRestartLevel() { _isPressed = false; }
