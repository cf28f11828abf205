// PlayerManager: the level's registry of participant records; so far the look-ups of local players.
#pragma once

#include <memory>
#include <vector>

#include "framework/SingletonBehaviour.h"
#include "player/PlayerInfo.h"

class Player;

namespace Engine {
class TypeInfo;
}

class PlayerManager : public SingletonBehaviour<PlayerManager> {
public:
    // The registry's own list, in the order the records were added; callers may add to it.
    std::vector<std::shared_ptr<PlayerInfo>>& GetAllPlayerInfos() { return _playerInfos; }

    // The record of local player `index` (0 to 3), counted over the local records in order; null when there is none.
    std::shared_ptr<PlayerInfo> GetLocalPlayerInfo(int index) const;
    // That record's player; null when there is no such record or it has no player.
    Player* GetLocalPlayer(int index) const;

    static const Engine::TypeInfo& Type();

private:
    std::vector<std::shared_ptr<PlayerInfo>> _playerInfos;
};
