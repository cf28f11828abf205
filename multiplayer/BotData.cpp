// The bot data asset's registration and look-up.
#include "multiplayer/BotData.h"

#include "engine/core/Resources.h"
#include "engine/core/TypeInfo.h"

// The description is built on the first call and the same object is returned afterwards; bots is
// the one field registered by name.
const Engine::TypeInfo& BotData::Type() {
    static const auto info =
        Engine::TypeInfo::Define<BotData, Engine::DataAsset>("BotData").Field("bots", &BotData::bots);
    return info;
}

BotData* BotData::instance() {
    BotData* data = Engine::Resources::Load<BotData>(Path);
    if (data) Engine::Resources::Keep(data);
    return data;
}
