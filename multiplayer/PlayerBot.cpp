// The bot brain's registration.
#include "multiplayer/PlayerBot.h"

#include "engine/core/TypeInfo.h"

const Engine::TypeInfo& PlayerBot::Type() {
    static const auto info = Engine::TypeInfo::Define<PlayerBot, Engine::Behaviour>("PlayerBot")
                                 .Field("lookDelta", &PlayerBot::lookDelta)
                                 .Field("movement", &PlayerBot::movement)
                                 .Field("isTriggerPulled", &PlayerBot::isTriggerPulled);
    return info;
}
