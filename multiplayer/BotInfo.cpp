// The bot profile's registration.
#include "multiplayer/BotInfo.h"

#include "engine/core/TypeInfo.h"

// Built once, on the first call; the three fields are registered under the same names as the
// members they point to.
const Engine::TypeInfo& BotInfo::Type() {
    static const auto info = Engine::TypeInfo::Define<BotInfo>("BotInfo")
                                 .Field("name", &BotInfo::name)
                                 .Field("skill", &BotInfo::skill)
                                 .Field("colours", &BotInfo::colours);
    return info;
}
