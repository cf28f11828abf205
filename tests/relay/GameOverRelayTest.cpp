// The game's room backend over the relay: it hosts a room by its code, and a peer of the relay joins, is given its
// index by the host and exchanges session packets with it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>

#include "RoomBackends.h"
#include "engine/core/SceneObject.h"
#include "engine/network/RoomService.h"
#include "engine/testing/EngineTest.h"
#include "multiplayer/EngineMultiplayerBackend.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerPlayer.h"
#include "multiplayer/MultiplayerTypes.h"

namespace {

using Engine::EventContent;
using Engine::EventReceivers;
using Msg = EngineMultiplayerBackend::MsgId;
using State = Multiplayer::ConnectionState;

// Both ends run on the test's own thread: Step drives the game and Service drives the peer, so
// neither moves on unless Until, or a direct Step, turns it.
class GameOverRelayTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::RoomService::Reset();
        std::string error;
        ASSERT_TRUE(relay.Start(error)) << error;
        // The port is read only once Start has succeeded. The peer is later built from these same
        // settings, which is what brings both ends to one relay.
        clientSettings.port = relay.port();
        Engine::RoomService::Install(std::make_shared<Engine::RelayRoomClient>(clientSettings));

        RegisterMultiplayerTypes();
        Engine::SceneObject::Create("Session")->AddComponent<Multiplayer>();
        backend = Engine::SceneObject::Create("Backend")->AddComponent<EngineMultiplayerBackend>();
        Multiplayer::SwitchBackend(backend);
        // Bytes and sender are pushed together, so the same position in both lists describes one
        // packet. A packet with no participant is noted as -1, which can't be mistaken for a
        // player index.
        backend->PacketReceivedEvent += [this](const std::vector<std::uint8_t>& bytes,
                                               const std::shared_ptr<MultiplayerPlayer>& from) {
            received.push_back(bytes);
            senders.push_back(from ? from->playerIndex : -1);
        };
        Step(1);
    }
    void TearDown() override {
        // The backend is detached before the base class's teardown, and the relay stops last,
        // after the room service has been reset.
        Multiplayer::SwitchBackend(nullptr);
        EngineTest::TearDown();
        Engine::RoomService::Reset();
        relay.Stop();
    }
    // Steps the game and services the peer until the condition holds, for at most a few seconds of real time.
    bool Until(const std::function<bool()>& done) {
        // The limit is in real time because the relay's answers don't follow the game's steps. The
        // short sleep on each pass gives the relay time to work.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            Step(1);
            if (peer) peer->Service();
            usleep(1000);
        }
        // Asked once more after the loop, so a condition met by the very last step still counts
        // although the deadline has passed.
        return done();
    }

    RelayTesting::ThreadedRelay relay;
    Engine::RelayClientSettings clientSettings;
    EngineMultiplayerBackend* backend = nullptr;
    std::vector<std::vector<std::uint8_t>> received;
    std::vector<int> senders;
    std::unique_ptr<Engine::RelayRoomClient> peer;
    RelayTesting::Recorder peerCalls;
};

TEST_F(GameOverRelayTest, TheGameHostsARoomByCodeAndAPeerJoinsGetsItsIndexAndExchangesPackets) {
    backend->CreateNamedRoom("abcd");
    ASSERT_TRUE(Until([&] { return backend->connectionState() == State::Connected; }));
    EXPECT_TRUE(backend->isHost());

    peer = std::make_unique<Engine::RelayRoomClient>(clientSettings);
    peer->SetCallbacks(&peerCalls);
    peer->SetNickname("peer");
    peer->ConnectUsingSettings();
    ASSERT_TRUE(Until([&] { return peer->IsConnected(); }));
    // The room was made as "abcd" and is joined as "ABCD", so the join succeeds only if the
    // letters' case makes no difference to the code.
    peer->JoinRoom("ABCD");
    auto allocated = [&] {
        for (const auto& e : peerCalls.events)
            if (e.code == static_cast<std::uint8_t>(Msg::PlayerAllocated)) return true;
        return false;
    };
    ASSERT_TRUE(Until(allocated)) << "the host gives the newcomer its index";
    int index = -1;
    for (const auto& e : peerCalls.events) {
        // The host, first into the room, is sender 1 to the relay. That numbering is separate from
        // player indices: the newcomer is given index 1 below.
        EXPECT_EQ(e.sender, 1) << "from the host";
        if (e.code == static_cast<std::uint8_t>(Msg::PlayerAllocated))
            index = std::get<std::vector<std::int32_t>>(e.content).at(0);
    }
    EXPECT_EQ(index, 1);

    // The newcomer asks to join; the host admits it, then each sends the other a session packet.
    peer->RaiseEvent(static_cast<std::uint8_t>(Msg::RequestJoin), EventContent{index},
                     EventReceivers::MasterClient(), true);
    // The look-up may give null until the host has admitted the newcomer, so the pointer is tested
    // before its state.
    ASSERT_TRUE(Until([&] {
        auto joined = backend->GetPlayerByIndex(index);
        return joined && joined->state == MultiplayerPlayer::ConnectionState::Connected;
    }));
    const std::vector<std::uint8_t> record{0xFF, 0xFF, 0x00, 0x00, 0x01, 0x02, 0x03};
    // The recipients are a bit mask by player index: index 1 gives 1u << 1, which is 2, so only
    // the newcomer is addressed.
    backend->Send(1u << index, record, false);
    peer->RaiseEvent(static_cast<std::uint8_t>(Msg::DataPacket), EventContent{record}, EventReceivers::Actors({1}),
                     false);
    // Waits for both directions. If the peer has its packet but the host has none yet, this yields
    // false and the stepping goes on.
    ASSERT_TRUE(Until([&] {
        for (const auto& e : peerCalls.events)
            if (e.code == static_cast<std::uint8_t>(Msg::DataPacket)) return !received.empty();
        return false;
    }));
    EXPECT_EQ(received[0], record);
    EXPECT_EQ(senders[0], index) << "the packet comes with the participant the relay says sent it";
    peer->Disconnect();
}

}  // namespace
