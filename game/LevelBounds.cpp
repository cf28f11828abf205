// The level bounds marker's registration.
#include "game/LevelBounds.h"

#include "engine/core/TypeInfo.h"

const Engine::TypeInfo& LevelBounds::Type() {
    static const auto info = Engine::TypeInfo::Define<LevelBounds, Engine::Behaviour>("LevelBounds");
    return info;
}
