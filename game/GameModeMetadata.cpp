// The game mode metadata's registration.
#include "game/GameModeMetadata.h"

#include "engine/core/TypeInfo.h"

// Describes the mode list asset and its entries to the engine's type system under fixed names.
// Each description is a function static, built on the first call and returned by reference after
// that; the entry registers its mode's enum along with its fields.
const Engine::TypeInfo& GameModeMetadata::GameModeDetails::Type() {
    static const auto info = Engine::TypeInfo::Define<GameModeDetails>("GameModeMetadata::GameModeDetails")
                                 .Enum<GameSession::MultiplayerMode>()
                                 .Field("name", &GameModeDetails::name)
                                 .Field("mode", &GameModeDetails::mode)
                                 .Field("nameTag", &GameModeDetails::nameTag)
                                 .Field("iconImage", &GameModeDetails::iconImage);
    return info;
}

const Engine::TypeInfo& GameModeMetadata::Type() {
    static const auto info = Engine::TypeInfo::Define<GameModeMetadata, Engine::DataAsset>("GameModeMetadata")
                                 .Field("gameModes", &GameModeMetadata::gameModes);
    return info;
}
