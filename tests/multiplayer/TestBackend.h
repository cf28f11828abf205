// A backend double for the multiplayer tests: records what is sent with its mask and delivers bytes as if a chosen
// participant had sent them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "multiplayer/IMultiplayerBackend.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerPlayer.h"

namespace Testing {

// Stands in for the network behind the multiplayer front. Outgoing packets pile up in a list for
// the test to inspect, and incoming ones are raised by hand through Deliver. The roster combines
// the front's local player with the remotes a test has added, and index look-ups search that same
// roster. Connection state and host are plain fields the test sets directly; joining, creating
// rooms and reconnecting change nothing.
class TestBackend : public IMultiplayerBackend {
public:
    struct Sent {
        std::uint32_t mask = 0;
        std::vector<std::uint8_t> bytes;
        bool reliable = false;
    };

    std::vector<Sent> sent;
    Multiplayer::ConnectionState state = Multiplayer::ConnectionState::Connected;
    // Remote participants, in roster order; the local one is the front's record.
    std::vector<std::shared_ptr<MultiplayerPlayer>> remotes;
    // Null until a test picks one. It is chosen separately from the roster, so adding a remote
    // does not make it host.
    std::shared_ptr<MultiplayerPlayer> host;

    // Puts the player in the roster without raising any event. Indices are not checked for
    // duplicates, and a look-up returns the first match.
    std::shared_ptr<MultiplayerPlayer> AddRemote(
        int index, MultiplayerPlayer::ConnectionState playerState = MultiplayerPlayer::ConnectionState::Connected) {
        auto p = std::make_shared<MultiplayerPlayer>();
        p->playerIndex = index;
        p->name = "Remote" + std::to_string(index);
        p->state = playerState;
        remotes.push_back(p);
        return p;
    }

    // Raises the packet event as the service would on receipt.
    void Deliver(const std::vector<std::uint8_t>& bytes, const std::shared_ptr<MultiplayerPlayer>& from) {
        // Handlers run before this returns, so a test can check the effect at once without a step.
        PacketReceivedEvent.Invoke(bytes, from);
    }

    void RequestJoin() override {}
    void CreateNamedRoom(const std::string&) override {}
    void JoinNamedRoom(const std::string&) override {}
    void Reconnect() override {}
    void Send(std::uint32_t targetPlayersMask, std::span<const std::uint8_t> bytes, bool reliable) override {
        // The span does not own its bytes, so they are copied to outlast the caller's buffer.
        // Packets are recorded in every connection state.
        sent.push_back({targetPlayersMask, std::vector<std::uint8_t>(bytes.begin(), bytes.end()), reliable});
    }
    void Disconnect() override { state = Multiplayer::ConnectionState::Disconnected; }
    Multiplayer::ConnectionState connectionState() const override { return state; }
    // The null check matters: with neither a host nor a local player, comparing two null pointers
    // would report being host.
    bool isHost() const override { return host && host == Multiplayer::player(); }
    std::shared_ptr<MultiplayerPlayer> hostPlayer() const override { return host; }
    std::shared_ptr<MultiplayerPlayer> GetPlayerByIndex(int index) const override {
        for (const auto& p : IteratePlayers())
            if (p->playerIndex == index) return p;
        return nullptr;
    }
    std::vector<std::shared_ptr<MultiplayerPlayer>> IteratePlayers() const override {
        std::vector<std::shared_ptr<MultiplayerPlayer>> all;
        // The local player comes first and is left out while the front has none, so callers get no
        // null entry for it.
        if (auto local = Multiplayer::player()) all.push_back(local);
        all.insert(all.end(), remotes.begin(), remotes.end());
        return all;
    }
    void OnMapStart() override {}
};

}  // namespace Testing
