// The in-process room service: rooms and their codes, delivery guarantees, the master hand-over and injected faults.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/network/InProcessRoomService.h"
#include "engine/network/RoomService.h"
#include "engine/testing/EngineTest.h"

namespace {

using Engine::EventContent;
using Engine::EventReceivers;
using Engine::InProcessRoomService;
using Engine::ScriptedMember;
using Strings = std::vector<std::string>;

// Runs scripted members against one in-process service and compares the callbacks and events each
// has logged. Requests only take effect for the members when the service is pumped, so a test
// makes its calls, pumps, then looks. The usual path is Member, a connection, a pump, a create or
// join, and another pump, which InRoom bundles. Tests then call ClearCalls, so that their exact
// comparisons cover only what follows the set-up.
class RoomServiceTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // RoomService is reached through static calls, so its state would outlast a single test;
        // the reset comes before the test body touches it.
        Engine::RoomService::Reset();
    }

    ScriptedMember& Member(const std::string& name) {
        // Each member has its own heap allocation, because tests hold several of these references
        // at once and a growing vector would otherwise move the members away from under them.
        members.push_back(std::make_unique<ScriptedMember>(service, name));
        return *members.back();
    }
    // A connected member that has created (first) or joined the room "ROOM".
    ScriptedMember& InRoom(const std::string& name, bool create) {
        ScriptedMember& m = Member(name);
        m.client().ConnectUsingSettings();
        // The connection has to be delivered first, since a room request made before it is refused
        // at once.
        service.Pump();
        if (create)
            m.client().CreateRoom("ROOM", {});
        else
            m.client().JoinRoom("ROOM");
        // The outcome is not asserted here, so the helper also serves members whose join is meant
        // to fail, such as a fifth one in a full room.
        service.Pump();
        return m;
    }
    // Empties both logs of every member but leaves connections, rooms and actor numbers as they
    // are.
    void ClearCalls() {
        for (auto& m : members) {
            m->calls.clear();
            m->events.clear();
        }
    }

    // Declared before the members, so it is destroyed after them and outlives every client made
    // from it.
    InProcessRoomService service;
    std::vector<std::unique_ptr<ScriptedMember>> members;
};

TEST_F(RoomServiceTest, ConnectCreateAndJoinGiveIncreasingActorsAndTheCreatorIsMaster) {
    ScriptedMember& host = Member("host");
    EXPECT_FALSE(host.client().CreateRoom("ROOM", {})) << "refused at once before a connection";
    ASSERT_TRUE(host.client().ConnectUsingSettings());
    EXPECT_FALSE(host.client().IsConnected()) << "connected only once the callback is delivered";
    service.Pump();
    EXPECT_TRUE(host.client().IsConnected());
    ASSERT_TRUE(host.client().CreateRoom("ROOM", {}));
    service.Pump();
    // The pump inside InRoom serves the whole service, so the host hears of the guest's entry here
    // as well, as its last logged call.
    ScriptedMember& guest = InRoom("guest", false);

    EXPECT_EQ(host.calls,
              (Strings{"OnConnectedToMaster", "OnCreatedRoom", "OnJoinedRoom", "OnPlayerEnteredRoom 2"}));
    EXPECT_EQ(guest.calls, (Strings{"OnConnectedToMaster", "OnJoinedRoom"}));
    EXPECT_EQ(host.actorNumber(), 1);
    EXPECT_EQ(guest.actorNumber(), 2);
    EXPECT_TRUE(host.client().IsMasterClient());
    EXPECT_FALSE(guest.client().IsMasterClient());
    ASSERT_TRUE(guest.client().currentRoom());
    EXPECT_EQ(guest.client().currentRoom()->members.size(), 2u);
    EXPECT_EQ(guest.client().currentRoom()->members[0].nickname, "host");
    EXPECT_TRUE(guest.client().currentRoom()->members[0].isMasterClient);
}

TEST_F(RoomServiceTest, TheCreatorMayHearJoinedBeforeCreated) {
    // Has to be set before InRoom, whose second pump already delivers both callbacks.
    service.createdBeforeJoined = false;
    ScriptedMember& host = InRoom("host", true);
    EXPECT_EQ(host.calls, (Strings{"OnConnectedToMaster", "OnJoinedRoom", "OnCreatedRoom"}));
}

// Members a to d fill the room, as a room made with default options holds four. The fifth join,
// the taken name, the name in the wrong case and the random join with no free room each end in a
// code of their own, and none of them changes the room.
TEST_F(RoomServiceTest, FailedRoomOperationsReportTheirCodes) {
    InRoom("a", true);
    InRoom("b", false);
    InRoom("c", false);
    InRoom("d", false);
    ScriptedMember& fifth = InRoom("e", false);
    ScriptedMember& taken = Member("taken");
    taken.client().ConnectUsingSettings();
    service.Pump();
    taken.client().CreateRoom("ROOM", {});
    ScriptedMember& missing = Member("missing");
    missing.client().ConnectUsingSettings();
    service.Pump();
    missing.client().JoinRoom("room");  // names are matched exactly
    service.Pump();
    ScriptedMember& random = Member("random");
    random.client().ConnectUsingSettings();
    service.Pump();
    random.client().JoinRandomRoom();  // the only room is full
    service.Pump();

    EXPECT_EQ(fifth.calls.back(), "OnJoinRoomFailed 32765");
    EXPECT_FALSE(fifth.client().InRoom());
    EXPECT_EQ(taken.calls.back(), "OnCreateRoomFailed 32766");
    EXPECT_EQ(missing.calls.back(), "OnJoinRoomFailed 32758");
    EXPECT_EQ(random.calls.back(), "OnJoinRandomFailed 32760");
    EXPECT_EQ(service.rooms().size(), 1u);
    EXPECT_EQ(service.rooms()[0].members.size(), 4u);
}

TEST_F(RoomServiceTest, RandomJoinFindsOnlyListedOpenRooms) {
    ScriptedMember& hidden = Member("hidden");
    hidden.client().ConnectUsingSettings();
    service.Pump();
    // Created before the lobby member connects. That member's log must later hold a single list
    // update, so the hidden room may not cause one of its own.
    hidden.client().CreateRoom("HIDE", {.maxPlayers = 4, .isVisible = false, .isOpen = true});
    ScriptedMember& listed = Member("listed");
    listed.client().ConnectUsingSettings();
    service.Pump();
    ScriptedMember& lobby = Member("lobby");
    lobby.client().ConnectUsingSettings();
    service.Pump();
    listed.client().CreateRoom("LIST", {});
    service.Pump();
    EXPECT_EQ(lobby.calls, (Strings{"OnConnectedToMaster", "OnRoomListUpdate"}));
    ASSERT_EQ(lobby.roomList.size(), 1u) << "the lobby lists only listed rooms";
    EXPECT_EQ(lobby.roomList[0].name, "LIST");
    ScriptedMember& seeker = Member("seeker");
    seeker.client().ConnectUsingSettings();
    service.Pump();
    seeker.client().JoinRandomRoom();
    service.Pump();
    ASSERT_TRUE(seeker.client().InRoom());
    EXPECT_EQ(seeker.client().currentRoom()->name, "LIST");
}

// Sends five events to the others, one to the master and one to a chosen actor, all before a
// single pump. Host and b each get the five plus the one aimed at them, six in all, with the aimed
// one last because it was sent last.
TEST_F(RoomServiceTest, ReliableEventsArriveInOrderOnceWithTheirSender) {
    ScriptedMember& host = InRoom("host", true);
    ScriptedMember& a = InRoom("a", false);
    ScriptedMember& b = InRoom("b", false);
    ClearCalls();
    service.unreliable = {.dropRate = 1, .duplicateRate = 1, .reorder = true, .delayPumps = 3};  // reliable is immune
    for (int i = 0; i < 5; ++i) a.Send(6, EventContent{i});
    a.Send(7, EventContent{9}, EventReceivers::MasterClient());
    a.Send(8, EventContent{std::vector<std::uint8_t>{1, 2}}, EventReceivers::Actors({b.actorNumber()}));
    service.Pump();

    ASSERT_EQ(host.events.size(), 6u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(std::get<std::int32_t>(host.events[i].content), i);
        EXPECT_EQ(host.events[i].sender, a.actorNumber());
    }
    EXPECT_EQ(host.events[5].code, 7);
    ASSERT_EQ(b.events.size(), 6u);
    EXPECT_EQ(b.events[5].code, 8);
    EXPECT_EQ(std::get<std::vector<std::uint8_t>>(b.events[5].content), (std::vector<std::uint8_t>{1, 2}));
    EXPECT_TRUE(a.events.empty()) << "Others never includes the sender";
}

// One fault setting, how many pumps follow the sends, and the event numbers the host should have
// by then, in order of arrival.
struct UnreliableCase {
    const char* name;
    InProcessRoomService::UnreliableFaults faults;
    int pumps;
    std::vector<int> expected;
};

class UnreliableFaultTest : public RoomServiceTest, public ::testing::WithParamInterface<UnreliableCase> {};

TEST_P(UnreliableFaultTest, FaultsShapeWhatArrives) {
    const UnreliableCase& c = GetParam();
    ScriptedMember& host = InRoom("host", true);
    ScriptedMember& guest = InRoom("guest", false);
    ClearCalls();
    service.unreliable = c.faults;
    // The last argument makes the event unreliable, which the faults need to act on it. All three
    // are waiting before the first pump, so reordering has a batch to turn round: 0, 1, 2 arrives
    // as 2, 1, 0.
    for (int i = 0; i < 3; ++i) guest.Send(5, EventContent{i}, {}, false);
    for (int i = 0; i < c.pumps; ++i) service.Pump();
    std::vector<int> got;
    for (const auto& e : host.events) got.push_back(std::get<std::int32_t>(e.content));
    EXPECT_EQ(got, c.expected);
}

// A delay of 2 lets two pumps pass and delivers on the third, hence the last two cases. The
// dropped case pumps twice, so an event that was merely one pump late would show up. Duplicates
// come next to their originals, not after the whole batch.
INSTANTIATE_TEST_SUITE_P(
    Faults, UnreliableFaultTest,
    ::testing::Values(UnreliableCase{"none", {}, 1, {0, 1, 2}},
                      UnreliableCase{"dropped", {.dropRate = 1}, 2, {}},
                      UnreliableCase{"duplicated", {.duplicateRate = 1}, 1, {0, 0, 1, 1, 2, 2}},
                      UnreliableCase{"reordered", {.reorder = true}, 1, {2, 1, 0}},
                      UnreliableCase{"delayed, not yet", {.delayPumps = 2}, 2, {}},
                      UnreliableCase{"delayed, then due", {.delayPumps = 2}, 3, {0, 1, 2}}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so
        // "delayed, not yet" becomes "delayed__not_yet". Names must also stay distinct after this
        // replacement.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(RoomServiceTest, HalfTheEventsAreDroppedAtAHalfRate) {
    ScriptedMember& host = InRoom("host", true);
    ScriptedMember& guest = InRoom("guest", false);
    ClearCalls();
    service.unreliable.dropRate = 0.5f;
    for (int i = 0; i < 400; ++i) guest.Send(5, EventContent{i}, {}, false);
    service.Pump();
    // With independent drops, 400 events at one half give 200 on average with a standard deviation
    // of 10. The bounds lie five deviations away on either side, so chance alone hardly ever fails
    // the test.
    EXPECT_GT(host.events.size(), 150u);
    EXPECT_LT(host.events.size(), 250u);
}

// The order set on the service and the two callbacks that every remaining member should then log.
struct HandOverCase {
    InProcessRoomService::HandOverOrder order;
    Strings expected;
};

class HandOverTest : public RoomServiceTest, public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(HandOverTest, TheLowestRemainingActorBecomesMasterInTheChosenOrder) {
    service.handOverOrder = GetParam().order;
    ScriptedMember& host = InRoom("host", true);
    ScriptedMember& second = InRoom("second", false);
    ScriptedMember& third = InRoom("third", false);
    ClearCalls();
    // Actor 1 leaves, so 2 is the lowest left and takes over from it. The leaver hears only its
    // own disconnection, while both others hear the same two callbacks in the same order.
    host.client().Disconnect();
    service.Pump();
    EXPECT_EQ(host.calls, (Strings{"OnDisconnected 13"}));
    EXPECT_EQ(second.calls, GetParam().expected);
    EXPECT_EQ(third.calls, GetParam().expected);
    EXPECT_TRUE(second.client().IsMasterClient());
    EXPECT_FALSE(third.client().IsMasterClient());
    // With the host gone from the list, the first entry is the new master, also as seen by a
    // member that is not master itself.
    EXPECT_TRUE(third.client().currentRoom()->members[0].isMasterClient);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, HandOverTest,
    ::testing::Values(HandOverCase{InProcessRoomService::HandOverOrder::MasterSwitchedFirst,
                                   {"OnMasterClientSwitched 2", "OnPlayerLeftRoom 1"}},
                      HandOverCase{InProcessRoomService::HandOverOrder::LeftFirst,
                                   {"OnPlayerLeftRoom 1", "OnMasterClientSwitched 2"}}));

TEST_F(RoomServiceTest, ALostMemberHearsNothingAndLeavesAfterTheDelay) {
    service.lostMemberDelayPumps = 2;
    ScriptedMember& host = InRoom("host", true);
    ScriptedMember& lost = InRoom("lost", false);
    ClearCalls();
    service.LoseMember(lost.client());
    host.Send(1, EventContent{Strings{"x"}});
    // The lost member's own sends are refused at once, although it has had no callback telling it
    // that it is cut off.
    EXPECT_FALSE(lost.client().RaiseEvent(1, EventContent{1}, {}, true));
    service.Pump();
    // A delay of 2 keeps the host uninformed through two pumps; the third one removes the lost
    // member and reports it.
    service.Pump();
    EXPECT_TRUE(host.calls.empty());
    service.Pump();
    EXPECT_EQ(host.calls, (Strings{"OnPlayerLeftRoom 2"}));
    EXPECT_TRUE(lost.calls.empty());
    EXPECT_EQ(service.rooms()[0].members.size(), 1u);
}

TEST_F(RoomServiceTest, AnyDisconnectCauseCanBeInjected) {
    for (int cause : {0, 3, 5, 13, 22}) {
        SCOPED_TRACE(cause);
        ScriptedMember& m = InRoom("m" + std::to_string(cause), members.empty());
        // Drops the connect and room callbacks, so that the comparison below holds the injected
        // cause alone.
        m.calls.clear();
        service.Drop(m.client(), cause);
        service.Pump();
        EXPECT_EQ(m.calls, (Strings{"OnDisconnected " + std::to_string(cause)}));
        EXPECT_FALSE(m.client().IsConnected());
        EXPECT_FALSE(m.client().InRoom());
        // Drop has left the member disconnected, so it can connect again. The injected cause then
        // arrives in place of OnConnectedToMaster, and the member stays unconnected.
        service.FailNextConnect(m.client(), cause);
        m.calls.clear();
        m.client().ConnectUsingSettings();
        service.Pump();
        EXPECT_EQ(m.calls, (Strings{"OnDisconnected " + std::to_string(cause)}));
        EXPECT_FALSE(m.client().IsConnected());
    }
}

TEST_F(RoomServiceTest, NoEventOfARoomLeftOrNotYetJoined) {
    ScriptedMember& host = InRoom("host", true);
    ScriptedMember& guest = InRoom("guest", false);
    ClearCalls();
    host.Send(6, EventContent{1});
    guest.client().Disconnect();  // before the pump delivers the event
    service.Pump();
    EXPECT_EQ(guest.calls, (Strings{"OnDisconnected 13"}));

    ScriptedMember& late = Member("late");
    late.client().ConnectUsingSettings();
    service.Pump();
    host.Send(6, EventContent{2});  // raised before the newcomer is in
    // The join and the events around it wait for the same pump and are handled in the order they
    // were made. Event 2 comes before the join and is not delivered to the newcomer; event 3 comes
    // after it and arrives once OnJoinedRoom has been heard.
    late.client().JoinRoom("ROOM");
    host.Send(6, EventContent{3});
    service.Pump();
    ASSERT_EQ(late.events.size(), 1u);
    EXPECT_EQ(std::get<std::int32_t>(late.events[0].content), 3);
    EXPECT_EQ(late.calls, (Strings{"OnConnectedToMaster", "OnJoinedRoom", "OnEvent 6 from 1"}));
}

TEST_F(RoomServiceTest, PauseAndARoomLostInTheBackground) {
    std::vector<bool> pauses;
    Engine::RoomService::applicationPause += [&](bool paused) { pauses.push_back(paused); };
    ScriptedMember& host = InRoom("host", true);
    ScriptedMember& guest = InRoom("guest", false);
    ClearCalls();
    service.PauseApplication();
    // This takes away the room but not the connection: the guest is still connected afterwards,
    // while the host hears it leave at the next pump.
    service.LoseRoom(guest.client());
    service.ResumeApplication();
    service.Pump();
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
    EXPECT_FALSE(guest.client().InRoom());
    EXPECT_TRUE(guest.client().IsConnected());
    EXPECT_EQ(host.calls, (Strings{"OnPlayerLeftRoom 2"}));
}

TEST_F(RoomServiceTest, TheDefaultClientIsTheFirstOfTheInProcessService) {
    Engine::RoomClient& local = Engine::RoomService::client();
    EXPECT_EQ(&local, &Engine::RoomService::client());
    local.ConnectUsingSettings();
    Engine::RoomService::inProcess().Pump();
    EXPECT_TRUE(local.IsConnected());
    // Built directly and not through Member, which would attach it to the fixture's own service,
    // where the default client's room does not exist.
    ScriptedMember other(Engine::RoomService::inProcess(), "other");
    other.client().ConnectUsingSettings();
    local.CreateRoom("R", {});
    // Service on one client moves the whole in-process service along: this call completes the
    // other member's connection as well as the room, and the next one delivers the other's join.
    local.Service();
    other.client().JoinRoom("R");
    local.Service();
    EXPECT_EQ(other.client().currentRoom()->members.size(), 2u);
}

}  // namespace
