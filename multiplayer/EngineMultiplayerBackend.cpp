// The room backend's room handling: connecting, creating and joining rooms, matchmaking, reconnection, the connect
// timer, disconnection and the debug overlay's state.
#include "multiplayer/EngineMultiplayerBackend.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Application.h"
#include "engine/core/EnumInfo.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GUI.h"
#include "engine/network/RoomService.h"
#include "framework/SaveGameManager.h"
#include "game/GameSession.h"
#include "game/NameSanitizer.h"
#include "multiplayer/EngineMatchmaker.h"
#include "multiplayer/MultiplayerLog.h"
#include "multiplayer/MultiplayerPlayer.h"
#include "services/Orvane.h"

namespace {

// The connect timer and the overlay's sampling both read this clock, so their stored times can be
// compared with it directly.
float Now() { return Engine::Time::realtimeSinceStartup(); }

// Works on its own copy, one byte at a time. The cast to unsigned char is needed because
// std::toupper is undefined for negative values other than EOF, which a signed char holds for
// bytes above 127.
std::string UpperCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

const char* StateName(Multiplayer::ConnectionState state) {
    switch (state) {
        case Multiplayer::ConnectionState::Disconnected:
            return "Disconnected";
        case Multiplayer::ConnectionState::Disconnecting:
            return "Disconnecting";
        case Multiplayer::ConnectionState::Connecting:
            return "Connecting";
        case Multiplayer::ConnectionState::Connected:
            return "Connected";
        case Multiplayer::ConnectionState::MigratingHost:
            return "MigratingHost";
    }
    // Reached only by a value outside the five cases, so the overlay still gets a string to print.
    return "?";
}

}  // namespace

// Sets up what the other methods use without checking: the matchmaker, taken from the same scene
// object or added to it, and the room client. It also registers this object in three places
// (client callbacks, pause event, GUI drawer), and OnDestroy has to undo each of them.
void EngineMultiplayerBackend::Awake() {
    _matchmaker = sceneObject()->GetComponent<EngineMatchmaker>();
    if (!_matchmaker) _matchmaker = sceneObject()->AddComponent<EngineMatchmaker>();
    _client = &Engine::RoomService::client();
    _client->SetCallbacks(this);
    Engine::RoomService::applicationPause += Engine::Delegate<void(bool)>(this, &EngineMultiplayerBackend::OnApplicationPause);
    Engine::GUI::AddDrawer(this, [this] { OnGUI(); });
}

// Puts the session into its idle state directly, without DisconnectionCleanup, so no disconnection
// event is raised. The cleaned name goes both to the local player and to the service's nickname,
// which keeps the two the same.
void EngineMultiplayerBackend::Start() {
    _client->keepAliveInBackground(KeepAliveInBackground);
    _connectionState = Multiplayer::ConnectionState::Disconnected;
    _playerMetaData.clear();
    // The name the player chose, never the device's name, which often holds its owner's real name.
    std::string name(SaveGameManager::DefaultPlayerName);
    if (SaveGameManager* saves = SaveGameManager::instance()) name = saves->PlayerName();
    name = NameSanitizer::Sanitize(name);
    if (auto local = LocalPlayer()) local->name = name;
    _client->SetNickname(name);
}

// Mirrors Awake: every registration there holds this object's address, so one left behind could
// call into a destroyed object. A registration added to Awake needs its removal here.
void EngineMultiplayerBackend::OnDestroy() {
    Engine::RoomService::applicationPause -= Engine::Delegate<void(bool)>(this, &EngineMultiplayerBackend::OnApplicationPause);
    if (_client) _client->SetCallbacks(nullptr);
    Engine::GUI::RemoveDrawer(this);
}

void EngineMultiplayerBackend::Update() {
    _client->Service();
    if (isHost()) RemoveSilentMembers();
    // The connect timer: an attempt begun at 40 s fails on the first update after 40 +
    // ConnectTimeout. The master client is exempt. OnJoinedRoom restarts the timer, so entering
    // the room and what follows it each get the full time.
    if (_connectionState == Multiplayer::ConnectionState::Connecting && !_client->IsMasterClient() &&
        Now() > _initialConnectionAttemptTime + ConnectTimeout)
        DisconnectionCleanup(Multiplayer::Error::FailedToConnect);
}

bool EngineMultiplayerBackend::IsInRoom() const { return _client && _client->InRoom(); }

// Being the service's master client is not enough: the state must be Connected too. Between
// CreateRoom and OnCreatedRoom the state is Connecting, so this is still false and Update removes
// no members.
bool EngineMultiplayerBackend::isHost() const {
    return _connectionState == Multiplayer::ConnectionState::Connected && _client && _client->IsMasterClient();
}

// With automatch the given name is ignored and a generated one used, which is why callers pass an
// empty one. The same flag makes the room visible, so a room created by name stays hidden. It is
// also remembered for OnCreateRoomFailed, which picks its answer to a taken name by it.
void EngineMultiplayerBackend::CreateRoom(const std::string& name, bool automatch) {
    _creatingAutoplayRoom = automatch;
    const std::string roomName = automatch ? Multiplayer::GenerateRoomName() : name;
    // Set before the request is made: DisconnectionCleanup returns at once in the Disconnected
    // state, so a request refused from idle would otherwise raise no event.
    _connectionState = Multiplayer::ConnectionState::Connecting;
    _initialConnectionAttemptTime = Now();
    Engine::RoomOptions options;
    options.maxPlayers = playerLimit;
    options.isVisible = automatch;
    _currentRoomName = UpperCase(roomName);
    if (!_client->CreateRoom(_currentRoomName, options)) {
        _currentRoomName.clear();
        MultiplayerLog::LogError("Failed to create room");
        DisconnectionCleanup(Multiplayer::Error::FailedToConnect);
    }
}

// Starts the same state and timer as CreateRoom. The name is kept in _currentRoomName even if the
// request is refused, and Reconnect later joins by that name.
void EngineMultiplayerBackend::JoinRoom(const std::string& name) {
    _connectionState = Multiplayer::ConnectionState::Connecting;
    _initialConnectionAttemptTime = Now();
    // Rooms are created under upper-case codes, so a code typed in lower case still finds its room.
    _currentRoomName = UpperCase(name);
    if (!_client->JoinRoom(_currentRoomName)) {
        MultiplayerLog::LogError("Failed to join room");
        DisconnectionCleanup(Multiplayer::Error::FailedToConnect);
    }
}

// Does nothing when the client is already connected. Otherwise the work goes on in
// OnConnectedToMaster, which picks up a stored room name or a reconnection.
void EngineMultiplayerBackend::ConnectToMaster() {
    if (!_client->IsConnected()) _client->ConnectUsingSettings();
}

void EngineMultiplayerBackend::JoinRandomRoom() { _client->JoinRandomRoom(); }

void EngineMultiplayerBackend::CreateNamedRoom(const std::string& name) {
    if (_connectedToMaster) {
        CreateRoom(name, false);
        return;
    }
    // Stored before connecting, so that OnConnectedToMaster finds the name whenever it is called.
    _createRoomOnConnectToMaster = name;
    ConnectToMaster();
}

void EngineMultiplayerBackend::JoinNamedRoom(const std::string& name) {
    if (_connectedToMaster) {
        JoinRoom(name);
        return;
    }
    _joinRoomOnConnectToMaster = name;
    ConnectToMaster();
}

// The empty name is never used, as automatch makes CreateRoom generate one.
void EngineMultiplayerBackend::StartServer() { CreateRoom({}, true); }

void EngineMultiplayerBackend::FindMatch() {
    if (_connectionState != Multiplayer::ConnectionState::Disconnected) MultiplayerLog::LogError("Already in a match");
    _matchmaker->FindMatch();
}

void EngineMultiplayerBackend::CancelFindMatch() { _matchmaker->Cancel(); }

void EngineMultiplayerBackend::Connect(const std::string& roomName) { JoinRoom(roomName); }

// Depends on _currentRoomName, which DisconnectionCleanup leaves in place. With a live connection
// the room is asked for at once; without one, OnConnectedToMaster sees the flag and joins. The
// flag also changes OnJoinRoomFailed: a room that has gone is created again instead of being
// reported missing.
void EngineMultiplayerBackend::Reconnect() {
    _reconnecting = true;
    if (_client->IsConnected())
        _client->JoinRoom(_currentRoomName);
    else
        _client->ConnectUsingSettings();
}

void EngineMultiplayerBackend::CancelReconnect() {
    DisconnectionCleanup(Multiplayer::Error::NoError);
    // Cleared separately because the cleanup returns early when the state is already Disconnected.
    // Left set, the flag would make the next connection to the master rejoin the old room.
    _reconnecting = false;
}

void EngineMultiplayerBackend::Disconnect() {
    // The search is cancelled first because DisconnectionCleanup keeps quiet while one runs;
    // afterwards the disconnection is reported as usual. Both flags are tested since isSearching
    // turns true only after the connection is made, while searchRunning covers the time before it.
    if (_matchmaker->isSearching || _matchmaker->searchRunning()) _matchmaker->Cancel();
    _client->Disconnect();
    _connectedToMaster = false;
    // The state goes straight to Disconnected, so the service's own report of the disconnection finds nothing left
    // to clean up and the disconnection is reported once.
    if (_connectionState != Multiplayer::ConnectionState::Disconnected)
        DisconnectionCleanup(Multiplayer::Error::NoError);
}

// The common end of failed attempts, lost connections and wanted disconnections. Only the first
// call after a connection or attempt does anything, so one ending raises at most one event,
// carrying the error of whoever came first.
void EngineMultiplayerBackend::DisconnectionCleanup(Multiplayer::Error error) {
    if (_connectionState == Multiplayer::ConnectionState::Disconnected) return;
    MultiplayerLog::Log("MULTIPLAYER: Disconnected from game, cleaning up!");
    // Changed before the client is told to disconnect, so an OnDisconnected that follows meets the
    // early return above.
    _connectionState = Multiplayer::ConnectionState::Disconnected;
    if (_client->IsConnected()) {
        _client->Disconnect();
        _connectedToMaster = false;
    }
    if (auto local = LocalPlayer()) local->state = MultiplayerPlayer::ConnectionState::Disconnected;
    // What belongs to this one connection is dropped here. _currentRoomName is deliberately not
    // among it, since Reconnect needs it.
    _playerMetaData.clear();
    _localIndexAllocated = false;
    _prevHost = nullptr;
    StopAllCoroutines();
    // While an automatic search runs, failures end the attempt silently.
    if (!_matchmaker->isSearching && !_matchmaker->searchRunning()) OnDisconnectedEvent.Invoke(error);
}

void EngineMultiplayerBackend::OnApplicationPause(bool paused) {
    if (paused) return;
    const auto platform = Engine::Application::platform();
    const bool mobile =
        platform == Engine::RuntimePlatform::Android || platform == Engine::RuntimePlatform::IPhonePlayer;
    // Checked on resuming only. A match whose room is gone ends with ConnectionLost, and so does
    // an attempt still in the Connecting state that has not entered its room yet.
    if (mobile && _connectionState != Multiplayer::ConnectionState::Disconnected && !_client->InRoom())
        DisconnectionCleanup(Multiplayer::Error::ConnectionLost);
}

// At most one follow-up runs per connection: a stored creation goes first, then a reconnection,
// then a stored join. With none of them nothing more happens here; an automatic search waits for
// the connection in its own routine.
void EngineMultiplayerBackend::OnConnectedToMaster() {
    _connectedToMaster = true;
    if (_createRoomOnConnectToMaster) {
        const std::string name = *_createRoomOnConnectToMaster;
        // The stored name is copied and cleared before use, so a later connection does not create
        // the same room again.
        _createRoomOnConnectToMaster.reset();
        CreateRoom(name, false);
    } else if (_reconnecting) {
        // _reconnecting stays set here, because OnJoinRoomFailed still has to know; it is cleared
        // once a room is joined or created.
        JoinRoom(_currentRoomName);
    } else if (_joinRoomOnConnectToMaster) {
        const std::string name = *_joinRoomOnConnectToMaster;
        _joinRoomOnConnectToMaster.reset();
        JoinRoom(name);
    }
}

void EngineMultiplayerBackend::OnDisconnected(int cause) {
    _connectedToMaster = false;
    using namespace Engine::DisconnectCause;
    // These causes count as an orderly end. The cleanup still runs, because the service may close
    // the link while a match is on.
    if (cause == None || cause == DisconnectByServerLogic || cause == DisconnectByClientLogic) {
        DisconnectionCleanup(Multiplayer::Error::NoError);
        return;
    }
    // Every other cause, named or not (above 13 too), leaves no link to play on.
    DisconnectionCleanup(Multiplayer::Error::ConnectionLost);
}

// The creator needs no joining step: it takes player index 0 and goes straight to Connected.
// Without a local player the connected event is still raised, but nobody is announced as waiting
// to join.
void EngineMultiplayerBackend::OnCreatedRoom() {
    _reconnecting = false;
    auto local = LocalPlayer();
    if (local) {
        local->playerIndex = 0;
        local->state = MultiplayerPlayer::ConnectionState::WaitingToJoin;
    }
    _localIndexAllocated = true;
    // Set before the events are raised, so a handler that asks isHost() already gets the answer
    // for a running room.
    _connectionState = Multiplayer::ConnectionState::Connected;
    ReportRoomEvent(true);
    OnConnectedEvent.Invoke();
    if (local) OnPlayerWaitingToJoinEvent.Invoke(local);
}

// The kit's room events: a hidden room created or joined, or a room open to matchmaking entered either way.
void EngineMultiplayerBackend::ReportRoomEvent(bool created) const {
    const std::optional<Engine::RoomInfo> room = _client ? _client->currentRoom() : std::nullopt;
    // Without a client or a current room, listed is false and the event type depends on created
    // alone. A visible room gives "Automatch Joined" even to its creator.
    const bool listed = room && room->isVisible;
    const char* type = listed ? "Automatch Joined" : created ? "Room Created" : "Room Joined";
    Orvane::LogEvent(type, 0, 0, 0, "", "", "");
}

void EngineMultiplayerBackend::OnCreateRoomFailed(std::int16_t code, const std::string&) {
    // An automatic room tries again under a freshly generated name, and CreateRoom restarts the
    // connect timer with it. A room named by the caller cannot be renamed without breaking the
    // code others would join by, so there the collision is reported.
    if (code == Engine::RoomError::RoomNameTaken) {
        if (_creatingAutoplayRoom)
            CreateRoom({}, true);
        else
            DisconnectionCleanup(Multiplayer::Error::RoomAlreadyExists);
        return;
    }
    DisconnectionCleanup(Multiplayer::Error::FailedToConnect);
}

void EngineMultiplayerBackend::OnJoinedRoom() {
    // A normal join: an ordinary line of the engine's log in every build, not an error.
    Engine::Debug::Log("Joined Room");
    // The room is rejoined: a later connection must not rejoin it again, nor a missing room be hosted anew.
    _reconnecting = false;
    // The master client's set-up belongs to OnCreatedRoom. Going on would put a Connected host
    // back to Connecting.
    if (_client->IsMasterClient()) return;
    ReportRoomEvent(false);
    MultiplayerLog::LogDebug("OnConnectedToServer()");
    // Entering the room is not yet being in the match, so a joining client stays in Connecting
    // with a fresh timer. If nothing moves it to Connected within ConnectTimeout, Update ends the
    // attempt.
    _connectionState = Multiplayer::ConnectionState::Connecting;
    _initialConnectionAttemptTime = Now();
}

void EngineMultiplayerBackend::OnJoinRoomFailed(std::int16_t code, const std::string&) {
    if (code == Engine::RoomError::RoomFull) {
        DisconnectionCleanup(Multiplayer::Error::TooManyConnected);
    } else if (code == Engine::RoomError::RoomDoesNotExist) {
        // A room that vanished while its player was away is hosted again under the same code,
        // hidden, so that others returning by that code can find it. A first-time join gets
        // RoomDoesntExist instead.
        if (_reconnecting)
            CreateRoom(_currentRoomName, false);
        else
            DisconnectionCleanup(Multiplayer::Error::RoomDoesntExist);
    } else {
        DisconnectionCleanup(Multiplayer::Error::FailedToConnect);
    }
}

void EngineMultiplayerBackend::OnJoinRandomFailed(std::int16_t, const std::string&) {
    // Through the ordinary creation, so the state, the room's code and a code collision are all handled.
    CreateRoom({}, true);
}

void EngineMultiplayerBackend::OnErrorInfo(const std::string& text) { MultiplayerLog::EngineError("Error: " + text); }

// Each update replaces the kept list as a whole; nothing is merged with the earlier one.
void EngineMultiplayerBackend::OnRoomListUpdate(const std::vector<Engine::RoomInfo>& rooms) { _rooms = rooms; }

// The invitation's id names the room; it comes from outside, so it is cleaned and capped before the session keeps
// it, and one that cleans to nothing is dropped.
void EngineMultiplayerBackend::OnInvitation(const std::string& invitationId) {
    const std::string room = NameSanitizer::Sanitize(invitationId);
    GameSession* session = GameSession::instance();
    if (room.empty() || !session) {
        LogDropped(1, "an invitation without a room or a session to take it");
        return;
    }
    // Read before the call below, which may change the status. A new invitation then clears the
    // inviter left from the previous one, while an accepted invitation keeps its own.
    const bool waiting = session->inviteStatus() != GameSession::InviteStatus::InviteAccepted;
    session->OnMultiplayerInvited(room);
    if (waiting) session->awaitingInviter({});
}

// The inviter comes from the service, which gives each nickname to one connection at a time; it is cleaned for
// showing, kept with the invitation and logged.
void EngineMultiplayerBackend::OnInvitationFrom(const std::string& invitationId, const std::string& inviter) {
    GameSession* session = GameSession::instance();
    // Taken before OnInvitation for the same reason. It is also false without a session, and the
    // return below then comes before the session pointer is used.
    const bool waiting = session && session->inviteStatus() != GameSession::InviteStatus::InviteAccepted;
    OnInvitation(invitationId);
    // The session holds the cleaned id, so the comparison cleans this one as well. An inviter is
    // recorded only when the session now waits on this very room.
    if (!waiting || session->awaitingInviteId() != NameSanitizer::Sanitize(invitationId)) return;
    session->awaitingInviter(NameSanitizer::Sanitize(inviter));
    const std::string& by = session->awaitingInviter();
    MultiplayerLog::Log("Invited to room ", session->awaitingInviteId(), " by ", by.empty() ? "an unnamed player" : by);
}

// Besides building the text this takes the traffic sample, so a call can reset the byte counters.
// The list is empty while disconnected, and also outside development builds unless cheat mode is
// on.
std::vector<std::string> EngineMultiplayerBackend::DebugOverlayLines() {
    if (_connectionState == Multiplayer::ConnectionState::Disconnected) return {};
    if (!Engine::Application::isDevelopmentBuild() && !Orvane::CheatMode()) return {};
    // Once more than a second has passed, the counters move to the shown figures and start again
    // from 0. With 1500 bytes sent since the last sample, the line reads "Sent: 1500 bytes/second"
    // until the next one.
    if (Now() - _lastSampleTime > 1) {
        _shownBytesSent = _bytesSent;
        _shownBytesReceived = _bytesReceived;
        _bytesSent = 0;
        _bytesReceived = 0;
        _lastSampleTime = Now();
    }
    std::vector<std::string> lines;
    lines.push_back(_client->IsMasterClient() ? "Master" : "Client");
    lines.push_back(StateName(_connectionState));
    lines.push_back("Sent: " + std::to_string(_shownBytesSent) + " bytes/second");
    lines.push_back("Recv: " + std::to_string(_shownBytesReceived) + " bytes/second");
    lines.push_back("Region: " + _client->region());
    const auto host = FindHostPlayer();
    const auto local = LocalPlayer();
    // Indexed by the number of the player's state, so the names must keep the order of
    // MultiplayerPlayer::ConnectionState. The clamp below keeps an unexpected value inside the
    // table: 7 would show "Connected".
    static constexpr const char* PlayerStates[] = {"Disconnected", "Connecting", "WaitingToJoin", "Connected"};
    for (const auto& p : IteratePlayers()) {
        // A remote host with index 2, the cleaned name Bo and actor number 5 gives "2 : Bo =
        // Connected(5)[HOST]".
        std::string line = std::to_string(p->playerIndex) + " : " + NameSanitizer::Sanitize(p->name) + " = " +
                           PlayerStates[std::clamp(static_cast<int>(p->state), 0, 3)];
        // Appended in place: a literal + a temporary string draws a false -Wrestrict from GCC 12 at -O2 and above.
        for (const auto& entry : _playerMetaData)
            if (entry.multiplayerPlayer == p)
                line.append("(").append(std::to_string(entry.networkPlayer.actorNumber)).append(")");
        if (p == host) line += "[HOST]";
        if (p == local) line.append("(").append(std::to_string(_client->localMember().actorNumber)).append(")[ME]");
        lines.push_back(std::move(line));
    }
    return lines;
}

void EngineMultiplayerBackend::OnGUI() {
    const std::vector<std::string> lines = DebugOverlayLines();
    // Returning here skips BeginArea and EndArea together, which have to stay paired.
    if (lines.empty()) return;
    const auto width = static_cast<float>(Engine::Screen::width());
    // Placed against the right edge: on a screen 1280 wide the area starts at 1280 - OverlayWidth.
    Engine::GUI::BeginArea(Engine::Rect{width - OverlayWidth, 0, OverlayWidth, OverlayHeight});
    for (const std::string& line : lines) Engine::GUI::LayoutLabel(line);
    Engine::GUI::EndArea();
}

// playerLimit is the one registered field; CreateRoom passes it on as the room's maximum number of
// players.
const Engine::TypeInfo& EngineMultiplayerBackend::Type() {
    static const auto info =
        Engine::TypeInfo::Define<EngineMultiplayerBackend, Engine::Behaviour>("EngineMultiplayerBackend")
            .Field("playerLimit", &EngineMultiplayerBackend::playerLimit);
    return info;
}
