// The relay's own behaviour: hostile input refused and logged, injected loss, lost connections, one packet per pass for
// each member, the traffic counters, the relay program in a process of its own, and the runner's choice of room
// service.
#include <gtest/gtest.h>

#include <enet/enet.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "RoomBackends.h"
#include "app/DeathmatchJob.h"
#include "app/Runner.h"
#include "app/RunnerOptions.h"
#include "engine/network/RelayServer.h"
#include "engine/network/RoomService.h"
#include "engine/network/RelayWire.h"
#include "engine/testing/EngineTest.h"

extern char** environ;

namespace {

using Engine::EventContent;
using Engine::EventReceivers;
namespace Wire = Engine::RelayWire;
using RelayTesting::Recorder;
using RelayTesting::Strings;

// A connection to the relay that sends whatever bytes a test gives it, as a hostile client would.
class RawPeer {
public:
    // `from`: the loopback address it sends from, so a test can stand for a machine of its own.
    explicit RawPeer(std::uint16_t port, const char* from = nullptr) {
        enet_initialize();
        ENetAddress local{};
        if (from) enet_address_set_host_ip(&local, from);
        host = enet_host_create(from ? &local : nullptr, 1, 2, 0, 0);
        enet_host_compress_with_range_coder(host);  // the relay's datagrams come compressed
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = port;
        peer = enet_host_connect(host, &address, 2, 0);
    }
    ~RawPeer() {
        if (peer && connected) enet_peer_disconnect_now(peer, 0);
        enet_host_destroy(host);
    }
    void Send(const std::vector<std::uint8_t>& bytes, bool reliable = true) {
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        // A peer the relay has dropped refuses the packet, which then stays the sender's to free.
        if (enet_peer_send(peer, reliable ? 0 : 1, packet) < 0) enet_packet_destroy(packet);
        enet_host_flush(host);
    }
    void Service() {
        ENetEvent event;
        while (enet_host_service(host, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) connected = true;
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) disconnectCause = static_cast<int>(event.data);
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                ++packets;
                std::string error;
                if (auto m = Wire::DecodeRelayPacket({event.packet->data, event.packet->dataLength}, error))
                    received.insert(received.end(), m->begin(), m->end());
                enet_packet_destroy(event.packet);
            }
        }
    }
    template <typename T>
    const T* Last() const {
        for (auto it = received.rbegin(); it != received.rend(); ++it)
            if (const T* m = std::get_if<T>(&*it)) return m;
        return nullptr;
    }

    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    bool connected = false;
    int disconnectCause = -1;
    int packets = 0;
    std::vector<Wire::RelayMessage> received;
};

// A record's bytes as varied as a game's (floats and flags), so compression does not shrink them much.
std::vector<std::uint8_t> RecordBytes(std::size_t size, int seed) {
    std::mt19937 random(static_cast<unsigned>(seed) + 1);
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

class RelayServerTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Start({});
    }
    void Start(Engine::RelaySettings settings) {
        raw.reset();
        members.clear();
        relay = std::make_unique<RelayTesting::RelayBackend>(settings);
        ASSERT_TRUE(relay->started);
    }
    struct Member {
        std::shared_ptr<Engine::RoomClient> client;
        Recorder record;
    };
    Member& InRoom(const std::string& name, bool create) {
        auto m = std::make_unique<Member>();
        m->client = relay->AddClient();
        m->client->SetCallbacks(&m->record);
        m->client->SetNickname(name);
        m->client->ConnectUsingSettings();
        relay->Pump();
        create ? m->client->CreateRoom("ROOM", {}) : m->client->JoinRoom("ROOM");
        relay->Pump();
        EXPECT_TRUE(m->client->InRoom()) << name;
        members.push_back(std::move(m));
        return *members.back();
    }
    // Services the relay, the members and the raw peer until the traffic settles.
    void Pump() {
        for (int i = 0; i < 3; ++i) {
            if (raw) raw->Service();
            relay->Pump();
        }
        if (raw) raw->Service();
    }
    RawPeer& Raw() {
        raw = std::make_unique<RawPeer>(relay->relay.port());
        Pump();
        EXPECT_TRUE(raw->connected);
        return *raw;
    }
    void Greet(RawPeer& peer) {
        peer.Send(Wire::Encode(Wire::ClientMessage{Wire::Hello{Wire::ProtocolVersion, "raw"}}));
        Pump();
    }
    // A raw peer that joined "ROOM", its record of what it received cleared.
    RawPeer& RawInRoom() {
        RawPeer& peer = Raw();
        Greet(peer);
        peer.Send(Wire::Encode(Wire::ClientMessage{Wire::JoinRoom{"ROOM"}}));
        Pump();
        EXPECT_NE(peer.Last<Wire::JoinedRoom>(), nullptr);
        peer.received.clear();
        peer.packets = 0;
        return peer;
    }

    std::unique_ptr<RelayTesting::RelayBackend> relay;
    std::vector<std::unique_ptr<Member>> members;
    std::unique_ptr<RawPeer> raw;
};

struct HostileCase {
    const char* name;
    bool greet;
    bool joinRoom;
    // The bytes, given the actor number the raw peer holds (0 outside a room).
    std::function<std::vector<std::uint8_t>(int actor)> bytes;
    const char* logged;
};

class HostileInputTest : public RelayServerTest, public ::testing::WithParamInterface<HostileCase> {};

std::vector<std::uint8_t> EventBytes(const std::string& room, int sender) {
    return Wire::Encode(Wire::ClientMessage{Wire::RaiseEvent{room, sender, 5, {}, EventContent{7}}});
}

TEST_P(HostileInputTest, IsDroppedAndLoggedAndTheRelayServesOn) {
    const HostileCase& c = GetParam();
    Member& host = InRoom("host", true);
    RawPeer& peer = Raw();
    int actor = 0;
    if (c.greet) Greet(peer);
    if (c.joinRoom) {
        peer.Send(Wire::Encode(Wire::ClientMessage{Wire::JoinRoom{"ROOM"}}));
        Pump();
        const auto* joined = peer.Last<Wire::JoinedRoom>();
        ASSERT_NE(joined, nullptr);
        actor = joined->actor;
    }
    host.record.Clear();
    const int droppedBefore = relay->relay.counters().dropped;
    peer.Send(c.bytes(actor));
    Pump();

    EXPECT_EQ(relay->relay.counters().dropped, droppedBefore + 1);
    EXPECT_TRUE(relay->LogContains(c.logged)) << "log: " << (relay->logLines->empty() ? "" : relay->logLines->back());
    EXPECT_TRUE(host.record.events.empty()) << "nothing reached the room";
    // The same connection, speaking properly, is still served.
    if (c.joinRoom) {
        peer.Send(EventBytes("ROOM", actor));
        Pump();
        ASSERT_EQ(host.record.events.size(), 1u);
        EXPECT_EQ(host.record.events[0].sender, actor);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileInputTest,
    ::testing::Values(
        HostileCase{"garbage", true, true,
                    [](int) {
                        return std::vector<std::uint8_t>{0xEE, 1, 2, 3};
                    },
                    "unknown message kind"},
        HostileCase{"truncated", true, true,
                    [](int actor) {
                        auto bytes = EventBytes("ROOM", actor);
                        bytes.resize(bytes.size() - 2);
                        return bytes;
                    },
                    "ends early"},
        HostileCase{"oversized", true, true,
                    [](int) { return std::vector<std::uint8_t>(Wire::MaxMessageBytes + 100, 6); }, "over the limit"},
        HostileCase{"a huge count", true, true,
                    [](int actor) {
                        auto bytes = EventBytes("ROOM", actor);
                        // The content becomes "bytes" with a length of 4 GiB and none behind it.
                        bytes.resize(bytes.size() - 5);
                        for (std::uint8_t b : {4, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F})
                            bytes.push_back(b);
                        return bytes;
                    },
                    "ends early"},
        HostileCase{"before the greeting", false, false, [](int) { return EventBytes("ROOM", 1); },
                    "before the greeting"},
        HostileCase{"from no room", true, false, [](int) { return EventBytes("ROOM", 1); }, "in no room"},
        HostileCase{"for another room", true, true, [](int actor) { return EventBytes("OTHER", actor); }, "not in"},
        HostileCase{"a forged sender", true, true, [](int) { return EventBytes("ROOM", 1); }, "claiming sender 1"},
        HostileCase{"a second greeting", true, true,
                    [](int) {
                        return Wire::Encode(Wire::ClientMessage{Wire::Hello{Wire::ProtocolVersion, "x"}});
                    },
                    "second greeting"},
        HostileCase{"a batch of one", true, true,
                    [](int) {
                        auto bytes = Wire::Encode(Wire::ClientMessage{Wire::Send{5, {}, EventContent{7}}});
                        bytes.insert(bytes.begin(), 200);
                        return bytes;
                    },
                    "fewer than two"},
        HostileCase{"a good event batched with a broken one", true, true,
                    [](int) {
                        const auto event = Wire::Encode(Wire::ClientMessage{Wire::Send{5, {}, EventContent{7}}});
                        std::vector<std::uint8_t> bytes{200};
                        bytes.insert(bytes.end(), event.begin(), event.end());
                        bytes.insert(bytes.end(), event.begin(), event.end() - 1);
                        return bytes;
                    },
                    "ends early"},
        HostileCase{"an invitation naming more than a name holds", true, true,
                    [](int) {
                        std::vector<std::uint8_t> bytes{10, Wire::MaxNameBytes + 1, 0};
                        bytes.insert(bytes.end(), Wire::MaxNameBytes + 1, 'n');
                        bytes.insert(bytes.end(), {4, 0, 'R', 'O', 'O', 'M'});
                        return bytes;
                    },
                    "text longer than"},
        HostileCase{"an invitation before the greeting", false, false,
                    [](int) {
                        return Wire::Encode(Wire::ClientMessage{Wire::Invite{"host", "ROOM"}});
                    },
                    "before the greeting"},
        HostileCase{"a second room", true, true,
                    [](int) {
                        return Wire::Encode(Wire::ClientMessage{Wire::CreateRoom{"MINE", {}}});
                    },
                    "already in a room"}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(RelayServerTest, AFloodOfBadMessagesIsCountedWholeButLoggedOnlyAtFirst) {
    RawPeer& peer = Raw();
    Greet(peer);
    relay->logLines->clear();
    for (int i = 0; i < 60; ++i) peer.Send({0xEE});
    Pump();
    EXPECT_EQ(relay->relay.counters().dropped, 60);
    EXPECT_EQ(relay->logLines->size(), 21u);
    EXPECT_TRUE(relay->LogContains("no longer logged"));
}

TEST_F(RelayServerTest, AnotherProtocolVersionIsRefusedAndTheConnectionEnded) {
    RawPeer& peer = Raw();
    peer.Send(Wire::Encode(Wire::ClientMessage{Wire::Hello{Wire::ProtocolVersion + 1, "future"}}));
    for (int i = 0; i < 20 && peer.disconnectCause < 0; ++i) Pump();
    EXPECT_EQ(peer.disconnectCause, Engine::DisconnectCause::OperationNotAllowed);
    EXPECT_EQ(peer.Last<Wire::Welcome>(), nullptr);
    EXPECT_TRUE(relay->LogContains("protocol version"));
}

// Connections that open and never greet hold every slot only until the greeting deadline: meanwhile a newcomer is
// refused in words and logged, after it the silent ones are closed (each logged) and an honest client gets in.
TEST_F(RelayServerTest, SilentConnectionsLoseTheirSlotsAtTheGreetingDeadline) {
    Engine::RelaySettings settings;
    settings.maxConnections = 4;
    settings.greetingMs = 400;
    Start(settings);
    std::vector<std::unique_ptr<RawPeer>> silent;
    for (int i = 0; i < settings.maxConnections; ++i)
        silent.push_back(std::make_unique<RawPeer>(relay->relay.port()));
    const auto serviceSilent = [&] {
        for (auto& peer : silent) peer->Service();
    };
    ASSERT_TRUE(relay->PumpUntil([&] {
        serviceSilent();
        return std::all_of(silent.begin(), silent.end(), [](const auto& p) { return p->connected; }) &&
               relay->relay.counters().connections == settings.maxConnections;
    }));

    // Every slot is held: an honest client is turned away, and the relay says so.
    Recorder early;
    auto turnedAway = relay->AddClient();
    turnedAway->SetCallbacks(&early);
    turnedAway->ConnectUsingSettings();
    ASSERT_TRUE(relay->PumpUntil([&] {
        serviceSilent();
        return !early.calls.empty();
    }));
    EXPECT_FALSE(turnedAway->IsConnected());
    EXPECT_EQ(relay->relay.counters().connectionsRefused, 1);
    EXPECT_TRUE(relay->LogContains("refused a connection from 127.0.0.1:"));
    EXPECT_TRUE(relay->LogContains("all 4 slots are taken"));

    // Past the deadline the silent ones are gone, and the next honest client connects and plays.
    ASSERT_TRUE(relay->PumpUntil([&] {
        serviceSilent();
        return std::all_of(silent.begin(), silent.end(), [](const auto& p) { return p->disconnectCause >= 0; });
    }));
    for (const auto& peer : silent) EXPECT_EQ(peer->disconnectCause, Engine::DisconnectCause::ServerTimeout);
    EXPECT_EQ(relay->relay.counters().connectionsDropped, settings.maxConnections);
    EXPECT_TRUE(relay->LogContains("no greeting within 400 ms"));
    Member& host = InRoom("host", true);
    Member& guest = InRoom("guest", false);
    guest.client->RaiseEvent(5, EventContent{1}, {}, true);
    relay->Pump();
    ASSERT_EQ(host.record.events.size(), 1u);
    EXPECT_EQ(relay->relay.counters().connectionsDropped, settings.maxConnections) << "greeted members stay";
}

// A member raising events faster than its limit is dropped with its reason logged; the room's honest members hear it
// leave and play on.
TEST_F(RelayServerTest, AMemberFloodingItsRoomIsDroppedAndTheOthersPlayOn) {
    Engine::RelaySettings settings;
    settings.maxEventsPerSecond = 200;
    Start(settings);
    Member& host = InRoom("host", true);
    Member& guest = InRoom("guest", false);
    RawPeer& flooder = RawInRoom();
    host.record.Clear();
    guest.record.Clear();
    const auto event = Wire::Encode(Wire::ClientMessage{Wire::Send{5, {}, EventContent{7}}});
    const auto floodStart = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i) {
        flooder.Send(event);
        if (i % 100 == 99) Pump();
    }
    Pump();
    EXPECT_EQ(flooder.disconnectCause, Engine::DisconnectCause::DisconnectByOperationLimit);
    EXPECT_TRUE(relay->LogContains("raised more than 200 events a second")) << relay->logLines->back();
    EXPECT_TRUE(relay->LogContains("actor 3 of room ROOM"));
    EXPECT_EQ(relay->relay.counters().connectionsDropped, 1);
    const auto fromFlooder = std::count_if(host.record.events.begin(), host.record.events.end(),
                                           [](const auto& e) { return e.sender == 3; });
    // A second's worth, and what the budget refilled while the flood lasted.
    const double lasted = std::chrono::duration<double>(std::chrono::steady_clock::now() - floodStart).count();
    EXPECT_LE(fromFlooder, settings.maxEventsPerSecond * (1 + lasted) + 1) << "only its allowance got through";
    EXPECT_NE(std::find(host.record.calls.begin(), host.record.calls.end(), "OnPlayerLeftRoom 3"),
              host.record.calls.end());

    host.record.Clear();
    guest.record.Clear();
    guest.client->RaiseEvent(6, EventContent{1}, {}, true);
    host.client->RaiseEvent(6, EventContent{2}, {}, false);
    relay->Pump();
    ASSERT_EQ(host.record.events.size(), 1u);
    ASSERT_EQ(guest.record.events.size(), 1u);
    EXPECT_TRUE(host.client->InRoom());
    EXPECT_TRUE(guest.client->InRoom());
}

// Invitations and listings cost from the same budget as events: a connection asking for them without end is dropped,
// and the player it pestered heard no more than the allowance.
TEST_F(RelayServerTest, AConnectionFloodingInvitationsOrListingsIsDropped) {
    for (const bool invitations : {true, false}) {
        SCOPED_TRACE(invitations ? "invitations" : "listings");
        Engine::RelaySettings settings;
        settings.maxEventsPerSecond = 100;
        Start(settings);
        Member& host = InRoom("host", true);
        RawPeer& flooder = Raw();
        Greet(flooder);
        host.record.Clear();
        const auto bytes = invitations ? Wire::Encode(Wire::ClientMessage{Wire::Invite{"host", "ROOM"}})
                                       : Wire::Encode(Wire::ClientMessage{Wire::ListRooms{}});
        const auto floodStart = std::chrono::steady_clock::now();
        for (int i = 0; i < 600; ++i) {
            flooder.Send(bytes);
            if (i % 100 == 99) Pump();
        }
        Pump();
        EXPECT_EQ(flooder.disconnectCause, Engine::DisconnectCause::DisconnectByOperationLimit);
        EXPECT_TRUE(relay->LogContains(invitations ? "asked for invitations more than 100 times a second"
                                                   : "asked for room lists more than 100 times a second"));
        const double lasted = std::chrono::duration<double>(std::chrono::steady_clock::now() - floodStart).count();
        const auto heard = std::count(host.record.calls.begin(), host.record.calls.end(), "OnInvitation ROOM");
        if (invitations) {
            EXPECT_GT(heard, 0);
            EXPECT_LE(heard, settings.maxEventsPerSecond * (1 + lasted) + 1);
        } else {
            EXPECT_EQ(heard, 0);
        }
        EXPECT_TRUE(host.client->InRoom());
    }
}

// A member whose events pile up at the relay (here for a member that stopped reading) is dropped once they pass the
// limit, so the relay's memory stays bounded; what was held for it is released.
TEST_F(RelayServerTest, AMemberWhoseEventsPileUpAtTheRelayIsDropped) {
    Engine::RelaySettings settings;
    settings.maxEventsPerSecond = 0;
    settings.maxWaitingBytes = 64 * 1024;
    Start(settings);
    Member& host = InRoom("host", true);
    RawPeer stalled(relay->relay.port());
    relay->PumpUntil([&] {
        stalled.Service();
        return stalled.connected;
    });
    stalled.Send(Wire::Encode(Wire::ClientMessage{Wire::Hello{Wire::ProtocolVersion, "stalled"}}));
    stalled.Send(Wire::Encode(Wire::ClientMessage{Wire::JoinRoom{"ROOM"}}));
    relay->PumpUntil([&] {
        stalled.Service();
        return stalled.Last<Wire::JoinedRoom>() != nullptr;
    });
    ASSERT_NE(stalled.Last<Wire::JoinedRoom>(), nullptr);
    // From here the stalled member reads nothing and acknowledges nothing.
    RawPeer& flooder = RawInRoom();
    const auto big = Wire::Encode(Wire::ClientMessage{Wire::Send{5, {}, EventContent{RecordBytes(4000, 1)}}});
    for (int i = 0; i < 40 && flooder.disconnectCause < 0; ++i) {
        flooder.Send(big);
        Pump();
    }
    EXPECT_EQ(flooder.disconnectCause, Engine::DisconnectCause::DisconnectByOperationLimit);
    EXPECT_TRUE(relay->LogContains("bytes of its events wait at the relay, more than the 65536 allowed"));
    EXPECT_TRUE(host.client->InRoom());
}

// Room requests spend from a budget of their own, whatever the request: a connection flooding them without reading
// a single answer is dropped at the limit, and an honest game beside it creates and joins its room and plays.
TEST_F(RelayServerTest, AFloodOfRoomRequestsIsDroppedAndAGameBesideItPlays) {
    struct Flood {
        const char* name;
        Wire::ClientMessage request;
    };
    const Flood floods[] = {
        {"joining any room", Wire::JoinRandomRoom{}},
        {"joining a missing room", Wire::JoinRoom{"NONE"}},
        {"creating a room", Wire::CreateRoom{"FLOOD", {}}},
        {"renaming", Wire::SetNickname{"again"}},
    };
    for (const Flood& flood : floods) {
        SCOPED_TRACE(flood.name);
        Start({});
        Member& host = InRoom("host", true);
        RawPeer& flooder = Raw();
        Greet(flooder);
        const auto bytes = Wire::Encode(flood.request);
        // Four thousand requests in well under a second; the flooder reads nothing meanwhile.
        for (int i = 0; i < 4000; ++i) {
            flooder.Send(bytes);
            if (i % 200 == 199) relay->Pump();
        }
        Member& guest = InRoom("guest", false);
        Pump();
        EXPECT_EQ(flooder.disconnectCause, Engine::DisconnectCause::DisconnectByOperationLimit);
        EXPECT_TRUE(relay->LogContains("made more than 20 room requests a second"));
        EXPECT_EQ(relay->relay.counters().connectionsDropped, 1);
        host.record.Clear();
        guest.client->RaiseEvent(5, EventContent{1}, {}, true);
        relay->Pump();
        ASSERT_EQ(host.record.events.size(), 1u);
        EXPECT_EQ(host.record.events[0].sender, guest.client->localMember().actorNumber);
    }
}

// What the relay answers a connection counts against it as its events do: one asking for room lists within its
// budget but never reading them is dropped once the unread answers pass the limit.
TEST_F(RelayServerTest, AConnectionThatNeverReadsItsAnswersIsDroppedAtTheHeldLimit) {
    Engine::RelaySettings settings;
    settings.maxEventsPerSecond = 0;
    settings.maxWaitingBytes = 16 * 1024;
    Start(settings);
    Member& host = InRoom("host", true);
    RawPeer& asker = Raw();
    Greet(asker);
    const auto bytes = Wire::Encode(Wire::ClientMessage{Wire::ListRooms{}});
    for (int i = 0; i < 3000; ++i) {
        asker.Send(bytes);
        if (i % 100 == 99) relay->Pump();
    }
    Pump();
    EXPECT_EQ(asker.disconnectCause, Engine::DisconnectCause::DisconnectByOperationLimit);
    EXPECT_TRUE(relay->LogContains("events and answers wait at the relay, more than the 16384 allowed"));
    EXPECT_TRUE(host.client->InRoom());
}

// A nickname belongs to one connection at a time: a greeting or a rename asking for a held one is refused in words,
// invitations to it reach only its holder, and one room's members never share a name. A freed name can be taken.
TEST_F(RelayServerTest, ANicknameIsHeldByOneConnectionAndItsInvitationsReachOnlyIt) {
    Member& alice = InRoom("alice", true);
    Member& bob = InRoom("bob", false);
    RawPeer& thief = Raw();
    thief.Send(Wire::Encode(Wire::ClientMessage{Wire::Hello{Wire::ProtocolVersion, "alice"}}));
    Pump();
    ASSERT_NE(thief.Last<Wire::Welcome>(), nullptr) << "the greeting itself stands";
    ASSERT_NE(thief.Last<Wire::ErrorInfo>(), nullptr);
    EXPECT_EQ(thief.Last<Wire::ErrorInfo>()->text, Engine::NameTaken("alice"));
    thief.Send(Wire::Encode(Wire::ClientMessage{Wire::SetNickname{"mallory"}}));
    thief.Send(Wire::Encode(Wire::ClientMessage{Wire::SetNickname{"alice"}}));
    Pump();
    EXPECT_EQ(std::count_if(thief.received.begin(), thief.received.end(),
                            [](const auto& m) { return std::holds_alternative<Wire::ErrorInfo>(m); }),
              2);

    alice.record.Clear();
    bob.client->SendInvitation("alice", "ROOM");
    Pump();
    EXPECT_EQ(alice.record.calls, (Strings{"OnInvitation ROOM"}));
    EXPECT_EQ(alice.record.inviters, (Strings{"bob"})) << "the invitation names its inviter";
    EXPECT_EQ(thief.Last<Wire::Invitation>(), nullptr) << "the thief hears no invitation of the name";

    thief.Send(Wire::Encode(Wire::ClientMessage{Wire::JoinRoom{"ROOM"}}));
    Pump();
    const auto* joined = thief.Last<Wire::JoinedRoom>();
    ASSERT_NE(joined, nullptr);
    Strings names;
    for (const auto& member : joined->room.members) names.push_back(member.nickname);
    EXPECT_EQ(names, (Strings{"alice", "bob", "mallory"}));

    alice.client->Disconnect();
    Pump();
    thief.received.clear();
    thief.Send(Wire::Encode(Wire::ClientMessage{Wire::SetNickname{"alice"}}));
    bob.client->SendInvitation("alice", "ROOM");
    Pump();
    EXPECT_EQ(thief.Last<Wire::ErrorInfo>(), nullptr);
    EXPECT_NE(thief.Last<Wire::Invitation>(), nullptr) << "the name was free to take";
}

// Greeted connections that only keep the link alive: one address holds at most its share of the slots, the rest are
// refused in words, and those let in are dropped once idle past the limit, so an honest game connects and plays.
TEST_F(RelayServerTest, IdleConnectionsFromOneAddressHoldNoSlotForLong) {
    Engine::RelaySettings settings;
    settings.idleMs = 1500;
    Start(settings);
    std::vector<std::unique_ptr<RawPeer>> idle;
    for (int i = 0; i < settings.maxConnections; ++i) idle.push_back(std::make_unique<RawPeer>(relay->relay.port()));
    // Each greets once connected, then only answers the relay's pings.
    std::vector<bool> greeted(idle.size(), false);
    const auto serviceIdle = [&] {
        for (std::size_t i = 0; i < idle.size(); ++i) {
            idle[i]->Service();
            if (idle[i]->connected && !greeted[i]) {
                idle[i]->Send(Wire::Encode(
                    Wire::ClientMessage{Wire::Hello{Wire::ProtocolVersion, "idle" + std::to_string(i)}}));
                greeted[i] = true;
            }
        }
    };
    const auto ended = [&] {
        return std::count_if(idle.begin(), idle.end(), [](const auto& p) { return p->disconnectCause >= 0; });
    };
    ASSERT_TRUE(relay->PumpUntil([&] {
        serviceIdle();
        return ended() >= settings.maxConnections - settings.maxConnectionsPerAddress;
    }));
    EXPECT_EQ(relay->relay.counters().connections, settings.maxConnectionsPerAddress);
    EXPECT_EQ(relay->relay.counters().connectionsRefused, settings.maxConnections - settings.maxConnectionsPerAddress);
    EXPECT_TRUE(relay->LogContains("its address holds all 16 of the slots one address may"));
    for (const auto& peer : idle) {
        if (peer->disconnectCause >= 0) {
            EXPECT_EQ(peer->disconnectCause, Engine::DisconnectCause::MaxUsersReached);
        }
    }

    ASSERT_TRUE(relay->PumpUntil([&] {
        serviceIdle();
        return ended() == settings.maxConnections;
    }));
    EXPECT_EQ(relay->relay.counters().connectionsDropped, settings.maxConnectionsPerAddress);
    EXPECT_TRUE(relay->LogContains("sent no message for 1500 ms"));
    Member& host = InRoom("host", true);
    Member& guest = InRoom("guest", false);
    guest.client->RaiseEvent(5, EventContent{1}, {}, true);
    relay->Pump();
    ASSERT_EQ(host.record.events.size(), 1u);
}

// In a room the idle limit is the longer one: a host waiting alone for its friends stays past the lobby's limit, and
// goes once silent past the room's.
TEST_F(RelayServerTest, ARoomsMemberMayWaitLongerThanTheLobbysIdleLimit) {
    Engine::RelaySettings settings;
    settings.idleMs = 200;
    settings.idleInRoomMs = 1500;
    Start(settings);
    Member& host = InRoom("host", true);
    const auto waited = std::chrono::steady_clock::now();
    relay->PumpUntil([&] { return std::chrono::steady_clock::now() - waited > std::chrono::milliseconds(600); });
    EXPECT_TRUE(host.client->InRoom()) << "past the lobby's limit, within the room's";
    ASSERT_TRUE(relay->PumpUntil([&] { return !host.client->IsConnected(); }));
    EXPECT_TRUE(relay->LogContains("sent no message for 1500 ms"));
}

TEST_F(RelayServerTest, LossDropsOnlyTheSetShareOfUnreliableEvents) {
    Engine::RelaySettings settings;
    settings.unreliableDropRate = 0.2f;
    settings.dropSeed = 7;
    Start(settings);
    Member& host = InRoom("host", true);
    Member& guest = InRoom("guest", false);
    host.record.Clear();
    constexpr int Sent = 300;
    for (int i = 0; i < Sent; ++i) {
        guest.client->RaiseEvent(5, EventContent{i}, {}, false);
        guest.client->RaiseEvent(6, EventContent{i}, {}, true);
        if (i % 50 == 0) relay->Pump();
    }
    relay->Pump();
    const auto counters = relay->relay.counters();
    EXPECT_GT(counters.unreliableLost, Sent / 10);
    EXPECT_LT(counters.unreliableLost, Sent * 3 / 10);
    int unreliable = 0;
    std::vector<int> reliable;
    for (const auto& e : host.record.events) {
        if (e.code == 5) ++unreliable;
        if (e.code == 6) reliable.push_back(std::get<std::int32_t>(e.content));
    }
    EXPECT_LE(unreliable, Sent - counters.unreliableLost);
    EXPECT_GT(unreliable, Sent / 2);
    ASSERT_EQ(reliable.size(), static_cast<std::size_t>(Sent)) << "reliable events are never dropped";
    for (int i = 0; i < Sent; ++i) EXPECT_EQ(reliable[i], i);
}

TEST_F(RelayServerTest, AClientWhoseConnectionDiesHearsClientTimeoutAndOneThatNeverConnectsExceptionOnConnect) {
    // Nobody listens at the port of a relay that has gone.
    const std::uint16_t port = relay->relay.port();
    Member& host = InRoom("host", true);
    relay = std::make_unique<RelayTesting::RelayBackend>(Engine::RelaySettings{});  // the old one is gone
    Engine::RelayClientSettings s;
    s.port = port;
    s.timeoutMs = 300;
    Engine::RelayRoomClient orphan(s);
    Recorder orphanCalls;
    orphan.SetCallbacks(&orphanCalls);
    ASSERT_TRUE(orphan.ConnectUsingSettings());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (orphanCalls.calls.empty() && std::chrono::steady_clock::now() < deadline) {
        orphan.Service();
        usleep(2000);
    }
    EXPECT_EQ(orphanCalls.calls, (Strings{"OnDisconnected 1"}));
    EXPECT_FALSE(orphan.IsConnected());

    // The member of the relay that went away hears of it once its connection times out.
    host.record.Clear();
    while (host.record.calls.empty() && std::chrono::steady_clock::now() < deadline + std::chrono::seconds(5)) {
        host.client->Service();
        usleep(2000);
    }
    EXPECT_EQ(host.record.calls, (Strings{"OnDisconnected 4"}));
    EXPECT_FALSE(host.client->InRoom());
}

// Three members raise events in one frame; the relay reads them in one pass and each member gets what the pass has
// for it as one packet, every sender's events in the order raised and each stamped with its sender.
TEST_F(RelayServerTest, WhatOnePassHasForAMemberGoesInOnePacketInOrder) {
    Member& host = InRoom("host", true);
    Member& guest = InRoom("guest", false);
    RawPeer& peer = RawInRoom();
    ASSERT_TRUE(peer.connected);
    host.record.Clear();
    guest.record.Clear();

    for (int i = 0; i < 3; ++i) {
        host.client->RaiseEvent(6, EventContent{i}, {}, true);
        guest.client->RaiseEvent(6, EventContent{10 + i}, {}, true);
    }
    auto& hostClient = static_cast<Engine::RelayRoomClient&>(*host.client);
    auto& guestClient = static_cast<Engine::RelayRoomClient&>(*guest.client);
    hostClient.Flush();
    guestClient.Flush();
    usleep(20000);  // both datagrams wait in the relay's socket: one pass reads them
    const int packetsBefore = relay->relay.counters().packetsSent;
    relay->relay.Service(50);
    EXPECT_EQ(relay->relay.counters().packetsSent - packetsBefore, 3) << "one packet to each of the three members";
    Pump();

    std::vector<int> fromHost, fromGuest;
    for (const auto& m : peer.received)
        if (const auto* e = std::get_if<Wire::Event>(&m))
            (e->sender == host.client->localMember().actorNumber ? fromHost : fromGuest)
                .push_back(std::get<std::int32_t>(e->content));
    EXPECT_EQ(peer.packets, 1);
    EXPECT_EQ(fromHost, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(fromGuest, (std::vector<int>{10, 11, 12}));
    ASSERT_EQ(host.record.events.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(std::get<std::int32_t>(host.record.events[i].content), 10 + i);
}

// With batching set, unreliable events for a member wait a while to share one packet; reliable ones never wait.
TEST_F(RelayServerTest, BatchedUnreliableEventsWaitToShareAPacketAndReliableOnesDoNot) {
    Engine::RelaySettings settings;
    settings.unreliableBatchMs = 300;
    Start(settings);
    Member& host = InRoom("host", true);
    Member& guest = InRoom("guest", false);
    RawPeer& peer = RawInRoom();
    ASSERT_TRUE(peer.connected);
    auto& hostClient = static_cast<Engine::RelayRoomClient&>(*host.client);
    auto& guestClient = static_cast<Engine::RelayRoomClient&>(*guest.client);
    const int before = relay->relay.counters().packetsSent;

    host.client->RaiseEvent(5, EventContent{1}, {}, false);
    hostClient.Flush();
    usleep(5000);
    relay->relay.Service(0);
    guest.client->RaiseEvent(5, EventContent{2}, {}, false);
    guest.client->RaiseEvent(6, EventContent{3}, {}, true);
    guestClient.Flush();
    usleep(5000);
    relay->relay.Service(0);
    EXPECT_EQ(relay->relay.counters().packetsSent - before, 2) << "the reliable event left for the host and the peer";

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (peer.packets < 2 && std::chrono::steady_clock::now() < deadline) {
        relay->relay.Service(5);
        peer.Service();
    }
    EXPECT_EQ(peer.packets, 2) << "one packet of the reliable event, one of both unreliable ones";
    std::vector<int> unreliable;
    for (const auto& m : peer.received)
        if (const auto* e = std::get_if<Wire::Event>(&m))
            if (e->code == 5) unreliable.push_back(std::get<std::int32_t>(e->content));
    std::sort(unreliable.begin(), unreliable.end());
    EXPECT_EQ(unreliable, (std::vector<int>{1, 2}));
    Pump();
    EXPECT_EQ(relay->relay.counters().packetsSent - before, 5) << "and one of the other's for each member";
    EXPECT_EQ(host.record.events.size(), 2u);
    EXPECT_EQ(guest.record.events.size(), 1u);
}

// The events a member raises in one engine frame leave together at the frame's end, before any Service() call.
TEST_F(RelayServerTest, AFramesEventsLeaveAsOnePacketAtTheFramesEnd) {
    Member& host = InRoom("host", true);
    Member& guest = InRoom("guest", false);
    guest.record.Clear();
    const auto before = relay->relay.counters();
    for (int i = 0; i < 4; ++i) host.client->RaiseEvent(5, EventContent{std::vector<std::uint8_t>(62, 1)}, {}, false);
    relay->relay.Service(20);
    EXPECT_EQ(relay->relay.counters().eventsForwarded, before.eventsForwarded) << "nothing left before the frame ended";
    Step(1);
    usleep(20000);
    relay->relay.Service(50);
    const auto after = relay->relay.counters();
    EXPECT_EQ(after.eventsForwarded - before.eventsForwarded, 4);
    EXPECT_EQ(after.packetsSent - before.packetsSent, 1) << "four events, one packet to the guest";
    Pump();
    EXPECT_EQ(guest.record.events.size(), 4u);
}

// Bytes as a network counts them: what a member sent is what the relay took in, datagram for datagram, and each
// datagram brings its IP and UDP headers on top of the payload, which itself holds more than the events' content.
TEST_F(RelayServerTest, TheWireCountsEachDatagramsHeadersAndTheDatagramsOnBothEnds) {
    Member& host = InRoom("host", true);
    Member& guest = InRoom("guest", false);
    Pump();
    auto& hostClient = static_cast<Engine::RelayRoomClient&>(*host.client);
    auto& guestClient = static_cast<Engine::RelayRoomClient&>(*guest.client);
    const auto before = hostClient.traffic();
    const auto guestBefore = guestClient.traffic();
    const auto relayBefore = relay->relay.counters();
    constexpr int Frames = 10;
    for (int i = 0; i < Frames; ++i) {
        host.client->RaiseEvent(5, EventContent{RecordBytes(62, i)}, {}, false);
        hostClient.Flush();
        Pump();
    }
    const auto after = hostClient.traffic();
    const auto guestAfter = guestClient.traffic();
    const auto relayAfter = relay->relay.counters();
    const std::uint64_t datagrams = after.datagramsSent - before.datagramsSent;
    const std::uint64_t wire = after.wireSent - before.wireSent;
    const std::uint64_t needed = after.neededSent - before.neededSent;
    ASSERT_EQ(needed, Frames * 62u);
    EXPECT_GE(datagrams, static_cast<std::uint64_t>(Frames)) << "each frame's record left in a datagram of its own";
    EXPECT_GE(wire, needed + datagrams * Wire::DatagramHeaderBytes)
        << "the headers, 28 bytes a datagram, come on top of the payload, which holds the content";
    const std::uint64_t guestDatagrams = guestAfter.datagramsSent - guestBefore.datagramsSent;
    EXPECT_EQ(relayAfter.datagramsIn - relayBefore.datagramsIn, datagrams + guestDatagrams)
        << "the relay took in what the two sent";
    EXPECT_EQ(relayAfter.bytesIn - relayBefore.bytesIn, wire + guestAfter.wireSent - guestBefore.wireSent)
        << "counted the same way on both ends";
    EXPECT_EQ(relayAfter.datagramsOut - relayBefore.datagramsOut,
              guestAfter.datagramsReceived - guestBefore.datagramsReceived +
                  (after.datagramsReceived - before.datagramsReceived));
    EXPECT_EQ(hostClient.bytesSent(), after.wireSent);

    // The line gives the rates of the same counts.
    const std::string line = Engine::RelayRoomClient::TrafficLine(after);
    EXPECT_NE(line.find("wire with IP and UDP headers " + std::to_string(after.wireSent) + " sent"), std::string::npos)
        << line;
    EXPECT_NE(line.find("datagrams " + std::to_string(after.datagramsSent) + " sent"), std::string::npos) << line;
}

// The relay program's batching against the networked match's frames: what it holds for a member waits less than one
// frame.
TEST(RelayMatchBatchTest, TheRelaysBatchIsShorterThanOneFrameOfANetworkedMatch) {
    EXPECT_GT(Engine::MatchBatchMs, 0u);
    EXPECT_LT(Engine::MatchBatchMs * 1.0, 1000.0 / DeathmatchJob::NetworkedFramesPerWallSecond);
}

// Three members each raise state records (unreliable) in every frame of a game at 60 frames a second, with the relay
// batching as the relay program does: every record reaches the fourth member in the order its sender raised
// it, in the frame it was raised or the next, never later.
TEST_F(RelayServerTest, RecordsRaisedInAFrameArriveInOrderByTheNextFrame) {
    Engine::RelaySettings settings;
    settings.unreliableBatchMs = Engine::MatchBatchMs;
    Start(settings);
    Member& receiver = InRoom("receiver", true);
    std::vector<Member*> senders;
    for (const char* name : {"one", "two", "three"}) senders.push_back(&InRoom(name, false));
    Pump();
    receiver.record.Clear();

    constexpr int Frames = 20;
    constexpr int PerFrame = 3;
    const auto framePeriod = std::chrono::microseconds(1000000 / 60);
    struct Arrival {
        int sender, frame, seq, arrivedIn;
    };
    std::vector<Arrival> arrivals;
    std::size_t seen = 0;
    for (int frame = 0; frame < Frames + 2; ++frame) {
        const auto frameStart = std::chrono::steady_clock::now();
        if (frame < Frames) {
            for (std::size_t s = 0; s < senders.size(); ++s) {
                for (int seq = 0; seq < PerFrame; ++seq) {
                    const std::vector<std::uint8_t> record = {static_cast<std::uint8_t>(s),
                                                              static_cast<std::uint8_t>(frame),
                                                              static_cast<std::uint8_t>(seq), 0x5A, 0x5A, 0x5A};
                    senders[s]->client->RaiseEvent(5, EventContent{record}, {}, false);
                }
                static_cast<Engine::RelayRoomClient&>(*senders[s]->client).Flush();  // the sender's frame ends
            }
        }
        // The frame passes: the relay serves as it would, the members poll.
        do {
            relay->relay.Service(1);
            for (Member* s : senders) s->client->Service();
            receiver.client->Service();
            for (; seen < receiver.record.events.size(); ++seen) {
                const auto& bytes = std::get<std::vector<std::uint8_t>>(receiver.record.events[seen].content);
                ASSERT_EQ(bytes.size(), 6u);
                arrivals.push_back({bytes[0], bytes[1], bytes[2], frame});
            }
        } while (std::chrono::steady_clock::now() - frameStart < framePeriod);
    }
    ASSERT_EQ(arrivals.size(), static_cast<std::size_t>(Frames * PerFrame * 3)) << "every record arrived";
    std::vector<int> last(senders.size(), -1);
    for (const Arrival& a : arrivals) {
        SCOPED_TRACE("sender " + std::to_string(a.sender) + ", frame " + std::to_string(a.frame) + ", record " +
                     std::to_string(a.seq));
        const int order = a.frame * PerFrame + a.seq;
        EXPECT_GT(order, last[static_cast<std::size_t>(a.sender)]) << "in the order raised";
        last[static_cast<std::size_t>(a.sender)] = order;
        EXPECT_LE(a.arrivedIn, a.frame + 1) << "no later than the next frame";
    }
}

TEST_F(RelayServerTest, EventsRaisedJustBeforeADisconnectStillArrive) {
    Member& host = InRoom("host", true);
    Member& guest = InRoom("guest", false);
    host.record.Clear();
    guest.client->RaiseEvent(6, EventContent{1}, {}, true);
    guest.client->RaiseEvent(6, EventContent{2}, {}, true);
    guest.client->Disconnect();
    Pump();
    ASSERT_EQ(host.record.events.size(), 2u);
    EXPECT_EQ(std::get<std::int32_t>(host.record.events[1].content), 2);
}

// Both ends count what the game needed (the events' content) beside what went on the wire (records of varied bytes,
// as the game's are: datagrams of one repeated byte would shrink far below their content in ENet's compression).
TEST_F(RelayServerTest, TheCountersSetTheWireAgainstWhatTheEventsNeeded) {
    Member& host = InRoom("host", true);
    Member& guest = InRoom("guest", false);
    Member& third = InRoom("third", false);
    const auto before = relay->relay.counters();
    auto& hostClient = static_cast<Engine::RelayRoomClient&>(*host.client);
    auto& guestClient = static_cast<Engine::RelayRoomClient&>(*guest.client);
    const auto hostBefore = hostClient.traffic();
    const auto guestBefore = guestClient.traffic();
    constexpr int Records = 40;
    for (int i = 0; i < Records; ++i) {
        host.client->RaiseEvent(5, EventContent{RecordBytes(62, i)}, {}, false);
        if (i % 4 == 0) host.client->RaiseEvent(9, EventContent{std::vector<std::int32_t>{i, i}}, {}, true);
        if (i % 4 == 3) Pump();
    }
    ASSERT_EQ(third.record.events.size(), static_cast<std::size_t>(Records + Records / 4));
    const std::uint64_t needed = Records * 62 + Records / 4 * 8;
    const auto hostAfter = hostClient.traffic();
    const auto guestAfter = guestClient.traffic();
    EXPECT_EQ(hostAfter.neededSent - hostBefore.neededSent, needed);
    EXPECT_EQ(guestAfter.neededReceived - guestBefore.neededReceived, needed);
    EXPECT_EQ(guestAfter.neededSent, guestBefore.neededSent);
    EXPECT_GT(hostAfter.wireSent - hostBefore.wireSent, needed) << "headers and framing come on top";
    EXPECT_GT(guestAfter.wireReceived - guestBefore.wireReceived, needed);
    const auto after = relay->relay.counters();
    EXPECT_EQ(after.neededIn - before.neededIn, needed);
    EXPECT_EQ(after.neededOut - before.neededOut, 2 * needed) << "a copy to each of the two others";
    EXPECT_GT(after.bytesOut - before.bytesOut, 2 * needed);

    const std::string line = Engine::RelayRoomClient::TrafficLine(hostAfter);
    EXPECT_EQ(line.rfind("network: ", 0), 0u) << line;
    for (const char* part : {" bytes/s on the wire in ", " datagrams/s, ", " bytes/s needed, ", "x what is needed, overhead ",
                             "wire with IP and UDP headers "})
        EXPECT_NE(line.find(part), std::string::npos) << line;
    Engine::RelayRoomClient::Traffic none;
    EXPECT_NE(Engine::RelayRoomClient::TrafficLine(none).find("overhead n/a"), std::string::npos);
}

// The relay program in a process of its own, found by the path the build gives.
class RelayProcess {
public:
    explicit RelayProcess(const std::vector<std::string>& extra) {
        int out[2];
        if (pipe(out) != 0) return;
        std::vector<std::string> args{RELAY_PROGRAM, "--port", "0", "--seconds", "30"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);  // its log lines too
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (posix_spawn(&pid, RELAY_PROGRAM, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        output = fdopen(out[0], "r");
        char line[256];
        if (pid > 0 && output && std::fgets(line, sizeof line, output)) {
            unsigned p = 0;
            if (std::sscanf(line, "relay listening on 127.0.0.1:%u", &p) == 1) port = static_cast<std::uint16_t>(p);
        }
    }
    // Asks the relay to stop; its exit status and its last line. Every line after the first is kept in `lines`.
    int Stop(std::string& lastLine) {
        if (pid <= 0) return -1;
        kill(pid, SIGTERM);
        char line[512];
        while (output && std::fgets(line, sizeof line, output)) {
            lastLine = line;
            lines.push_back(line);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ~RelayProcess() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (output) std::fclose(output);
    }
    pid_t pid = -1;
    std::uint16_t port = 0;
    FILE* output = nullptr;
    std::vector<std::string> lines;
};

TEST(RelayProgramTest, TwoClientsJoinOneRoomThroughTheRelayProgramAndExchangeASyncRecord) {
    RelayProcess process({"--timeout-ms", "2000"});
    ASSERT_GT(process.pid, 0);
    ASSERT_NE(process.port, 0);
    Engine::RelayClientSettings s;
    s.port = process.port;
    Engine::RelayRoomClient host(s), guest(s);
    Recorder hostCalls, guestCalls;
    host.SetCallbacks(&hostCalls);
    guest.SetCallbacks(&guestCalls);
    host.SetNickname("host");
    guest.SetNickname("guest");
    auto pumpUntil = [&](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            host.Service();
            guest.Service();
            usleep(1000);
        }
        return done();
    };
    host.ConnectUsingSettings();
    guest.ConnectUsingSettings();
    ASSERT_TRUE(pumpUntil([&] { return host.IsConnected() && guest.IsConnected(); }));
    host.CreateRoom("ABCD", {.maxPlayers = 4, .isVisible = false, .isOpen = true});
    ASSERT_TRUE(pumpUntil([&] { return host.InRoom(); }));
    guest.JoinRoom("ABCD");
    ASSERT_TRUE(pumpUntil([&] { return guest.InRoom() && hostCalls.calls.size() >= 4; }));
    EXPECT_EQ(guest.currentRoom()->members.size(), 2u);

    // A sync record as the views send it: view id, then the state's bits.
    const std::vector<std::uint8_t> record{0x01, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x12};
    guest.RaiseEvent(5, EventContent{record}, EventReceivers::Actors({1}), false);
    host.RaiseEvent(5, EventContent{record}, EventReceivers::Actors({2}), true);
    ASSERT_TRUE(pumpUntil([&] { return !hostCalls.events.empty() && !guestCalls.events.empty(); }));
    EXPECT_EQ(std::get<std::vector<std::uint8_t>>(hostCalls.events[0].content), record);
    EXPECT_EQ(hostCalls.events[0].sender, 2);
    EXPECT_EQ(std::get<std::vector<std::uint8_t>>(guestCalls.events[0].content), record);
    EXPECT_EQ(guestCalls.events[0].sender, 1);

    host.Disconnect();
    guest.Disconnect();
    // Long enough for both departures to reach the relay.
    for (int i = 0; i < 100; ++i) {
        host.Service();
        guest.Service();
        usleep(2000);
    }
    std::string last;
    EXPECT_EQ(process.Stop(last), 0);
    EXPECT_NE(last.find("relay stopped: 2 events forwarded"), std::string::npos) << last;
    EXPECT_NE(last.find(std::to_string(2 * record.size()) + " bytes needed in, " + std::to_string(2 * record.size()) +
                        " bytes needed out"),
              std::string::npos)
        << last;
    EXPECT_NE(last.find(" bytes/s on the wire, "), std::string::npos) << last;

    // The relay's log lines carry the UTC time; each connection's opening and closing is one of them.
    const std::regex stamped(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z relay: .*)");
    int opened = 0, closed = 0;
    for (const std::string& line : process.lines) {
        if (line.rfind("relay stopped", 0) == 0) continue;
        EXPECT_TRUE(std::regex_search(line, stamped)) << line;
        if (line.find(" opened from 127.0.0.1:") != std::string::npos) ++opened;
        if (line.find(") closed (cause 13)") != std::string::npos) ++closed;
    }
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(closed, 2);
}

// A process's peak resident memory in kB, as the kernel counts it; 0 when it cannot be read.
long PeakKilobytes(pid_t pid) {
    std::FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!status) return 0;
    long peak = 0;
    char line[256];
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %ld kB", &peak) == 1) break;
    std::fclose(status);
    return peak;
}

// The relay program under a flood of room requests, 4,000 a second from connections of another address that never
// read an answer and connect anew every quarter second, while honest games beside it connect, create and join their room, exchange an
// event and leave: every honest game finishes, and the relay's peak memory stays within a small bound. The peak and
// the games' durations are printed for the record.
TEST(RelayProgramTest, AFloodOfRoomRequestsLeavesHonestGamesPlayingAndTheRelaysMemoryBounded) {
    RelayProcess process({});
    ASSERT_GT(process.pid, 0);
    ASSERT_NE(process.port, 0);
    const long peakBefore = PeakKilobytes(process.pid);
    // The relay logs every connection: its lines are read as they come, so a full pipe never stalls it.
    std::vector<std::string> logged;
    std::thread reader([&] {
        char line[512];
        while (std::fgets(line, sizeof line, process.output)) logged.push_back(line);
    });
    const auto stopReading = [&] {
        if (!reader.joinable()) return;
        kill(process.pid, SIGTERM);
        reader.join();
    };
    struct StopsReading {
        std::function<void()> stop;
        ~StopsReading() { stop(); }
    } stopsReading{stopReading};
    const auto request = Wire::Encode(Wire::ClientMessage{Wire::JoinRandomRoom{}});
    const auto hello = Wire::Encode(Wire::ClientMessage{Wire::Hello{Wire::ProtocolVersion, "flood"}});
    struct Flooder {
        std::unique_ptr<RawPeer> peer;
        std::chrono::steady_clock::time_point since;
        bool greeted = false;
    };
    std::vector<Flooder> flooders(4);
    const auto floodStart = std::chrono::steady_clock::now();
    long long sent = 0;
    const auto flood = [&] {
        const auto now = std::chrono::steady_clock::now();
        for (Flooder& f : flooders) {
            if (!f.peer || now - f.since > std::chrono::milliseconds(250)) {
                f.peer = std::make_unique<RawPeer>(process.port, "127.0.0.2");
                f.since = now;
                f.greeted = false;
            }
            // It services its connection only until it opens: after that it reads nothing.
            if (!f.peer->connected) f.peer->Service();
            if (f.peer->connected && !f.greeted) {
                f.peer->Send(hello);
                f.greeted = true;
            }
        }
        const long long due =
            std::chrono::duration_cast<std::chrono::milliseconds>(now - floodStart).count() * 4;
        for (; sent < due; ++sent) {
            Flooder& f = flooders[static_cast<std::size_t>(sent) % flooders.size()];
            if (f.greeted) f.peer->Send(request);
        }
    };

    std::vector<double> took;
    // Games one after another for three seconds of flood, eight at least.
    for (int game = 0; game < 8 || std::chrono::steady_clock::now() - floodStart < std::chrono::seconds(3); ++game) {
        SCOPED_TRACE(game);
        const auto began = std::chrono::steady_clock::now();
        Engine::RelayClientSettings s;
        s.port = process.port;
        Engine::RelayRoomClient host(s), guest(s);
        Recorder hostCalls, guestCalls;
        host.SetCallbacks(&hostCalls);
        guest.SetCallbacks(&guestCalls);
        host.SetNickname("host" + std::to_string(game));
        guest.SetNickname("guest" + std::to_string(game));
        const auto until = [&](const std::function<bool()>& done) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!done() && std::chrono::steady_clock::now() < deadline) {
                flood();
                host.Service();
                guest.Service();
                usleep(250);
            }
            return done();
        };
        host.ConnectUsingSettings();
        guest.ConnectUsingSettings();
        ASSERT_TRUE(until([&] { return host.IsConnected() && guest.IsConnected(); }));
        const std::string room = "G" + std::to_string(game);
        // A named room, as the game creates for a game among friends: unlisted, so random joins never land in it.
        host.CreateRoom(room, {.maxPlayers = 4, .isVisible = false, .isOpen = true});
        ASSERT_TRUE(until([&] { return host.InRoom(); }));
        guest.JoinRoom(room);
        ASSERT_TRUE(until([&] { return guest.InRoom(); }));
        guest.RaiseEvent(5, EventContent{game}, EventReceivers::Actors({1}), true);
        ASSERT_TRUE(until([&] { return !hostCalls.events.empty(); }));
        EXPECT_EQ(hostCalls.events[0].sender, guest.localMember().actorNumber);
        took.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
        host.Disconnect();
        guest.Disconnect();
    }
    const double floodSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - floodStart).count();
    const long peak = PeakKilobytes(process.pid);
    flooders.clear();
    stopReading();
    std::string last;
    process.Stop(last);
    std::sort(took.begin(), took.end());
    std::printf("relay under a flood of %lld room requests in %.1f s: peak memory %ld kB (%ld kB before the flood); "
                "%zu honest games took %.0f to %.0f ms (median %.0f ms)\n",
                sent, floodSeconds, peak, peakBefore, took.size(), took.front(), took.back(), took[took.size() / 2]);
    // Each connection may hold 2 MiB at most, and flooders are dropped long before that.
    EXPECT_LT(peak, 64 * 1024) << "kB";
    int droppedFlooders = 0;
    for (const std::string& line : logged)
        if (line.find("made more than 20 room requests a second") != std::string::npos) ++droppedFlooders;
    EXPECT_GT(droppedFlooders, 0);
}

TEST(RelayRunnerOptionsTest, TheRoomServiceAndTheRelayPortComeFromTheCommandLine) {
    std::string error;
    const auto defaults = RunnerOptions::Parse({}, error);
    ASSERT_TRUE(defaults);
    EXPECT_FALSE(defaults->relayRoomService);
    const auto relay = RunnerOptions::Parse(
        {"--job", "deathmatch", "--room", "R", "--room-service", "relay", "--relay-port", "9100"}, error);
    ASSERT_TRUE(relay) << error;
    EXPECT_TRUE(relay->relayRoomService);
    EXPECT_EQ(relay->relayPort, 9100);
    // The in-process service holds this process alone: a room on it could never be joined, so it is refused.
    EXPECT_FALSE(RunnerOptions::Parse({"--job", "deathmatch", "--room", "R", "--room-service", "inprocess"}, error));
    for (const auto& bad : std::vector<std::vector<std::string>>{{"--room-service", "tcp"},
                                                                 {"--relay-port", "0"},
                                                                 {"--relay-port", "65536"},
                                                                 {"--relay-port", "x"},
                                                                 {"--relay-port"}}) {
        error.clear();
        EXPECT_FALSE(RunnerOptions::Parse(bad, error)) << bad[0];
        EXPECT_FALSE(error.empty());
    }

    // A run with the relay installs the relay's client as the local peer's one, at the port given, and ends it when
    // its engine stops: nothing of the run's connection is left behind it.
    Engine::RoomService::Reset();
    // The command line names the relay only for a networked match; the run's own handling is the same for any job,
    // so a lifecycle run of one frame is given it here.
    auto run = RunnerOptions::Parse({"--job", "lifecycle", "--frames", "1", "--data", testing::TempDir() + "relay-runner"},
                                    error);
    ASSERT_TRUE(run) << error;
    run->relayRoomService = true;
    run->relayPort = 9100;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Runner::Run(*run), 0);
    testing::internal::GetCapturedStdout();
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("] room service: the relay at 127.0.0.1:9100"), std::string::npos) << logged;
    EXPECT_EQ(dynamic_cast<Engine::RelayRoomClient*>(&Engine::RoomService::client()), nullptr)
        << "the run's relay client ended with its engine";

    // A client the caller installs and holds itself is the local peer's until the caller lets it go; the closing
    // traffic line reports the installed client's figures.
    auto own = std::make_shared<Engine::RelayRoomClient>(Engine::RelayClientSettings{});
    Engine::RoomService::Install(own);
    EXPECT_EQ(&Engine::RoomService::client(), own.get());
    EXPECT_NE(Engine::RoomService::TrafficLine().find(" bytes/s on the wire in "), std::string::npos);
    Engine::RoomService::Install(nullptr);
    EXPECT_NE(&Engine::RoomService::client(), own.get());
    EXPECT_NE(Engine::RoomService::TrafficLine().find("in-process"), std::string::npos);
}

// A networked match whose relay does not answer names the relay's address, not only the room it could not make.
TEST(RelayRunnerOptionsTest, ARelayThatDoesNotAnswerIsNamedWithItsAddress) {
    std::uint16_t port = 0;
    {
        RelayTesting::RelayBackend gone(Engine::RelaySettings{});  // a port nobody listens at once it has stopped
        ASSERT_TRUE(gone.started);
        port = gone.relay.port();
    }
    Engine::RoomService::Reset();
    testing::internal::CaptureStdout();
    const int code = Runner::Main({"--job", "deathmatch", "--auto-bots", "--log-level", "error", "--room-service",
                                   "relay", "--relay-port", std::to_string(port), "--room", "GONE", "--host", "--data",
                                   testing::TempDir() + "relay-gone"});
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 1);
    EXPECT_NE(output.find("deathmatch: the relay at 127.0.0.1:" + std::to_string(port) + " does not answer"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("the room GONE could not be created"), std::string::npos) << output;
}

}  // namespace
