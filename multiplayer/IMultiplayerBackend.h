// IMultiplayerBackend: the transport seam of the session layer; the front routes every connection query, packet send
// and session event through it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerPlayer.h"

// Every event is a list of handlers raised in subscription order; the front subscribes one handler to each.
// Player masks are 32 bits, bit n for player index n.
class IMultiplayerBackend {
public:
    virtual ~IMultiplayerBackend() = default;

    // Asks the host to admit the local player into the running match.
    virtual void RequestJoin() = 0;
    // Hosts a private room under the code.
    virtual void CreateNamedRoom(const std::string& name) = 0;
    virtual void JoinNamedRoom(const std::string& name) = 0;
    // Rejoins the room of the session that was lost.
    virtual void Reconnect() = 0;
    // Delivers the bytes to the remote participants whose bits are set; the local player's own bit selects nobody,
    // and a mask of 0 sends nothing.
    virtual void Send(std::uint32_t targetPlayersMask, std::span<const std::uint8_t> bytes, bool reliable) = 0;
    virtual void Disconnect() = 0;
    virtual Multiplayer::ConnectionState connectionState() const = 0;
    virtual bool isHost() const = 0;
    virtual std::shared_ptr<MultiplayerPlayer> hostPlayer() const = 0;
    virtual std::shared_ptr<MultiplayerPlayer> GetPlayerByIndex(int index) const = 0;
    // Every participant, the local player first; a snapshot, so callers may change the session while they walk it.
    virtual std::vector<std::shared_ptr<MultiplayerPlayer>> IteratePlayers() const = 0;

    Engine::Event<> OnConnectedEvent;
    Engine::Event<Multiplayer::Error> OnDisconnectedEvent;
    Engine::Event<const std::shared_ptr<MultiplayerPlayer>&> OnPlayerWaitingToJoinEvent;
    Engine::Event<const std::shared_ptr<MultiplayerPlayer>&> OnPlayerJoinedEvent;
    Engine::Event<const std::shared_ptr<MultiplayerPlayer>&> OnPlayerLeftEvent;
    // The old host, then the new host.
    Engine::Event<const std::shared_ptr<MultiplayerPlayer>&, const std::shared_ptr<MultiplayerPlayer>&>
        OnHostMigrationEvent;
    // The received bytes and the participant who sent them (none when the sender is not in the session).
    Engine::Event<const std::vector<std::uint8_t>&, const std::shared_ptr<MultiplayerPlayer>&> PacketReceivedEvent;

    // A map has started.
    virtual void OnMapStart() = 0;
};
