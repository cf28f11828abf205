// PlayerInfo: one participant's record: local or remote, its local index, its session player and its player.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Argument.h"
#include "engine/core/Ref.h"

struct BotInfo;
class MultiplayerPlayer;
class Player;

namespace Engine {
class SceneObject;
class TypeInfo;
}

struct PlayerInfo : Engine::SharedRecord {
    bool isLocal = false;
    int localPlayerIndex = 0;  // 0 to 3, for local players
    Engine::Ref<Player> player;  // null while the participant has no spawned player
    Engine::Ref<Engine::SceneObject> playerObject;  // the spawned object, null when none
    std::shared_ptr<MultiplayerPlayer> multiplayerPlayer;  // null offline
    std::shared_ptr<BotInfo> botInfo;  // the profile of a bot made on this device, else null

    // The participant's name when networked, else a bot's profile name, else "Player " and the local number.
    std::string name() const;

    static const Engine::TypeInfo& Type();
};
