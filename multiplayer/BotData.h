// BotData: the data asset listing the bot profiles ("Players/BotData" under the resources).
#pragma once

#include <memory>
#include <vector>

#include "engine/core/DataAsset.h"
#include "multiplayer/BotInfo.h"

namespace Engine {
class TypeInfo;
}

class BotData : public Engine::DataAsset {
public:
    static constexpr const char* Path = "Players/BotData";

    std::vector<std::shared_ptr<BotInfo>> bots;

    // The asset, kept for the run; null (with one logged line) when it is missing.
    static BotData* instance();

    static const Engine::TypeInfo& Type();
};
