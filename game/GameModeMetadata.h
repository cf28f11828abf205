// GameModeMetadata: the data asset listing the multiplayer modes that the vote offers.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "framework/DataAssetSingleton.h"
#include "game/GameSession.h"

namespace Engine {
class TypeInfo;
}

class GameModeMetadata : public DataAssetSingleton<GameModeMetadata> {
public:
    struct GameModeDetails {
        std::string name;
        GameSession::MultiplayerMode mode = GameSession::MultiplayerMode::Deathmatch;
        std::string nameTag;                    // localisation key of the mode's name
        Engine::Ref<Engine::Object> iconImage;  // the mode's icon

        static const Engine::TypeInfo& Type();
    };

    std::vector<GameModeDetails> gameModes;

    static const Engine::TypeInfo& Type();
};
