// The session front: the active backend, the session queries and the routing of received packets.
#include "multiplayer/Multiplayer.h"

#include <iterator>
#include <string>

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "game/NameSanitizer.h"
#include "multiplayer/IMultiplayerBackend.h"
#include "multiplayer/MultiplayerBuffer.h"
#include "multiplayer/MultiplayerLog.h"
#include "multiplayer/MultiplayerObjectManager.h"
#include "multiplayer/MultiplayerPlayer.h"
#include "multiplayer/MultiplayerView.h"

// Routes session events from the active transport to the game's scene objects, and incoming
// packets to the view they name. SwitchBackend subscribes the static handlers to one backend at a
// time; each event then passes through its handler, which updates views, synced objects and the
// departure list around a broadcast message. Queries go through this accessor, so without a
// backend they give a neutral answer. The flag tested here separates a plain backend, whose object
// reference is null by nature, from an engine object that has been destroyed, whose raw pointer
// must no longer be used.
IMultiplayerBackend* Multiplayer::backend() {
    if (_backendIsObject && _backendObject.get() == nullptr) return nullptr;
    return _backend;
}

namespace {

using PlayerPtr = std::shared_ptr<MultiplayerPlayer>;

// Subscribes (or unsubscribes) the front's seven handlers, in the interface's order.
void Subscribe(IMultiplayerBackend& backend, bool add) {
    using Packet = Engine::Event<const std::vector<std::uint8_t>&, const PlayerPtr&>::Listener;
    using Connected = Engine::Event<>::Listener;
    using Disconnected = Engine::Event<Multiplayer::Error>::Listener;
    using PlayerEvent = Engine::Event<const PlayerPtr&>::Listener;
    using Migration = Engine::Event<const PlayerPtr&, const PlayerPtr&>::Listener;
    // One list of events serves both directions, so a handler added to it is also removed when the
    // backend changes.
    auto apply = [add](auto& event, auto listener) {
        if (add)
            event += listener;
        else
            event -= listener;
    };
    apply(backend.PacketReceivedEvent, Packet(&Multiplayer::OnPacketReceived));
    apply(backend.OnConnectedEvent, Connected(&Multiplayer::OnConnected));
    apply(backend.OnDisconnectedEvent, Disconnected(&Multiplayer::OnDisconnected));
    apply(backend.OnPlayerWaitingToJoinEvent, PlayerEvent(&Multiplayer::OnPlayerWaitingToJoin));
    apply(backend.OnPlayerJoinedEvent, PlayerEvent(&Multiplayer::OnPlayerJoined));
    apply(backend.OnPlayerLeftEvent, PlayerEvent(&Multiplayer::OnPlayerLeft));
    apply(backend.OnHostMigrationEvent, Migration(&Multiplayer::OnHostMigration));
}

// The table is indexed by the enum's number, so its order must follow the enum. The eight names
// cover 0 to 7; a value of 8 or more gives "Unknown", and so does a negative one, which becomes
// huge as a size_t.
const char* ErrorName(Multiplayer::Error error) {
    static constexpr const char* Names[] = {"NoError",           "FailedToConnect",  "ConnectionLost",
                                            "NetworkUnavailable", "FailedToAuthenticate", "RoomAlreadyExists",
                                            "TooManyConnected",  "RoomDoesntExist"};
    const auto i = static_cast<std::size_t>(error);
    return i < std::size(Names) ? Names[i] : "Unknown";
}

// Player names are sanitized before they reach the log, and a missing player still gives printable
// text.
std::string NameOf(const PlayerPtr& player) { return player ? NameSanitizer::Sanitize(player->name) : "(none)"; }

}  // namespace

void Multiplayer::SwitchBackend(IMultiplayerBackend* newBackend) {
    // The old backend is fetched through backend(), so one that was a destroyed engine object is
    // skipped rather than touched. Passing the backend that is already active removes the handlers
    // and adds them again, so they do not pile up.
    if (IMultiplayerBackend* old = backend()) Subscribe(*old, false);
    _backend = newBackend;
    // The cast gives null both for a plain backend and for no backend; the flag then stays false
    // and backend() returns the raw pointer as it is.
    auto* object = dynamic_cast<Engine::Object*>(newBackend);
    _backendIsObject = object != nullptr;
    _backendObject = object;
    if (newBackend) Subscribe(*newBackend, true);
}

bool Multiplayer::IsViewIDAvailable(int viewID) { return MultiplayerView::Registered(viewID) == nullptr; }

// An id counts as taken only once a view is registered under it; drawing it here reserves nothing.
// The draws are random and may repeat, so running out of them does not prove that every id is in
// use.
int Multiplayer::AllocateViewID() {
    for (int draw = 0; draw < ViewIDDraws; ++draw) {
        const int id = Engine::Random::Range(0, ViewIDDraws);
        if (IsViewIDAvailable(id)) return id;
    }
    MultiplayerLog::LogError("Could not make a unique view id!");
    return MultiplayerView::unallocatedID;
}

// Receivers are optional, so a scene object without a handler for the message is no error.
void Multiplayer::SendMessageToAll(const Engine::MessageName& methodName, const Engine::Argument& argument) {
    Engine::SceneObject::SendMessageToAll(methodName, argument, Engine::SendMessageOptions::DontRequireReceiver);
}

void Multiplayer::SendMessageToAll(std::string_view methodName, const Engine::Argument& argument) {
    Engine::SceneObject::SendMessageToAll(methodName, argument, Engine::SendMessageOptions::DontRequireReceiver);
}

Engine::SceneObject* Multiplayer::NetworkInstantiate(const Engine::SceneObject* templateObject,
                                                     const Engine::Vector3& position,
                                                     const Engine::Quaternion& rotation) {
    // Without an object manager nothing is created and the caller gets null, so the result needs a
    // check.
    MultiplayerObjectManager* manager = MultiplayerObjectManager::instance();
    return manager ? manager->MultiplayerInstantiate(templateObject, position, rotation) : nullptr;
}

void Multiplayer::NetworkDestroy(Engine::SceneObject* object) {
    if (MultiplayerObjectManager* manager = MultiplayerObjectManager::instance())
        manager->MultiplayerDestroy(object, true);
}

void Multiplayer::OnConnected() {
    // A new session starts with an empty departure list, so reports from the last one cannot
    // suppress a message in this one.
    _leftReported.clear();
    if (!MultiplayerObjectManager::instance()) MultiplayerLog::LogError("Error creating object manager");
    const PlayerPtr host = hostPlayer();
    // Views that exist before the connection get the host as their owner here, before the scene
    // objects hear that the session is up.
    for (MultiplayerView* view : Engine::FindObjectsOfType<MultiplayerView>()) view->owner(host);
    MultiplayerLog::Log("Multiplayer is now connected");
    SendMessageToAll(Engine::Msg<"OnMultiplayerConnected">);
}

void Multiplayer::OnDisconnected(Error error) {
    MultiplayerLog::Log("Multiplayer disconnected with error code: ", ErrorName(error));
    // The message goes out before the synced objects are destroyed. Swapping the two steps would
    // send it after that clean-up had begun.
    SendMessageToAll(Engine::Msg<"OnMultiplayerDisconnected">, error);
    if (MultiplayerObjectManager::hasInstance()) MultiplayerObjectManager::instance()->DestroyAllSyncedObjects();
}

void Multiplayer::OnPlayerWaitingToJoin(const PlayerPtr& player) {
    if (!player) return;
    MultiplayerLog::Log("Player ", player->playerIndex, " is waiting to join");
    SendMessageToAll(Engine::Msg<"OnMultiplayerPlayerWaitingToJoin">, player);
}

void Multiplayer::OnPlayerJoined(const PlayerPtr& player) {
    if (!player) return;
    MultiplayerLog::Log("Player ", player->playerIndex, " joined");
    // Only the host sends the list of synced objects, and not to itself. It is sent before the
    // join message, so whatever the host's scripts do in answer to that message comes after the
    // list.
    if (isHost() && player != Multiplayer::player() && MultiplayerObjectManager::hasInstance())
        MultiplayerObjectManager::instance()->SendSyncListToPlayer(player);
    SendMessageToAll(Engine::Msg<"OnMultiplayerPlayerJoined">, player);
}

void Multiplayer::OnPlayerLeft(const PlayerPtr& player) {
    if (!player) return;
    MultiplayerLog::Log("Player ", player->playerIndex, " left");
    // The clean-up comes before the duplicate check, so a second report of the same departure
    // still clears objects and only the message is held back.
    if (MultiplayerObjectManager::hasInstance())
        MultiplayerObjectManager::instance()->DestroyObjectsOwnedBy(player, false);
    // Entries are compared by player record, not by index, so a later participant with the same
    // index is still reported. An expired entry locks to null and cannot match, as the player is
    // known to be non-null here.
    for (const auto& left : _leftReported)
        if (left.lock() == player) return;
    // Recorded before the message is sent, so a receiver that triggers another report of this
    // player finds the entry and causes no second message.
    _leftReported.push_back(player);
    SendMessageToAll(Engine::Msg<"OnMultiplayerPlayerLeft">, player);
}

void Multiplayer::OnHostMigration(const PlayerPtr& oldHost, const PlayerPtr& newHost) {
    MultiplayerLog::Log("Host changed from ", NameOf(oldHost), " to ", NameOf(newHost));
    // A peer that had seen no admission knows no old host: there is nobody's views to hand over or departure to
    // report.
    if (oldHost && MultiplayerObjectManager::hasInstance())
        MultiplayerObjectManager::instance()->DestroyObjectsOwnedBy(oldHost, false);
    // The hand-over follows the destruction above, which needs the old host still named as owner.
    // Views that remain with the old host pass to the new one before any script hears of the
    // migration.
    if (oldHost)
        for (MultiplayerView* view : Engine::FindObjectsOfType<MultiplayerView>())
            if (view->owner() == oldHost) view->owner(newHost);
    SendMessageToAll(Engine::Msg<"OnMultiplayerHostMigrated">, newHost);
    // The migration also counts as the old host's departure, unless the role stayed with the same
    // player. If A hands over to B, A is recorded and reported here; when the backend then raises
    // A's departure, OnPlayerLeft finds the entry and sends nothing more.
    if (!oldHost || oldHost == newHost) return;
    for (const auto& left : _leftReported)
        if (left.lock() == oldHost) return;
    _leftReported.push_back(oldHost);
    SendMessageToAll(Engine::Msg<"OnMultiplayerPlayerLeft">, oldHost);
}

Multiplayer::ConnectionState Multiplayer::connectionState() {
    // The backend is fetched once and tested, so a destroyed one reads as Disconnected. The
    // queries below follow the same pattern.
    IMultiplayerBackend* active = backend();
    return active ? active->connectionState() : ConnectionState::Disconnected;
}

bool Multiplayer::isHost() {
    IMultiplayerBackend* active = backend();
    // False without a backend, so an offline game does not count as hosting.
    return active && active->isHost();
}

std::shared_ptr<MultiplayerPlayer> Multiplayer::hostPlayer() {
    IMultiplayerBackend* active = backend();
    return active ? active->hostPlayer() : nullptr;
}

std::shared_ptr<MultiplayerPlayer> Multiplayer::player() {
    // The local player comes from the front itself, not from the backend, so it exists offline
    // too.
    Multiplayer* front = instance();
    return front ? front->_player : nullptr;
}

std::vector<std::shared_ptr<MultiplayerPlayer>> Multiplayer::players() {
    IMultiplayerBackend* active = backend();
    return active ? active->IteratePlayers() : std::vector<std::shared_ptr<MultiplayerPlayer>>{};
}

std::shared_ptr<MultiplayerPlayer> Multiplayer::GetPlayerFromIndex(int index) {
    IMultiplayerBackend* active = backend();
    return active ? active->GetPlayerByIndex(index) : nullptr;
}

std::string Multiplayer::GenerateRoomName() {
    std::string name(4, 'A');
    // Each letter is drawn on its own, which gives 26^4 = 456,976 possible codes. Nothing here
    // checks whether a code is already in use.
    for (char& c : name) c = static_cast<char>('A' + Engine::Random::Range(0, 26));
    return name;
}

void Multiplayer::Disconnect() {
    if (IMultiplayerBackend* active = backend()) active->Disconnect();
}

void Multiplayer::RequestJoin() {
    IMultiplayerBackend* active = backend();
    if (!active) return;
    MultiplayerLog::LogDebug("-- MULTIPLAYER: Requesting join");
    active->RequestJoin();
}

void Multiplayer::OnStart() {
    if (IMultiplayerBackend* active = backend()) active->OnMapStart();
}

void Multiplayer::OnPacketReceived(const std::vector<std::uint8_t>& bytes,
                                   const std::shared_ptr<MultiplayerPlayer>& sender) {
    // Every caller rule hangs on the sender, so a packet without one cannot be judged.
    if (!sender) {
        MultiplayerLog::LogError("Packet of ", bytes.size(), " bytes from an unknown sender dropped");
        return;
    }
    // The view id is the first 32 bits. The same buffer goes on to the view, so its read position
    // already stands behind the id. A packet of 3 bytes fails here; one of 4 bytes passes and
    // leaves the view nothing more to read.
    MultiplayerBuffer buffer(bytes);
    std::int32_t viewID = 0;
    buffer.Serialize(viewID);
    if (buffer.readFailed()) {
        MultiplayerLog::LogError("Packet of ", bytes.size(), " bytes from player ", sender->playerIndex,
                                 " is too short for a view id");
        return;
    }
    if (MultiplayerView* view = MultiplayerView::Registered(viewID)) {
        view->OnPacketReceived(buffer, sender);
        return;
    }
    // Outside a live connection an unknown id is dropped without a log line.
    if (!isConnected()) return;
    // A peer can stream packets for ids nobody has: one line a second of real time at the most.
    const float now = Engine::Time::realtimeSinceStartup();
    // A negative time means nothing has been logged yet, so the first unknown id gets through.
    // After a line at 10.0 seconds, a packet at 10.6 is silent and one at 11.0 is logged.
    if (_lastUnknownViewLog >= 0 && now - _lastUnknownViewLog < 1) return;
    _lastUnknownViewLog = now;
    bool isRemoteCall = false;
    // Read only for the log text. If the packet ends right after the id, this read fails, the flag
    // is false and the line says "Sync".
    buffer.Serialize(isRemoteCall);
    // One line where there were two, so a stream of stale packets costs one line each.
    MultiplayerLog::EngineError("Multiplayer view not found. ID = " + std::to_string(viewID) + " = " +
                                std::to_string(static_cast<std::uint32_t>(viewID)) + "; Packet type: " +
                                (isRemoteCall ? "RPC" : "Sync") + " Payload size: " + std::to_string(bytes.size()));
}

void Multiplayer::Awake() {
    // The base class runs first because the next line depends on which object it made the
    // singleton. A duplicate front returns before it creates a player record.
    SingletonBehaviour::Awake();
    if (instance() != this) return;
    _isInstance = true;
    _player = std::make_shared<MultiplayerPlayer>();
    _player->playerIndex = 0;
}

void Multiplayer::OnDestroy() {
    // The flag was set in Awake, so a duplicate front goes without logging the loss of the
    // instance.
    if (_isInstance) MultiplayerLog::LogDebug("Multiplayer instance is being destroyed!");
    SingletonBehaviour::OnDestroy();
}

void Multiplayer::ResetStatics() {
    // The backend is only forgotten here, with no call made on it; SwitchBackend(nullptr) is the
    // way to take the handlers off a live one.
    _backend = nullptr;
    _backendObject = nullptr;
    _backendIsObject = false;
    allowHostMigration = false;
    _leftReported.clear();
    // Back to the "nothing logged" value, so the next unknown view id is logged at once.
    _lastUnknownViewLog = -1;
}

const Engine::TypeInfo& Multiplayer::Type() {
    // Built on the first call and shared afterwards. The enum values are listed by hand, so a new
    // enumerator must be added here as well to be known by name.
    static const auto info = Engine::TypeInfo::Define<Multiplayer, Engine::Behaviour>("Multiplayer")
        .Enum(Engine::EnumInfo::Define<Multiplayer::ConnectionState>("Multiplayer::ConnectionState")
                  .Value("Disconnected", Multiplayer::ConnectionState::Disconnected)
                  .Value("Disconnecting", Multiplayer::ConnectionState::Disconnecting)
                  .Value("Connecting", Multiplayer::ConnectionState::Connecting)
                  .Value("Connected", Multiplayer::ConnectionState::Connected)
                  .Value("MigratingHost", Multiplayer::ConnectionState::MigratingHost))
        .Enum(Engine::EnumInfo::Define<Multiplayer::Error>("Multiplayer::Error")
                  .Value("NoError", Multiplayer::Error::NoError)
                  .Value("FailedToConnect", Multiplayer::Error::FailedToConnect)
                  .Value("ConnectionLost", Multiplayer::Error::ConnectionLost)
                  .Value("NetworkUnavailable", Multiplayer::Error::NetworkUnavailable)
                  .Value("FailedToAuthenticate", Multiplayer::Error::FailedToAuthenticate)
                  .Value("RoomAlreadyExists", Multiplayer::Error::RoomAlreadyExists)
                  .Value("TooManyConnected", Multiplayer::Error::TooManyConnected)
                  .Value("RoomDoesntExist", Multiplayer::Error::RoomDoesntExist));
    return info;
}
