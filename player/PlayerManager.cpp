// The player registry: the local records, their look-ups, and spawning and removing the local players.
#include "player/PlayerManager.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "framework/DebugUtils.h"
#include "game/GameController.h"
#include "game/GameSession.h"
#include "game/ScoreController.h"
#include "multiplayer/Multiplayer.h"
#include "player/Player.h"

const Engine::TypeInfo& PlayerManager::Type() {
    static const auto info = Engine::TypeInfo::Define<PlayerManager, Engine::Behaviour>("PlayerManager")
                                 .Field("_playerTemplate", &PlayerManager::_playerTemplate);
    return info;
}

void PlayerManager::Awake() {
    SingletonBehaviour::Awake();
    if (instance() != this) return;
    _playerInfos.clear();
}

void PlayerManager::Start() {
    if (instance() != this) return;
    CreateLocalPlayerInfos();
}

void PlayerManager::CreateLocalPlayerInfos() {
    if (GetLocalPlayerInfo(0)) return;
    const GameSession* session = GameSession::instance();
    const int count = std::clamp(session ? session->numLocalPlayers : 1, 1, MaxLocalPlayers);
    for (int i = 0; i < count; ++i) {
        auto record = std::make_shared<PlayerInfo>();
        record->isLocal = true;
        record->localPlayerIndex = i;
        record->multiplayerPlayer = Multiplayer::player();
        _playerInfos.push_back(record);
        if (ScoreController* scores = ScoreController::instance()) scores->PlayerJoined(record);
    }
    DebugUtils::Log("Created local player info for ", count, " players");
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

std::vector<Player*> PlayerManager::GetLocalPlayers() const {
    std::vector<Player*> players;
    for (const auto& info : _playerInfos)
        if (info && info->isLocal)
            if (Player* player = info->player.get()) players.push_back(player);
    return players;
}

std::vector<Engine::SceneObject*> PlayerManager::GetPlayerObjects() const {
    std::vector<Engine::SceneObject*> objects;
    for (const auto& info : _playerInfos)
        if (info)
            if (Engine::SceneObject* object = info->playerObject.get(); object && !object->isDestroyed())
                objects.push_back(object);
    return objects;
}

void PlayerManager::SpawnLocalPlayers() {
    CreateLocalPlayerInfos();
    int count = 0;
    for (const auto& info : _playerInfos) count += info && info->isLocal;
    DebugUtils::Log("Spawning ", count, " players");
    const auto records = _playerInfos;  // spawning may add to the list
    for (const auto& record : records)
        if (record && record->isLocal) SpawnPlayer(record);
}

void PlayerManager::SpawnPlayer(const std::shared_ptr<PlayerInfo>& record) {
    GameController* controller = GameController::instance();
    if (!controller) {
        DebugUtils::LogError("No match controller to give player ", record->localPlayerIndex + 1, " a spawn point");
        return;
    }
    const Engine::Ref<PlayerManager> self(this);
    controller->RequestSpawnPoint(record, [self, record](const Engine::Vector3& position,
                                                         const Engine::Quaternion& rotation) {
        PlayerManager* manager = self.get();
        const Engine::SceneObject* original = manager ? manager->_playerTemplate.get() : nullptr;
        if (!original) {
            DebugUtils::LogError("The player manager has no player template; nobody is spawned");
            return;
        }
        // Under the manager, which survives level loads, so the player crosses into the next level.
        Engine::SceneObject* copy = Engine::Instantiate(original, position, rotation, manager->transform());
        if (!copy) return;
        copy->SetActive(true);
        copy->SendMessage("OnObjectSpawned", record, Engine::SendMessageOptions::DontRequireReceiver);
        record->playerObject = copy;
    });
}

void PlayerManager::DestroyPlayerObjects() {
    for (const auto& info : _playerInfos) {
        if (!info) continue;
        if (info->isLocal)
            if (Engine::SceneObject* object = info->playerObject.get()) Engine::Object::Destroy(object);
        info->playerObject = nullptr;
        info->player = nullptr;
    }
}
