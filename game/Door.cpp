// The door's registration, opening and shutting.
#include "game/Door.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "framework/DebugUtils.h"

const Engine::TypeInfo& Door::Type() {
    static const auto info = Engine::TypeInfo::Define<Door, Engine::Behaviour>("Door")
                                 .Field("isLocked", &Door::isLocked)
                                 .Message("OnRestartLevel", &Door::OnRestartLevel);
    return info;
}

void Door::Open(bool silent) {
    if (_isOpen) return;
    _isOpen = true;
    DebugUtils::Log("Door ", sceneObject()->name(), " opens", silent ? " silently" : "");
}

void Door::Close() { _isOpen = false; }

void Door::OnRestartLevel() { _isOpen = false; }
