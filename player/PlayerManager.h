// PlayerManager: the level's registry of participant records and the spawning of the local players; it lives on
// the persistent level object, and the players it spawns live under it, so they cross level loads.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "framework/SingletonBehaviour.h"
#include "player/PlayerInfo.h"

struct BotInfo;
class MultiplayerPlayer;
class Player;

namespace Engine {
class SceneObject;
class TypeInfo;
}

class PlayerManager : public SingletonBehaviour<PlayerManager> {
public:
    static constexpr int MaxLocalPlayers = 4;
    static constexpr int MaxParticipants = 8;  // humans and bots of one device
    // The name the title's name field chose for the local player, for the network.
    static inline std::string chosenPlayerName;

    // The registry's own list of every participant (local, then remote as they come), in the order the records were
    // added; callers may add to it.
    std::vector<std::shared_ptr<PlayerInfo>>& GetAllPlayerInfos() { return _connectedPlayers; }
    const std::vector<std::shared_ptr<PlayerInfo>>& GetAllPlayerInfos() const { return _connectedPlayers; }

    // The record of this device's participant at `index` (humans first, then the bots); null outside the array.
    std::shared_ptr<PlayerInfo> GetLocalPlayerInfo(int index) const;
    // That record's player; null when there is no such record or it has no player.
    Player* GetLocalPlayer(int index) const;
    // The spawned players of this device's participants (humans, then bots), in local index order.
    std::vector<Player*> GetLocalPlayers() const;
    // Every participant's spawned object, in participant order.
    std::vector<Engine::SceneObject*> GetPlayerObjects() const;
    // The first record whose session participant has the same player index (the local participant finds the first
    // local record); null, with a warning, when none has.
    std::shared_ptr<PlayerInfo> GetPlayerInfo(const std::shared_ptr<MultiplayerPlayer>& player) const;
    // The record an object created over the network for `owner` belongs to: on the owner's device, while one of its
    // own records is being spawned, that record (local humans and bots share one participant); else GetPlayerInfo.
    std::shared_ptr<PlayerInfo> GetSpawnedPlayerInfo(const std::shared_ptr<MultiplayerPlayer>& owner) const;

    // The bot profiles, shuffled; the bots of this device take them in order.
    const std::vector<std::shared_ptr<BotInfo>>& botInfo() const { return _botInfo; }
    // This device's records: the local humans, then the bots, by local index.
    const std::vector<std::shared_ptr<PlayerInfo>>& localParticipants() const { return _localPlayerInfo; }

    // Makes this device's records (humans and bots) when there are none, then spawns each at the spawn point the
    // match controller gives; a bot's copy gets its brain switched on.
    void SpawnLocalPlayers();
    // Removes this device's players (over the network in a networked match) and clears every record's object.
    void DestroyPlayerObjects();

    // A remote participant gets a record and a score, and the local HUDs say so once this peer is admitted.
    void OnMultiplayerPlayerJoined(std::shared_ptr<MultiplayerPlayer> player);
    // A leaver's record leaves the registry, the scores and the mutant role; the local HUDs say so.
    void OnMultiplayerPlayerLeft(std::shared_ptr<MultiplayerPlayer> player);

    // Remote calls, kept in their wire places though nothing sends them. A spawn notice does nothing: it would let
    // a peer re-point a record at any view. A game-state request is only logged, under the caller's real name.
    void OnPlayerSpawned(std::shared_ptr<MultiplayerPlayer> player, int viewId);
    void OnReceiveGameStateRequest(std::shared_ptr<MultiplayerPlayer> sender);

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;

private:
    void CreateLocalPlayerInfos();
    void CreateRemotePlayerInfos();
    void AddRemotePlayerInfo(const std::shared_ptr<MultiplayerPlayer>& player);
    bool HasRecordOf(const std::shared_ptr<MultiplayerPlayer>& player) const;
    static void ShowOnLocalHUDs(const std::string& message);
    bool IsLocalParticipant(const std::shared_ptr<PlayerInfo>& record) const;
    void SpawnPlayer(const std::shared_ptr<PlayerInfo>& record);

    Engine::Ref<Engine::SceneObject> _playerTemplate;  // set in the scene
    std::vector<std::shared_ptr<PlayerInfo>> _connectedPlayers;
    std::vector<std::shared_ptr<PlayerInfo>> _localPlayerInfo;
    std::vector<std::shared_ptr<BotInfo>> _botInfo;
    // The record whose player is being created over the network right now, so its object is tied to it.
    std::shared_ptr<PlayerInfo> _spawning;
};
