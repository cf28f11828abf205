// The health component's registration.
#include "player/ActorHealth.h"

#include "engine/core/TypeInfo.h"

const Engine::TypeInfo& ActorHealth::Type() {
    static const auto info =
        Engine::TypeInfo::Define<ActorHealth, Engine::Behaviour>("ActorHealth").Field("health", &ActorHealth::health);
    return info;
}
