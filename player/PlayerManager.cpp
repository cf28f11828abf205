// The player registry: the local and remote records, their look-ups, joins and leaves, and spawning and removing
// the local players, as plain copies offline and over the network in a networked match.
#include "player/PlayerManager.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "framework/DebugUtils.h"
#include "game/GameController.h"
#include "game/GameSession.h"
#include "game/ScoreController.h"
#include "hud/HUD.h"
#include "framework/GenericExtensions.h"
#include "multiplayer/BotData.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerPlayer.h"
#include "multiplayer/MultiplayerView.h"
#include "multiplayer/PlayerBot.h"
#include "player/CameraController.h"
#include "player/Player.h"

// The description is built once, on the first call. The remote calls keep fixed wire places, so
// their order here matters; the spawn notice is accepted from the host only, the state request
// from anyone.
const Engine::TypeInfo& PlayerManager::Type() {
    static const auto info = Engine::TypeInfo::Define<PlayerManager, Engine::Behaviour>("PlayerManager")
                                 .Field("_playerTemplate", &PlayerManager::_playerTemplate)
                                 .Remote("OnPlayerSpawned", &PlayerManager::OnPlayerSpawned, Engine::CallableBy::Host)
                                 .Remote("OnReceiveGameStateRequest", &PlayerManager::OnReceiveGameStateRequest,
                                         Engine::CallableBy::Anyone)
                                 .Message("OnMultiplayerPlayerJoined", &PlayerManager::OnMultiplayerPlayerJoined)
                                 .Message("OnMultiplayerPlayerLeft", &PlayerManager::OnMultiplayerPlayerLeft);
    return info;
}

void PlayerManager::Awake() {
    // The base class must run first, because the next line depends on instance() being settled. A
    // second manager stops there and leaves its lists alone.
    SingletonBehaviour::Awake();
    if (instance() != this) return;
    _connectedPlayers.clear();
    _localPlayerInfo.clear();
}

namespace {

// A missing session counts as offline, so players are then made as plain copies.
bool IsNetworkedSession() {
    const GameSession* session = GameSession::instance();
    return session && session->connectivity != GameSession::Connectivity::Offline;
}

std::string NameOf(const std::shared_ptr<MultiplayerPlayer>& player) { return player ? player->name : std::string(); }

}  // namespace

void PlayerManager::Start() {
    if (instance() != this) return;
    // Has to be read before the next call, which fills the list. Remote records are gathered here
    // only when this start is also what makes the local ones.
    const bool first = _localPlayerInfo.empty();
    CreateLocalPlayerInfos();
    if (first) CreateRemotePlayerInfos();
}

// Can be called again at will: once the list has records it returns at once, so Start and
// SpawnLocalPlayers may come in either order.
void PlayerManager::CreateLocalPlayerInfos() {
    if (!_localPlayerInfo.empty()) return;
    const GameSession* session = GameSession::instance();
    // At least one human is always made, even if the session asks for none. Bots get only the
    // places left of MaxParticipants: with 3 humans, a request for 7 bots is cut to 5.
    const int humans = std::clamp(session ? session->numLocalPlayers : 1, 1, MaxLocalPlayers);
    const int bots = std::clamp(session ? session->numBots : 0, 0, MaxParticipants - humans);
    if (bots > 0 && _botInfo.empty()) {
        // The profiles are only needed, and the asset only read, when this device plays bots.
        if (const BotData* data = BotData::instance())
            for (const auto& profile : data->bots)
                if (profile) _botInfo.push_back(profile);
        // The shuffled list is kept, and a list with profiles is not read again, so the order
        // stays the same for as long as this manager lives.
        GenericExtensions::Shuffle(_botInfo);
    }
    const int count = humans + bots;
    for (int i = 0; i < count; ++i) {
        auto record = std::make_shared<PlayerInfo>();
        // False for bots as well as for remote participants, so this flag means a human on this
        // device. Whether a record belongs to the device at all is answered by IsLocalParticipant.
        record->isLocal = i < humans;
        record->localPlayerIndex = i;
        // All records of this device share one session participant. A look-up by participant
        // therefore finds only the first of them, which is why spawning needs _spawning.
        record->multiplayerPlayer = Multiplayer::player();
        if (!record->isLocal) {
            // Bots are numbered after the humans: with 2 humans, record 2 takes profile 0. Bots
            // beyond the number of profiles keep their botInfo unset.
            const auto profile = static_cast<std::size_t>(i - humans);
            if (profile < _botInfo.size()) record->botInfo = _botInfo[profile];
        }
        // Both lists hold the same record, so a change made through one is seen through the other.
        _localPlayerInfo.push_back(record);
        _connectedPlayers.push_back(record);
        if (ScoreController* scores = ScoreController::instance()) scores->PlayerJoined(record);
    }
    DebugUtils::LogDebug("Created local player info for ", count, " players");
}

// Picks up the members who were connected before this registry started; later ones arrive through
// OnMultiplayerPlayerJoined.
void PlayerManager::CreateRemotePlayerInfos() {
    if (!IsNetworkedSession()) return;
    const std::shared_ptr<MultiplayerPlayer> local = Multiplayer::player();
    for (const auto& member : Multiplayer::players())
        if (member && member != local && member->state == MultiplayerPlayer::ConnectionState::Connected)
            AddRemotePlayerInfo(member);
}

// Compares the participant objects themselves, whereas GetPlayerInfo compares their player
// indices.
bool PlayerManager::HasRecordOf(const std::shared_ptr<MultiplayerPlayer>& player) const {
    for (const auto& info : _connectedPlayers)
        if (info && info->multiplayerPlayer == player) return true;
    return false;
}

void PlayerManager::AddRemotePlayerInfo(const std::shared_ptr<MultiplayerPlayer>& player) {
    // A participant already listed (a join heard before the registry's first frame) keeps its one record.
    if (HasRecordOf(player)) return;
    auto record = std::make_shared<PlayerInfo>();
    record->isLocal = false;
    // Not a position in _localPlayerInfo: the first local record has 0 as well, so the index alone
    // does not tell the two apart.
    record->localPlayerIndex = 0;
    record->multiplayerPlayer = player;
    _connectedPlayers.push_back(record);
    if (ScoreController* scores = ScoreController::instance()) scores->PlayerJoined(record);
}

void PlayerManager::ShowOnLocalHUDs(const std::string& message) {
    // Only a peer already admitted to the match tells its players who comes and goes.
    const std::shared_ptr<MultiplayerPlayer> local = Multiplayer::player();
    if (!local || local->state != MultiplayerPlayer::ConnectionState::Connected) return;
    const CameraController* cameras = CameraController::instance();
    if (!cameras) return;
    for (const auto& hud : cameras->playerHUDs)
        if (HUD* shown = hud.get()) shown->ShowGenericMessage(message, {});
}

void PlayerManager::OnMultiplayerPlayerJoined(std::shared_ptr<MultiplayerPlayer> player) {
    // This device's own participant is ignored, since its records come from
    // CreateLocalPlayerInfos.
    if (instance() != this || !player || player == Multiplayer::player()) return;
    AddRemotePlayerInfo(player);
    ShowOnLocalHUDs(player->name + " joined the match");
}

void PlayerManager::OnMultiplayerPlayerLeft(std::shared_ptr<MultiplayerPlayer> player) {
    if (instance() != this || !player || player == Multiplayer::player()) return;
    const std::shared_ptr<PlayerInfo> record = GetPlayerInfo(player);
    // The look-up goes by player index, so it could yield a record of this device; those must
    // stay, as both lists share them.
    if (!record || IsLocalParticipant(record)) return;
    // The role is given up while the record is still registered, and only then do the registry and
    // the scores let go of it. The local pointer keeps the record alive to the end of the
    // function.
    if (GameController* controller = GameController::instance()) controller->ClearIfMutant(record);
    std::erase(_connectedPlayers, record);
    if (ScoreController* scores = ScoreController::instance()) scores->PlayerLeft(record);
    // Others may still hold this record, so its links are cleared and they find no player behind
    // it. The object itself is not destroyed here.
    record->playerObject = nullptr;
    record->player = nullptr;
    ShowOnLocalHUDs(player->name + " left the match");
}

// A null participant ends in the same warning and null result as an unknown one.
std::shared_ptr<PlayerInfo> PlayerManager::GetPlayerInfo(const std::shared_ptr<MultiplayerPlayer>& player) const {
    if (player)
        for (const auto& info : _connectedPlayers)
            if (info && info->multiplayerPlayer && info->multiplayerPlayer->playerIndex == player->playerIndex)
                return info;
    DebugUtils::LogWarning("Could not find player info for ", NameOf(player));
    return nullptr;
}

std::shared_ptr<PlayerInfo> PlayerManager::GetSpawnedPlayerInfo(const std::shared_ptr<MultiplayerPlayer>& owner) const {
    // Applies only to objects this device creates, and only during SpawnPlayer's network call.
    // Without it every local human and bot would be tied to the first local record.
    if (_spawning && owner && owner == Multiplayer::player()) return _spawning;
    return GetPlayerInfo(owner);
}

std::shared_ptr<PlayerInfo> PlayerManager::GetLocalPlayerInfo(int index) const {
    // Every participant of this device, bots included: the humans come first, so a human's index is the same.
    if (index < 0 || static_cast<std::size_t>(index) >= _localPlayerInfo.size()) return nullptr;
    return _localPlayerInfo[static_cast<std::size_t>(index)];
}

Player* PlayerManager::GetLocalPlayer(int index) const {
    const std::shared_ptr<PlayerInfo> info = GetLocalPlayerInfo(index);
    return info ? info->player.get() : nullptr;
}

// Participants without a player are left out, so a position in the result need not equal the local
// index; use GetLocalPlayer for that.
std::vector<Player*> PlayerManager::GetLocalPlayers() const {
    std::vector<Player*> players;
    for (const auto& info : _localPlayerInfo)
        if (info)
            if (Player* player = info->player.get()) players.push_back(player);
    return players;
}

std::vector<Engine::SceneObject*> PlayerManager::GetPlayerObjects() const {
    std::vector<Engine::SceneObject*> objects;
    // The reference may still lead to an object that is already marked as destroyed, so that is
    // checked as well.
    for (const auto& info : _connectedPlayers)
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

// Asks the match controller for a place and creates the player when the answer arrives. Without a
// controller nothing is spawned, and the record stays for a later attempt.
void PlayerManager::SpawnPlayer(const std::shared_ptr<PlayerInfo>& record) {
    GameController* controller = GameController::instance();
    if (!controller) {
        DebugUtils::LogError("No match controller to give player ", record->localPlayerIndex + 1, " a spawn point");
        return;
    }
    // The answer may come after this call has returned, so the callback holds a reference that can
    // be tested instead of a bare this. The record is captured by value, which keeps it alive
    // until then.
    const Engine::Ref<PlayerManager> self(this);
    controller->RequestSpawnPoint(record, [self, record](const Engine::Vector3& position,
                                                         const Engine::Quaternion& rotation) {
        PlayerManager* manager = self.get();
        // One null test below covers both cases: the manager is gone, or it has no template.
        const Engine::SceneObject* original = manager ? manager->_playerTemplate.get() : nullptr;
        if (!original) {
            DebugUtils::LogError("The player manager has no player template; nobody is spawned");
            return;
        }
        if (IsNetworkedSession()) {
            // Made on every peer by the object manager; its actor ties the copy to its record on each of them.
            manager->_spawning = record;
            Multiplayer::NetworkInstantiate(original, position, rotation);
            // Must be cleared straight after the call; otherwise the next object made over the
            // network for this device would be tied to the same record.
            manager->_spawning = nullptr;
            return;
        }
        // Under the manager, which survives level loads, so the player crosses into the next level.
        Engine::SceneObject* copy = Engine::Instantiate(original, position, rotation, manager->transform());
        if (!copy) return;
        copy->SetActive(true);
        // A bot's copy thinks with its brain; a human's never does.
        PlayerBot* bot = copy->GetComponent<PlayerBot>();
        if (!bot && !record->isLocal) bot = copy->AddComponent<PlayerBot>();
        // The template may already carry the component, so a human's is switched off explicitly
        // rather than assumed to be missing.
        if (bot) bot->enabled(!record->isLocal);
        // Hands the record to the copy's components once the brain is in its final state. Nobody
        // is obliged to listen, so a template without a receiver is no error.
        copy->SendMessage(Engine::Msg<"OnObjectSpawned">, record, Engine::SendMessageOptions::DontRequireReceiver);
        record->playerObject = copy;
    });
}

// Compares the record itself, because isLocal is false for this device's bots too.
bool PlayerManager::IsLocalParticipant(const std::shared_ptr<PlayerInfo>& record) const {
    return std::find(_localPlayerInfo.begin(), _localPlayerInfo.end(), record) != _localPlayerInfo.end();
}

// Each device removes only its own players, humans and bots; for remote ones just the links are
// dropped. The records stay in the registry, so SpawnLocalPlayers can spawn the same participants
// again.
void PlayerManager::DestroyPlayerObjects() {
    const bool networked = IsNetworkedSession();
    for (const auto& info : _connectedPlayers) {
        if (!info) continue;
        if (IsLocalParticipant(info))
            if (Engine::SceneObject* object = info->playerObject.get()) {
                // An object made over the network has to be removed over the network, so that the
                // other peers lose their copies too.
                if (networked) Multiplayer::NetworkDestroy(object);
                else Engine::Object::Destroy(object);
            }
        info->playerObject = nullptr;
        info->player = nullptr;
    }
}

void PlayerManager::OnPlayerSpawned(std::shared_ptr<MultiplayerPlayer>, int) {}

void PlayerManager::OnReceiveGameStateRequest(std::shared_ptr<MultiplayerPlayer>) {
    // The caller is taken from the view's current sender and not from the parameter, which is left
    // unnamed because its value is never used.
    const std::shared_ptr<MultiplayerPlayer>& caller = MultiplayerView::sender();
    const GameController* controller = GameController::instance();
    DebugUtils::LogDebug("Received game state request from ", caller ? caller->name : std::string("nobody"),
                    " and replying with ",
                    controller ? std::string(GameController::StateName(controller->state())) : std::string("none"));
}
