// PlayerManager: the level's registry of participant records and the spawning of the local players; it lives on
// the persistent level object, and the players it spawns live under it, so they cross level loads.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "framework/SingletonBehaviour.h"
#include "player/PlayerInfo.h"

class Player;

namespace Engine {
class SceneObject;
class TypeInfo;
}

class PlayerManager : public SingletonBehaviour<PlayerManager> {
public:
    static constexpr int MaxLocalPlayers = 4;

    // The registry's own list, in the order the records were added; callers may add to it.
    std::vector<std::shared_ptr<PlayerInfo>>& GetAllPlayerInfos() { return _playerInfos; }
    const std::vector<std::shared_ptr<PlayerInfo>>& GetAllPlayerInfos() const { return _playerInfos; }

    // The record of local player `index` (0 to 3), counted over the local records in order; null when there is none.
    std::shared_ptr<PlayerInfo> GetLocalPlayerInfo(int index) const;
    // That record's player; null when there is no such record or it has no player.
    Player* GetLocalPlayer(int index) const;
    // The local humans' players, in local index order.
    std::vector<Player*> GetLocalPlayers() const;
    // Every participant's spawned object, in participant order.
    std::vector<Engine::SceneObject*> GetPlayerObjects() const;

    // Makes the local records when there are none, then spawns each at the spawn point the match controller gives.
    void SpawnLocalPlayers();
    void DestroyPlayerObjects();

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;

private:
    void CreateLocalPlayerInfos();
    void SpawnPlayer(const std::shared_ptr<PlayerInfo>& record);

    Engine::Ref<Engine::SceneObject> _playerTemplate;  // set in the scene
    std::vector<std::shared_ptr<PlayerInfo>> _playerInfos;
};
