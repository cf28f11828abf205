// The sound controller's registration and its event firing without a loaded event list.
#include "audio/SoundController.h"

#include "engine/core/TypeInfo.h"
#include "framework/DebugUtils.h"

const Engine::TypeInfo& SoundController::Type() {
    static const auto info = Engine::TypeInfo::Define<SoundController, Engine::Behaviour>("SoundController");
    return info;
}

int SoundController::FireEvent(std::string_view eventName, int id) {
    if (!hasInstance()) return id;
    DebugUtils::LogWarning("Warning: Firing sound event that doesn't exist - ", eventName);
    return id;
}
