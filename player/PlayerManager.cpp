// The player registry's registration and its look-ups of local players.
#include "player/PlayerManager.h"

#include "engine/core/TypeInfo.h"
#include "player/Player.h"

const Engine::TypeInfo& PlayerManager::Type() {
    static const auto info = Engine::TypeInfo::Define<PlayerManager, Engine::Behaviour>("PlayerManager");
    return info;
}

std::shared_ptr<PlayerInfo> PlayerManager::GetLocalPlayerInfo(int index) const {
    if (index < 0) return nullptr;
    int seen = 0;
    for (const auto& info : _playerInfos) {
        if (!info || !info->isLocal) continue;
        if (seen++ == index) return info;
    }
    return nullptr;
}

Player* PlayerManager::GetLocalPlayer(int index) const {
    const std::shared_ptr<PlayerInfo> info = GetLocalPlayerInfo(index);
    return info ? info->player.get() : nullptr;
}
