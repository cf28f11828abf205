// The player registry: the local records, their look-ups, and spawning and removing the local players.
#include "player/PlayerManager.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "framework/DebugUtils.h"
#include "game/GameController.h"
#include "game/GameSession.h"
#include "game/ScoreController.h"
#include "framework/GenericExtensions.h"
#include "multiplayer/BotData.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerPlayer.h"
#include "multiplayer/MultiplayerView.h"
#include "multiplayer/PlayerBot.h"
#include "player/Player.h"

const Engine::TypeInfo& PlayerManager::Type() {
    static const auto info = Engine::TypeInfo::Define<PlayerManager, Engine::Behaviour>("PlayerManager")
                                 .Field("_playerTemplate", &PlayerManager::_playerTemplate)
                                 .Remote("OnPlayerSpawned", &PlayerManager::OnPlayerSpawned, Engine::CallableBy::Host)
                                 .Remote("OnReceiveGameStateRequest", &PlayerManager::OnReceiveGameStateRequest,
                                         Engine::CallableBy::Anyone);
    return info;
}

void PlayerManager::Awake() {
    SingletonBehaviour::Awake();
    if (instance() != this) return;
    _playerInfos.clear();
    _localPlayerInfo.clear();
}

void PlayerManager::Start() {
    if (instance() != this) return;
    CreateLocalPlayerInfos();
}

void PlayerManager::CreateLocalPlayerInfos() {
    if (!_localPlayerInfo.empty()) return;
    const GameSession* session = GameSession::instance();
    const int humans = std::clamp(session ? session->numLocalPlayers : 1, 1, MaxLocalPlayers);
    const int bots = std::clamp(session ? session->numBots : 0, 0, MaxParticipants - humans);
    if (bots > 0 && _botInfo.empty()) {
        // The profiles are only needed, and the asset only read, when this device plays bots.
        if (const BotData* data = BotData::instance())
            for (const auto& profile : data->bots)
                if (profile) _botInfo.push_back(profile);
        GenericExtensions::Shuffle(_botInfo);
    }
    const int count = humans + bots;
    for (int i = 0; i < count; ++i) {
        auto record = std::make_shared<PlayerInfo>();
        record->isLocal = i < humans;
        record->localPlayerIndex = i;
        record->multiplayerPlayer = Multiplayer::player();
        if (!record->isLocal) {
            const auto profile = static_cast<std::size_t>(i - humans);
            if (profile < _botInfo.size()) record->botInfo = _botInfo[profile];
        }
        _localPlayerInfo.push_back(record);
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
    for (const auto& info : _localPlayerInfo)
        if (info)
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
    DebugUtils::Log("Spawning ", _localPlayerInfo.size(), " players");
    const auto records = _localPlayerInfo;  // spawning may change the lists
    for (const auto& record : records)
        if (record) SpawnPlayer(record);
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
        // A bot's copy thinks with its brain; a human's never does.
        PlayerBot* bot = copy->GetComponent<PlayerBot>();
        if (!bot && !record->isLocal) bot = copy->AddComponent<PlayerBot>();
        if (bot) bot->enabled(!record->isLocal);
        copy->SendMessage("OnObjectSpawned", record, Engine::SendMessageOptions::DontRequireReceiver);
        record->playerObject = copy;
    });
}

bool PlayerManager::IsLocalParticipant(const std::shared_ptr<PlayerInfo>& record) const {
    return std::find(_localPlayerInfo.begin(), _localPlayerInfo.end(), record) != _localPlayerInfo.end();
}

void PlayerManager::DestroyPlayerObjects() {
    for (const auto& info : _playerInfos) {
        if (!info) continue;
        if (IsLocalParticipant(info))
            if (Engine::SceneObject* object = info->playerObject.get()) Engine::Object::Destroy(object);
        info->playerObject = nullptr;
        info->player = nullptr;
    }
}

void PlayerManager::OnPlayerSpawned(std::shared_ptr<MultiplayerPlayer>, int) {}

void PlayerManager::OnReceiveGameStateRequest(std::shared_ptr<MultiplayerPlayer>) {
    const std::shared_ptr<MultiplayerPlayer>& caller = MultiplayerView::sender();
    const GameController* controller = GameController::instance();
    DebugUtils::Log("Received game state request from ", caller ? caller->name : std::string("nobody"),
                    " and replying with ",
                    controller ? std::string(GameController::StateName(controller->state())) : std::string("none"));
}
