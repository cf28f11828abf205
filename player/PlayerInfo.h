// PlayerInfo: one participant's record; so far what the player registry and the saved games read.
#pragma once

#include <memory>

#include "engine/core/Argument.h"
#include "engine/core/Ref.h"

class Player;

namespace Engine {
class TypeInfo;
}

struct PlayerInfo : Engine::SharedRecord {
    bool isLocal = false;
    int localPlayerIndex = 0;  // 0 to 3, for local players
    Engine::Ref<Player> player;  // null while the participant has no spawned player

    static const Engine::TypeInfo& Type();
};
