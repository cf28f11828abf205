// A scripted transport for the session tests: it lists the participants, records what is sent, and delivers packets
// as if they came from a peer.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "multiplayer/IMultiplayerBackend.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerPlayer.h"

// Nothing here reaches a network: a test sets the roster, host and connection state directly, and
// the query methods only read them back. Outgoing packets gather in sent until the test clears it,
// while Deliver raises the receive event itself. Joining, reconnecting and map start do nothing,
// so the state moves only when a test writes it or Disconnect is called.
class FakeMultiplayerBackend : public IMultiplayerBackend {
public:
    struct Sent {
        std::uint32_t mask = 0;
        std::vector<std::uint8_t> bytes;
    };

    // The local participant first, as the session lists them.
    std::vector<std::shared_ptr<MultiplayerPlayer>> members;
    std::shared_ptr<MultiplayerPlayer> host;
    Multiplayer::ConnectionState state = Multiplayer::ConnectionState::Connected;
    std::vector<Sent> sent;
    int disconnects = 0;

    static std::shared_ptr<MultiplayerPlayer> MakePlayer(int index, const std::string& name) {
        auto player = std::make_shared<MultiplayerPlayer>();
        player->playerIndex = index;
        player->name = name;
        player->state = MultiplayerPlayer::ConnectionState::Connected;
        return player;
    }

    // The sender need not be in members, so a test can let a removed peer go on sending.
    void Deliver(const std::vector<std::uint8_t>& bytes, const std::shared_ptr<MultiplayerPlayer>& from) {
        PacketReceivedEvent.Invoke(bytes, from);
    }

    void Remove(const std::shared_ptr<MultiplayerPlayer>& player) {
        std::erase(members, player);
    }

    void RequestJoin() override {}
    void CreateNamedRoom(const std::string&) override {}
    void JoinNamedRoom(const std::string&) override {}
    void Reconnect() override {}
    void Send(std::uint32_t targetPlayersMask, std::span<const std::uint8_t> bytes, bool) override {
        // The span only borrows the caller's memory, so the bytes are copied to stay readable
        // after the call.
        sent.push_back({targetPlayersMask, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
    }
    void Disconnect() override {
        ++disconnects;
        state = Multiplayer::ConnectionState::Disconnected;
    }
    Multiplayer::ConnectionState connectionState() const override { return state; }
    // Without the check for null, a missing host would equal a missing local player and count as
    // being host.
    bool isHost() const override { return host && host == Multiplayer::player(); }
    std::shared_ptr<MultiplayerPlayer> hostPlayer() const override { return host; }
    std::shared_ptr<MultiplayerPlayer> GetPlayerByIndex(int index) const override {
        for (const auto& member : members)
            if (member->playerIndex == index) return member;
        // An index whose player was taken out with Remove ends here.
        return nullptr;
    }
    std::vector<std::shared_ptr<MultiplayerPlayer>> IteratePlayers() const override { return members; }
    void OnMapStart() override {}
};
