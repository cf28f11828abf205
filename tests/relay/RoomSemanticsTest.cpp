// The room service's semantics, each case run against the in-process service and against the relay over loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RoomBackends.h"
#include "engine/testing/EngineTest.h"

namespace {

using Engine::EventContent;
using Engine::EventReceivers;
using RelayTesting::Recorder;
using RelayTesting::Strings;

// Each value names one backend; MakeBackend turns it into a concrete service, so a new service
// needs a value here, a branch there and an entry in the instantiation at the end.
enum class Kind { InProcess, Relay };

// Owns one backend and the members connected through it. A case makes requests through the
// clients, pumps the backend so that they are handled and answered, and then compares what each
// member's Recorder holds. Since the expectations are the same for both services, a difference
// between the two shows up as a failure under one suffix only.
class RoomSemanticsTest : public Engine::Testing::EngineTest, public ::testing::WithParamInterface<Kind> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        MakeBackend(0);
    }
    void TearDown() override {
        // Members release their clients while the backend that made them still exists. The
        // implicit destruction would go the same way, because members is declared after backend.
        members.clear();
        backend.reset();
        EngineTest::TearDown();
    }
    // Replaces the whole service, so every Member reference obtained earlier dangles after this
    // call. The rate runs from 0, where no unreliable event is lost, to 1, where all of them are.
    // A relay that does not start is a fatal failure, which during SetUp keeps gtest from running
    // the test body.
    void MakeBackend(float unreliableDropRate) {
        members.clear();
        if (GetParam() == Kind::InProcess) {
            backend = std::make_unique<RelayTesting::InProcessBackend>(unreliableDropRate);
        } else {
            Engine::RelaySettings settings;
            // Far below the five seconds PumpUntil allows, so the relay gives up on a silently
            // vanished member well within that wait.
            settings.timeoutMs = 300;
            settings.unreliableDropRate = unreliableDropRate;
            auto relay = std::make_unique<RelayTesting::RelayBackend>(settings);
            ASSERT_TRUE(relay->started);
            backend = std::move(relay);
        }
    }

    // Held by unique_ptr in members, so its address stays put while the vector grows. Both the
    // reference handed to the test and the pointer to record given to the client depend on that.
    struct Member {
        std::shared_ptr<Engine::RoomClient> client;
        Recorder record;
        int actor() const { return client->localMember().actorNumber; }
        // Left at their default, the receivers are everyone else in the room, not the sender. The
        // call expects to be accepted, so tests of a refused event use client->RaiseEvent
        // directly.
        void Send(std::uint8_t code, const EventContent& content, const EventReceivers& receivers = {},
                  bool reliable = true) {
            EXPECT_TRUE(client->RaiseEvent(code, content, receivers, reliable));
        }
    };
    // The callbacks are set before connecting, so the first recorded call is OnConnectedToMaster.
    // The pump in here serves every client, not just the new one: requests that earlier members
    // made without pumping are handled by it too, and several tests rely on this.
    Member& Connected(const std::string& name) {
        auto m = std::make_unique<Member>();
        m->client = backend->AddClient();
        m->client->SetCallbacks(&m->record);
        m->client->SetNickname(name);
        EXPECT_TRUE(m->client->ConnectUsingSettings());
        backend->Pump();
        EXPECT_TRUE(m->client->IsConnected()) << name;
        members.push_back(std::move(m));
        return *members.back();
    }
    // A connected member that has created (first) or joined the room "ROOM".
    Member& InRoom(const std::string& name, bool create) {
        Member& m = Connected(name);
        // Checks only that the request was accepted for sending, not that the room was entered.
        // The answer comes with the pump, and a test may use this helper for a member that the
        // service then turns away.
        EXPECT_TRUE(create ? m.client->CreateRoom("ROOM", {}) : m.client->JoinRoom("ROOM"));
        backend->Pump();
        return m;
    }
    // Drops the calls, events and inviters recorded so far, typically the noise of setting up the
    // room. A Recorder's roomList survives it, so a list is proven fresh only by an
    // OnRoomListUpdate among the calls.
    void ClearCalls() {
        for (auto& m : members) m->record.Clear();
    }

    std::unique_ptr<RelayTesting::Backend> backend;
    std::vector<std::unique_ptr<Member>> members;
};

TEST_P(RoomSemanticsTest, ConnectCreateAndJoinGiveIncreasingActorsAndTheCreatorIsMaster) {
    // A bare client instead of Connected, because the test looks at the states between the steps,
    // before anything has been pumped.
    auto hostClient = backend->AddClient();
    Recorder hostCalls;
    hostClient->SetCallbacks(&hostCalls);
    hostClient->SetNickname("host");
    EXPECT_FALSE(hostClient->CreateRoom("ROOM", {})) << "refused at once before a connection";
    ASSERT_TRUE(hostClient->ConnectUsingSettings());
    EXPECT_FALSE(hostClient->IsConnected()) << "connected only once the callback is delivered";
    backend->Pump();
    ASSERT_TRUE(hostClient->IsConnected());
    ASSERT_TRUE(hostClient->CreateRoom("ROOM", {}));
    // Nothing has been pumped since the first CreateRoom, so a request still waiting for its
    // answer is enough to have the second one refused.
    EXPECT_FALSE(hostClient->CreateRoom("OTHER", {})) << "one room at a time";
    backend->Pump();
    Member& guest = InRoom("guest", false);

    EXPECT_EQ(hostCalls.calls,
              (Strings{"OnConnectedToMaster", "OnCreatedRoom", "OnJoinedRoom", "OnPlayerEnteredRoom 2"}));
    EXPECT_EQ(guest.record.calls, (Strings{"OnConnectedToMaster", "OnJoinedRoom"}));
    EXPECT_EQ(hostClient->localMember().actorNumber, 1);
    EXPECT_EQ(guest.actor(), 2);
    EXPECT_TRUE(hostClient->IsMasterClient());
    EXPECT_FALSE(guest.client->IsMasterClient());
    ASSERT_TRUE(guest.client->currentRoom());
    // The member list starts with the creator and has the later arrival behind it, and both sides
    // see the same order.
    ASSERT_EQ(guest.client->currentRoom()->members.size(), 2u);
    EXPECT_EQ(guest.client->currentRoom()->members[0].nickname, "host");
    EXPECT_TRUE(guest.client->currentRoom()->members[0].isMasterClient);
    ASSERT_EQ(hostClient->currentRoom()->members.size(), 2u);
    EXPECT_EQ(hostClient->currentRoom()->members[1].nickname, "guest");
    EXPECT_FALSE(hostClient->region().empty());
    // hostCalls is a local that dies at the end of this body, while the relay backend keeps its
    // own shared pointer to the client until TearDown. Without this line the client would be left
    // pointing at a destroyed recorder.
    hostClient->SetCallbacks(nullptr);
}

// Four members fill ROOM, so the fifth is refused. The other requests each hit a different
// obstacle: a name already taken, a name that does not exist, no room fit for a random join, and a
// closed room. Each has its own code.
TEST_P(RoomSemanticsTest, FailedRoomOperationsReportTheirCodes) {
    InRoom("a", true);
    InRoom("b", false);
    InRoom("c", false);
    InRoom("d", false);
    Member& fifth = InRoom("e", false);
    Member& taken = Connected("taken");
    taken.client->CreateRoom("ROOM", {});
    Member& missing = Connected("missing");
    missing.client->JoinRoom("room");  // names are matched exactly
    Member& closer = Connected("closer");
    closer.client->CreateRoom("SHUT", {.maxPlayers = 4, .isVisible = true, .isOpen = false});
    // SHUT must exist before the random and the direct join are tried, otherwise they would not
    // meet a closed room.
    backend->Pump();
    Member& random = Connected("random");
    random.client->JoinRandomRoom();  // the only open room is full, the other is closed
    Member& shut = Connected("shut");
    shut.client->JoinRoom("SHUT");
    backend->Pump();

    // Opening a room also sends the lobby's list, so each failure is looked for among the calls.
    auto heard = [](const Member& m, const std::string& call) {
        return std::find(m.record.calls.begin(), m.record.calls.end(), call) != m.record.calls.end();
    };
    EXPECT_TRUE(heard(fifth, "OnJoinRoomFailed 32765"));
    EXPECT_FALSE(fifth.client->InRoom());
    EXPECT_TRUE(heard(taken, "OnCreateRoomFailed 32766"));
    EXPECT_FALSE(taken.client->InRoom());
    EXPECT_TRUE(heard(missing, "OnJoinRoomFailed 32758"));
    EXPECT_TRUE(heard(random, "OnJoinRandomFailed 32760"));
    EXPECT_TRUE(heard(shut, "OnJoinRoomFailed 32767"));
    // members[0] is "a", the creator; its view still counts four, so the refused fifth left no
    // trace in the room.
    EXPECT_EQ(members[0]->client->currentRoom()->members.size(), 4u);
    // A refused request leaves the client free to ask again.
    EXPECT_TRUE(taken.client->CreateRoom("FREE", {}));
    backend->Pump();
    EXPECT_TRUE(taken.client->InRoom());
}

// A limit of 9 comes back as 4, while a limit below the cap is kept: PAIR holds its creator and
// partner, 2 of 2, and the third to ask gets the same code as for any full room.
TEST_P(RoomSemanticsTest, ThePlayerLimitIsClampedToFour) {
    Member& host = Connected("host");
    host.client->CreateRoom("ROOM", {.maxPlayers = 9});
    backend->Pump();
    EXPECT_EQ(host.client->currentRoom()->maxPlayers, 4);
    Member& two = Connected("two");
    two.client->CreateRoom("PAIR", {.maxPlayers = 2});
    backend->Pump();
    InRoom("x", false);
    Member& partner = Connected("partner");
    partner.client->JoinRoom("PAIR");
    Member& third = Connected("third");
    // Partner's join has to be settled before third asks, so that it is certain which of them gets
    // the last place.
    backend->Pump();
    third.client->JoinRoom("PAIR");
    backend->Pump();
    EXPECT_TRUE(partner.client->InRoom());
    EXPECT_EQ(third.record.calls.back(), "OnJoinRoomFailed 32765");
}

TEST_P(RoomSemanticsTest, RandomJoinFindsOnlyListedOpenRoomsAndTheLobbyHearsListedOnes) {
    Member& hidden = Connected("hidden");
    hidden.client->CreateRoom("HIDE", {.maxPlayers = 4, .isVisible = false, .isOpen = true});
    Member& listed = Connected("listed");
    Member& lobby = Connected("lobby");
    // Removes the lobby member's own connection call, so that the comparison below sees only what
    // opening LIST caused.
    lobby.record.Clear();
    listed.client->CreateRoom("LIST", {});
    backend->Pump();
    EXPECT_EQ(lobby.record.calls, (Strings{"OnRoomListUpdate"}));
    ASSERT_EQ(lobby.record.roomList.size(), 1u) << "the lobby lists only listed rooms";
    EXPECT_EQ(lobby.record.roomList[0].name, "LIST");
    ASSERT_EQ(lobby.record.roomList[0].members.size(), 1u);
    EXPECT_EQ(lobby.record.roomList[0].members[0].nickname, "listed");
    Member& seeker = Connected("seeker");
    seeker.client->JoinRandomRoom();
    backend->Pump();
    ASSERT_TRUE(seeker.client->InRoom());
    // HIDE is open and has free places too, so only its being unlisted keeps the random join away
    // from it.
    EXPECT_EQ(seeker.client->currentRoom()->name, "LIST");
    // The last member out closes the room, and the lobby hears it.
    lobby.record.Clear();
    listed.client->Disconnect();
    seeker.client->Disconnect();
    backend->Pump();
    // Two members leave but exactly one update is expected, and its list is empty because HIDE,
    // still open, is not shown.
    EXPECT_EQ(lobby.record.calls, (Strings{"OnRoomListUpdate"}));
    EXPECT_TRUE(lobby.record.roomList.empty());
}

// Sends one run of events with different receivers and kinds of content, then checks the totals.
// The host gets the 20 to all others, the one to the master and the one listing it: 22. Member b
// gets the 20 and the three addressed to it: 23. The sender gets only the one that lists itself.
TEST_P(RoomSemanticsTest, ReliableEventsArriveInOrderOnceWithTheirSender) {
    Member& host = InRoom("host", true);
    Member& a = InRoom("a", false);
    Member& b = InRoom("b", false);
    ClearCalls();
    for (int i = 0; i < 20; ++i) a.Send(6, EventContent{i});
    a.Send(7, EventContent{9}, EventReceivers::MasterClient());
    // The zero and the 255 show that bytes pass unchanged and that a zero does not end the
    // content; the empty string in the next event does the same for lists of strings.
    a.Send(8, EventContent{std::vector<std::uint8_t>{1, 2, 0, 255}}, EventReceivers::Actors({b.actor()}));
    a.Send(1, EventContent{Strings{"2", "Ann", "", "3"}}, EventReceivers::Actors({host.actor(), a.actor()}));
    // No member has actor number 99. The unknown receiver is passed over and b still gets the
    // event.
    a.Send(2, EventContent{std::vector<std::int32_t>{-7, 1 << 30}}, EventReceivers::Actors({b.actor(), 99}));
    a.Send(3, EventContent{}, EventReceivers::Actors({b.actor()}));
    backend->Pump();

    ASSERT_EQ(host.record.events.size(), 22u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(std::get<std::int32_t>(host.record.events[i].content), i);
        EXPECT_EQ(host.record.events[i].sender, a.actor());
    }
    EXPECT_EQ(host.record.events[20].code, 7);
    EXPECT_EQ(host.record.events[21].code, 1);
    EXPECT_EQ(std::get<Strings>(host.record.events[21].content), (Strings{"2", "Ann", "", "3"}));
    ASSERT_EQ(b.record.events.size(), 23u);
    EXPECT_EQ(std::get<std::vector<std::uint8_t>>(b.record.events[20].content),
              (std::vector<std::uint8_t>{1, 2, 0, 255}));
    EXPECT_EQ(std::get<std::vector<std::int32_t>>(b.record.events[21].content),
              (std::vector<std::int32_t>{-7, 1 << 30}));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(b.record.events[22].content));
    ASSERT_EQ(a.record.events.size(), 1u) << "Others never includes the sender; a listed sender hears itself";
    EXPECT_EQ(a.record.events[0].code, 1);
}

// Several members raising reliable and unreliable events in one frame, as a match's peers do: every receiver gets
// each sender's reliable events in order, every unreliable one (no loss is set), each with its sender, and what was
// raised just before leaving still arrives before the departure.
TEST_P(RoomSemanticsTest, EventsOfOneFrameFromSeveralSendersKeepEachSendersOrder) {
    Member& host = InRoom("host", true);
    Member& a = InRoom("a", false);
    Member& b = InRoom("b", false);
    // Taken while b is in the room, since actor() reads the client's current state and b
    // disconnects before the checks.
    const int bActor = b.actor();
    ClearCalls();
    for (int i = 0; i < 12; ++i) {
        a.Send(6, EventContent{i});
        // Each sender counts from its own base, 0, 100 or 200, so an event credited to the wrong
        // sender would break the expected sequence.
        b.Send(6, EventContent{100 + i});
        a.Send(5, EventContent{std::vector<std::uint8_t>(62, static_cast<std::uint8_t>(i))}, {}, false);
        host.Send(6, EventContent{200 + i}, EventReceivers::Actors({a.actor(), b.actor()}));
    }
    b.Send(7, EventContent{-1});
    b.client->Disconnect();
    backend->Pump();

    struct Seen {
        std::vector<int> reliable;
        int unreliable = 0;
    };
    // Sorts one receiver's events by sender. Reliable values keep their order of arrival, while
    // unreliable ones are only counted because their order is not promised. How the senders
    // interleave is left unchecked.
    auto bySender = [](const Recorder& record) {
        std::map<int, Seen> seen;
        for (const auto& e : record.events) {
            if (e.code == 5) ++seen[e.sender].unreliable;
            if (e.code == 6 || e.code == 7) seen[e.sender].reliable.push_back(std::get<std::int32_t>(e.content));
        }
        return seen;
    };
    auto sequence = [](int from, int count) {
        std::vector<int> values;
        for (int i = 0; i < count; ++i) values.push_back(from + i);
        return values;
    };
    // b's full sequence is 100 to 111 followed by the -1 it raised just before disconnecting.
    std::vector<int> fromB = sequence(100, 12);
    fromB.push_back(-1);
    auto atHost = bySender(host.record);
    EXPECT_EQ(atHost[a.actor()].reliable, sequence(0, 12));
    EXPECT_EQ(atHost[a.actor()].unreliable, 12);
    EXPECT_EQ(atHost[bActor].reliable, fromB) << "b's last event, raised just before it left";
    auto atA = bySender(a.record);
    EXPECT_EQ(atA[host.actor()].reliable, sequence(200, 12));
    EXPECT_EQ(atA[bActor].reliable, fromB);
    const auto& calls = host.record.calls;
    const auto left = std::find(calls.begin(), calls.end(), "OnPlayerLeftRoom " + std::to_string(bActor));
    ASSERT_NE(left, calls.end());
    // The search starts at the departure, so it finds the last event only if that came too late.
    EXPECT_EQ(std::find(left, calls.end(), "OnEvent 7 from " + std::to_string(bActor)), calls.end())
        << "the departure comes after the member's last event";
}

TEST_P(RoomSemanticsTest, UnreliableEventsArriveWithTheirSenderUnlessLost) {
    Member& host = InRoom("host", true);
    Member& guest = InRoom("guest", false);
    ClearCalls();
    for (int i = 0; i < 3; ++i) guest.Send(5, EventContent{i}, {}, false);
    backend->Pump();
    std::vector<int> got;
    for (const auto& e : host.record.events) {
        got.push_back(std::get<std::int32_t>(e.content));
        EXPECT_EQ(e.sender, guest.actor());
    }
    std::sort(got.begin(), got.end());  // unreliable ones are not kept in order
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2}));

    // From here on host and guest refer to destroyed members, hence the new names below.
    MakeBackend(1);
    Member& host2 = InRoom("host", true);
    Member& guest2 = InRoom("guest", false);
    ClearCalls();
    for (int i = 0; i < 3; ++i) guest2.Send(5, EventContent{i}, {}, false);
    // Raised after the three unreliable events; its arrival shows that the drop rate does not
    // touch reliable ones and that the connection itself works.
    guest2.Send(6, EventContent{7});
    backend->Pump();
    ASSERT_EQ(host2.record.events.size(), 1u) << "every unreliable one lost, the reliable one kept";
    EXPECT_EQ(host2.record.events[0].code, 6);
}

// Actors 1, 2 and 3 are in the room and 1 leaves, so 2 takes over. The others hear of the new
// master before they hear of the departure, and the exact comparison fixes that order.
TEST_P(RoomSemanticsTest, TheLowestRemainingActorBecomesMasterWhenTheMasterLeaves) {
    Member& host = InRoom("host", true);
    Member& second = InRoom("second", false);
    Member& third = InRoom("third", false);
    ClearCalls();
    host.client->Disconnect();
    // Disconnect takes effect on the leaver's own side at once, without a pump; only the others
    // have to wait for one.
    EXPECT_FALSE(host.client->IsConnected());
    EXPECT_FALSE(host.client->InRoom());
    backend->Pump();
    EXPECT_EQ(host.record.calls, (Strings{"OnDisconnected 13"}));
    const Strings expected{"OnMasterClientSwitched 2", "OnPlayerLeftRoom 1"};
    EXPECT_EQ(second.record.calls, expected);
    EXPECT_EQ(third.record.calls, expected);
    EXPECT_TRUE(second.client->IsMasterClient());
    EXPECT_FALSE(third.client->IsMasterClient());
    ASSERT_EQ(third.client->currentRoom()->members.size(), 2u);
    EXPECT_TRUE(third.client->currentRoom()->members[0].isMasterClient);
    // A newcomer takes the next actor number, never a departed one's.
    Member& late = InRoom("late", false);
    // Two members remain, but 1 to 3 have been given out, so the newcomer gets 4.
    EXPECT_EQ(late.actor(), 4);
}

// Covers both ends of a membership: an event on its way to a member that leaves is dropped, and
// one raised before a member joined is not replayed to it.
TEST_P(RoomSemanticsTest, NoEventOfARoomLeftOrNotYetJoined) {
    Member& host = InRoom("host", true);
    Member& guest = InRoom("guest", false);
    ClearCalls();
    host.Send(6, EventContent{1});
    guest.client->Disconnect();  // before the event is delivered
    backend->Pump();
    EXPECT_EQ(guest.record.calls, (Strings{"OnDisconnected 13"}));

    Member& late = Connected("late");
    backend->Pump();
    host.Send(6, EventContent{2});  // raised before the newcomer is in
    // Lets the second event run its course before the join is requested, so that the two cannot
    // overlap.
    backend->Pump();
    late.client->JoinRoom("ROOM");
    backend->Pump();
    host.Send(6, EventContent{3});
    backend->Pump();
    ASSERT_EQ(late.record.events.size(), 1u);
    EXPECT_EQ(std::get<std::int32_t>(late.record.events[0].content), 3);
    EXPECT_EQ(late.record.calls, (Strings{"OnConnectedToMaster", "OnJoinedRoom", "OnEvent 6 from 1"}));
    EXPECT_FALSE(guest.client->RaiseEvent(6, EventContent{4}, {}, true)) << "no room, no event";
}

// The same client object is used again. The room stays open because the host is still in it, and
// the returning guest gets actor 3, not its former 2.
TEST_P(RoomSemanticsTest, AClientThatDisconnectedConnectsAgainAndRejoinsAsANewActor) {
    Member& host = InRoom("host", true);
    Member& guest = InRoom("guest", false);
    guest.client->Disconnect();
    backend->Pump();
    ClearCalls();
    ASSERT_TRUE(guest.client->ConnectUsingSettings());
    backend->Pump();
    ASSERT_TRUE(guest.client->IsConnected());
    ASSERT_TRUE(guest.client->JoinRoom("ROOM"));
    backend->Pump();
    EXPECT_EQ(guest.record.calls, (Strings{"OnConnectedToMaster", "OnJoinedRoom"}));
    EXPECT_EQ(host.record.calls, (Strings{"OnPlayerEnteredRoom 3"}));
    EXPECT_EQ(guest.actor(), 3);
    guest.Send(6, EventContent{1});
    backend->Pump();
    ASSERT_EQ(host.record.events.size(), 1u);
    EXPECT_EQ(host.record.events[0].sender, 3);
}

TEST_P(RoomSemanticsTest, ALostMemberHearsNothingMoreAndTheOthersSeeItLeave) {
    Member& host = InRoom("host", true);
    Member& lost = InRoom("lost", false);
    Member& other = InRoom("other", false);
    ClearCalls();
    backend->Lose(*lost.client);
    // The lost client refuses at once, before the others have noticed anything.
    EXPECT_FALSE(lost.client->RaiseEvent(1, EventContent{1}, {}, true));
    host.Send(1, EventContent{Strings{"x"}});
    // A plain Pump stops once traffic has been quiet for 15 short rounds, likely before the
    // relay's 300 ms timeout. The host does not hear its own event, so its first call can only be
    // the departure, and waiting for that means waiting out the timeout.
    ASSERT_TRUE(backend->PumpUntil([&] { return !host.record.calls.empty() && !other.record.calls.empty(); }));
    backend->Pump();
    EXPECT_EQ(host.record.calls, (Strings{"OnPlayerLeftRoom 2"}));
    // No master switch appears, because actor 1, the master, is still there.
    EXPECT_EQ(other.record.calls, (Strings{"OnEvent 1 from 1", "OnPlayerLeftRoom 2"}));
    EXPECT_TRUE(lost.record.calls.empty());
    EXPECT_EQ(host.client->currentRoom()->members.size(), 2u);
}

// Invitations stand in for the platform's friends service: they go by nickname to the connected player of it, in a
// room or not, and to nobody else; the room need not exist.
TEST_P(RoomSemanticsTest, AnInvitationReachesThePlayerOfTheNameAndNobodyElse) {
    Member& host = InRoom("host", true);
    Member& ann = Connected("Ann");
    Member& cat = InRoom("Cat", false);
    Member& bob = Connected("Bob");
    ClearCalls();
    // True means only that the request went out; whether anyone was reached is known later, from
    // the callbacks.
    EXPECT_TRUE(host.client->SendInvitation("Ann", "ROOM"));
    EXPECT_TRUE(host.client->SendInvitation("Cat", "ROOM"));
    EXPECT_TRUE(backend->PumpUntil([&] { return !ann.record.calls.empty() && !cat.record.calls.empty(); }));
    // Another round after the expected calls, so that a stray invitation to Bob or an answer to
    // the host would have time to show.
    backend->Pump();
    EXPECT_EQ(ann.record.calls, (Strings{"OnInvitation ROOM"}));
    EXPECT_EQ(cat.record.calls, (Strings{"OnInvitation ROOM"}));
    EXPECT_EQ(ann.record.inviters, (Strings{"host"})) << "each names its inviter";
    EXPECT_EQ(cat.record.inviters, (Strings{"host"}));
    EXPECT_TRUE(bob.record.calls.empty());
    EXPECT_TRUE(host.record.calls.empty()) << "a reached invitation answers nothing";

    // Inviting one's own name reaches nobody.
    ClearCalls();
    // The sender is left out of the search for the name, so Ann gets the same answer as for a name
    // nobody has, and only she gets it.
    EXPECT_TRUE(ann.client->SendInvitation("Ann", "GONE"));
    EXPECT_TRUE(backend->PumpUntil([&] { return !ann.record.calls.empty(); }));
    EXPECT_EQ(ann.record.calls, (Strings{"OnErrorInfo " + Engine::NoPlayerNamed("Ann")}));
    EXPECT_TRUE(cat.record.calls.empty());

    ClearCalls();
    EXPECT_TRUE(bob.client->SendInvitation("Nobody", "ROOM"));
    EXPECT_TRUE(backend->PumpUntil([&] { return !bob.record.calls.empty(); }));
    EXPECT_EQ(bob.record.calls, (Strings{"OnErrorInfo " + Engine::NoPlayerNamed("Nobody")}));

    // Without a connection nothing goes out.
    auto offline = backend->AddClient();
    // This client was added but never connected, so both requests are refused on the spot.
    EXPECT_FALSE(offline->SendInvitation("Ann", "ROOM"));
    EXPECT_FALSE(offline->RequestRoomList());
}

// The local-network screen's listing: asked for, it comes to the asker alone and shows the listed rooms only.
TEST_P(RoomSemanticsTest, AnAskedForRoomListComesToTheAskerAloneWithTheListedRooms) {
    Member& hidden = Connected("hidden");
    hidden.client->CreateRoom("HIDE", {.maxPlayers = 4, .isVisible = false, .isOpen = true});
    Member& listed = Connected("listed");
    listed.client->CreateRoom("LIST", {.maxPlayers = 2, .isVisible = true, .isOpen = true});
    backend->Pump();
    Member& asker = Connected("asker");
    Member& other = Connected("other");
    ClearCalls();
    EXPECT_TRUE(asker.client->RequestRoomList());
    EXPECT_TRUE(backend->PumpUntil([&] { return !asker.record.calls.empty(); }));
    // Gives a list wrongly sent to the other member time to arrive before its silence is checked.
    backend->Pump();
    EXPECT_EQ(asker.record.calls, (Strings{"OnRoomListUpdate"}));
    ASSERT_EQ(asker.record.roomList.size(), 1u);
    EXPECT_EQ(asker.record.roomList[0].name, "LIST");
    EXPECT_EQ(asker.record.roomList[0].maxPlayers, 2);
    ASSERT_EQ(asker.record.roomList[0].members.size(), 1u);
    EXPECT_EQ(asker.record.roomList[0].members[0].nickname, "listed");
    EXPECT_TRUE(other.record.calls.empty());
}

// Each case runs once per service, with the name returned by the lambda as its suffix, so a
// failure shows which service it came from.
INSTANTIATE_TEST_SUITE_P(Services, RoomSemanticsTest, ::testing::Values(Kind::InProcess, Kind::Relay),
                         [](const auto& info) { return info.param == Kind::InProcess ? "InProcess" : "Relay"; });

}  // namespace
