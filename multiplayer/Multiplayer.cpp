// The session front: the active backend, the session queries and the routing of received packets.
#include "multiplayer/Multiplayer.h"

#include <string>

#include "engine/core/Random.h"
#include "engine/core/TypeInfo.h"
#include "multiplayer/IMultiplayerBackend.h"
#include "multiplayer/MultiplayerBuffer.h"
#include "multiplayer/MultiplayerLog.h"
#include "multiplayer/MultiplayerPlayer.h"
#include "multiplayer/MultiplayerView.h"

IMultiplayerBackend* Multiplayer::backend() {
    if (_backendIsObject && _backendObject.get() == nullptr) return nullptr;
    return _backend;
}

void Multiplayer::SwitchBackend(IMultiplayerBackend* newBackend) {
    using PacketHandler =
        Engine::Event<const std::vector<std::uint8_t>&, const std::shared_ptr<MultiplayerPlayer>&>::Listener;
    if (IMultiplayerBackend* old = backend()) old->PacketReceivedEvent -= PacketHandler(&Multiplayer::OnPacketReceived);
    _backend = newBackend;
    auto* object = dynamic_cast<Engine::Object*>(newBackend);
    _backendIsObject = object != nullptr;
    _backendObject = object;
    if (newBackend) newBackend->PacketReceivedEvent += PacketHandler(&Multiplayer::OnPacketReceived);
}

Multiplayer::ConnectionState Multiplayer::connectionState() {
    IMultiplayerBackend* active = backend();
    return active ? active->connectionState() : ConnectionState::Disconnected;
}

bool Multiplayer::isHost() {
    IMultiplayerBackend* active = backend();
    return active && active->isHost();
}

std::shared_ptr<MultiplayerPlayer> Multiplayer::hostPlayer() {
    IMultiplayerBackend* active = backend();
    return active ? active->hostPlayer() : nullptr;
}

std::shared_ptr<MultiplayerPlayer> Multiplayer::player() {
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
    for (char& c : name) c = static_cast<char>('A' + Engine::Random::Range(0, 26));
    return name;
}

void Multiplayer::Disconnect() {
    if (IMultiplayerBackend* active = backend()) active->Disconnect();
}

void Multiplayer::RequestJoin() {
    IMultiplayerBackend* active = backend();
    if (!active) return;
    MultiplayerLog::Log("-- MULTIPLAYER: Requesting join");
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
    if (!isConnected()) return;
    bool isRemoteCall = false;
    buffer.Serialize(isRemoteCall);
    // One line where there were two, so a stream of stale packets costs one line each.
    MultiplayerLog::EngineError("Multiplayer view not found. ID = " + std::to_string(viewID) + " = " +
                                std::to_string(static_cast<std::uint32_t>(viewID)) + "; Packet type: " +
                                (isRemoteCall ? "RPC" : "Sync") + " Payload size: " + std::to_string(bytes.size()));
}

void Multiplayer::Awake() {
    SingletonBehaviour::Awake();
    if (instance() != this) return;
    _isInstance = true;
    _player = std::make_shared<MultiplayerPlayer>();
    _player->playerIndex = 0;
}

void Multiplayer::OnDestroy() {
    if (_isInstance) MultiplayerLog::Log("Multiplayer instance is being destroyed!");
    SingletonBehaviour::OnDestroy();
}

void Multiplayer::ResetStatics() {
    _backend = nullptr;
    _backendObject = nullptr;
    _backendIsObject = false;
    allowHostMigration = false;
}

const Engine::TypeInfo& Multiplayer::Type() {
    static const auto info = Engine::TypeInfo::Define<Multiplayer, Engine::Behaviour>("Multiplayer");
    return info;
}
