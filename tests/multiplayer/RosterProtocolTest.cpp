// The roster protocol on the in-process service: records and indices byte for byte, admission, departures, the
// hand-over in both callback orders, packet routing, and hostile members whose forged events change nothing.
#include <gtest/gtest.h>

#include "RoomFixture.h"

namespace Testing {
namespace {

using PState = MultiplayerPlayer::ConnectionState;

// Plays the local backend against scripted members of one in-process room and checks the local
// notices in `events`, the messages the members received and the roster left behind. HostWith
// makes the local peer the host and takes each member through allocation and, if asked, admission;
// tests of the client side start from a scripted host instead. Traffic is handled as frames run,
// so a Step stands between a send and its check. Because `events` keeps growing, tests clear it
// after their set-up. Two parameterised fixtures reuse the class for the hand-over orders and for
// events that must be ignored.
class RosterTest : public RoomFixture {
protected:
    // The texts of every record of one code a member received.
    static std::vector<Strings> Records(const ScriptedMember& m, Msg code) {
        std::vector<Strings> found;
        // std::get throws when the content holds another type, so a record sent in the wrong form
        // fails the test instead of being skipped.
        for (const auto& e : m.EventsOf(Code(code))) found.push_back(std::get<Strings>(e.content));
        return found;
    }
    static std::vector<std::int32_t> Ints(const ScriptedMember& m, Msg code) {
        std::vector<std::int32_t> found;
        for (const auto& e : m.EventsOf(Code(code))) found.push_back(std::get<std::int32_t>(e.content));
        return found;
    }
    // The local peer hosts "ROOM", admitted; the named members join in order and ask to be admitted.
    std::vector<ScriptedMember*> HostWith(const Strings& names, bool admit = true) {
        Host();
        std::vector<ScriptedMember*> joined;
        for (const auto& name : names) {
            // The host holds index 0, so names take indices from 1 in the order given: Ann 1, Bob
            // 2.
            joined.push_back(&Joined(name, "ROOM"));
            Step(1);
            // Without admission a member keeps its allocated index but stays in WaitingToJoin.
            if (admit) {
                // at(0) throws if no allocation arrived, which ends the test here instead of
                // reading past an empty list.
                const auto allocation = joined.back()->EventsOf(Code(Msg::PlayerAllocated));
                // The index is read back from the allocation because the host accepts a join
                // request only for the sender's own index.
                const int index = std::get<std::vector<std::int32_t>>(allocation.at(0).content).at(0);
                joined.back()->Send(Code(Msg::RequestJoin), std::int32_t{index}, EventReceivers::MasterClient());
                // The request must be handled before the next name joins, or that newcomer would
                // be told this member is still waiting (state 2) instead of admitted (state 3).
                Step(1);
            }
        }
        // Drops the notices raised by the set-up, so a test sees only what it causes itself.
        events.clear();
        return joined;
    }
};

// A record holds actor, name, index and state. The host is actor 1 with index 0, Ann 2 with 1 and
// Bob 3 with 2, so Cid enters as actor 4 with index 3. The three earlier ones are listed with
// state 3, admitted, while Cid is announced with state 2, still waiting.
TEST_F(RosterTest, TheHostTellsANewcomerEveryoneThenItsIndexAndTellsTheOthersOnce) {
    auto joined = HostWith({"Ann", "Bob"});
    ScriptedMember& cid = Joined("Cid", "ROOM");
    Step(1);
    EXPECT_EQ(Records(cid, Msg::PlayerAdded),
              (std::vector<Strings>{Record(1, local->name, 0, 3), Record(2, "Ann", 1, 3), Record(3, "Bob", 2, 3)}));
    ASSERT_EQ(cid.EventsOf(Code(Msg::PlayerAllocated)).size(), 1u);
    EXPECT_EQ(std::get<std::vector<std::int32_t>>(cid.EventsOf(Code(Msg::PlayerAllocated))[0].content),
              (std::vector<std::int32_t>{3}));
    // The order matters to the receiver: it reports the participants it knows one frame after its
    // index, so a record sent later would miss that report.
    EXPECT_EQ(cid.events.back().code, Code(Msg::PlayerAllocated)) << "the index comes after the records";
    EXPECT_TRUE(Records(cid, Msg::BroadcastPlayerAdded).empty());
    for (ScriptedMember* other : joined) {
        const auto broadcasts = Records(*other, Msg::BroadcastPlayerAdded);
        // back() on an empty list is undefined, so the test stops here if nothing was heard.
        ASSERT_FALSE(broadcasts.empty());
        EXPECT_EQ(broadcasts.back(), Record(4, "Cid", 3, 2));
    }
    // Ann was already in the room when Bob and Cid entered; Bob entered later and heard only of
    // Cid.
    EXPECT_EQ(Records(*joined[0], Msg::BroadcastPlayerAdded).size(), 2u) << "Ann heard of Bob and of Cid, once each";
    EXPECT_EQ(events, (Strings{"Waiting Cid#3"}));
}

// Ann's departure frees index 1 while Bob and Cid keep 2 and 3, so Dee gets 1 and not 4. Dee still
// stands last in the roster, so a position in the list says nothing about the index; look players
// up with GetPlayerByIndex.
TEST_F(RosterTest, TheLowestFreeIndexIsGivenAndTheHostListsItLastUntilTheNextSort) {
    auto joined = HostWith({"Ann", "Bob", "Cid"});
    joined[0]->client().Disconnect();  // index 1 is free again
    Step(2);
    ScriptedMember& dee = Joined("Dee", "ROOM");
    Step(1);
    EXPECT_EQ(std::get<std::vector<std::int32_t>>(dee.EventsOf(Code(Msg::PlayerAllocated)).at(0).content).at(0), 1);
    const auto& roster = backend->roster();
    // The roster leaves out the local peer: these three are Bob, Cid and Dee.
    ASSERT_EQ(roster.size(), 3u);
    EXPECT_EQ(roster.back().multiplayerPlayer->name, "Dee");
    EXPECT_EQ(backend->GetPlayerByIndex(1)->name, "Dee");
}

TEST_F(RosterTest, ANewcomerReportsTheKnownParticipantsOneFrameAfterItsIndex) {
    ScriptedMember& host = JoinScriptedHost();
    ScriptedMember& ann = Joined("Ann", "ROOM");
    ScriptedMember& bob = Joined("Bob", "ROOM");
    const auto me = EventReceivers::Actors({LocalActor()});
    host.Send(Code(Msg::PlayerAdded), Record(host.actorNumber(), "Hoster", 0, 3), me);
    host.Send(Code(Msg::PlayerAdded), Record(ann.actorNumber(), "Ann", 1, 3), me);
    // State 2 marks Bob as not yet admitted, which is why he is reported below as Waiting while
    // Hoster and Ann are reported as Joined.
    host.Send(Code(Msg::PlayerAdded), Record(bob.actorNumber(), "Bob", 2, 2), me);
    host.Send(Code(Msg::PlayerAllocated), std::vector<std::int32_t>{3}, me);
    Step(1);
    // The records and the index have been delivered by now, but the connection completes only in
    // the next frame, so nothing may be reported yet.
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(backend->connectionState(), Multiplayer::ConnectionState::Connecting);
    Step(1);
    EXPECT_EQ(backend->connectionState(), Multiplayer::ConnectionState::Connected);
    // Connected comes first, then the others by index, and the local player last, waiting until
    // the host admits it.
    EXPECT_EQ(events, (Strings{"Connected", "Joined Hoster#0", "Joined Ann#1", "Waiting Bob#2", "Waiting me"}));
    EXPECT_EQ(local->playerIndex, 3);
    EXPECT_EQ(backend->hostPlayer()->name, "Hoster");
    EXPECT_FALSE(backend->isHost());
}

TEST_F(RosterTest, TheHostAdmitsItselfAndTellsTheOthers) {
    Host();
    ScriptedMember& ann = Joined("Ann", "ROOM");
    Step(1);
    EXPECT_EQ(local->state, PState::Connected);
    events.clear();
    // Hosting has already admitted the local player, so it is put back to waiting to let
    // RequestJoin run its course again under observation.
    local->state = PState::WaitingToJoin;
    backend->RequestJoin();
    Step(1);
    EXPECT_EQ(events, (Strings{"Joined me"}));
    // The host asks nobody: it admits itself and sends the others its own index, 0.
    EXPECT_EQ(Ints(ann, Msg::PlayerJoined), (std::vector<std::int32_t>{0}));

    log().Clear();
    // The player is Connected by now, so this repeated request takes the error path.
    backend->RequestJoin();
    EXPECT_TRUE(log().Contains("Requested to join but not waiting to join, current state is Connected",
                               Engine::LogLevel::Error));
}

// A client cannot admit itself. RequestJoin only sends its index to the host, and the player
// changes state when the host's PlayerJoined comes back.
TEST_F(RosterTest, AClientAsksTheHostAndASecondAdmissionIsLogged) {
    ScriptedMember& host = ConnectedToScriptedHost(1);
    events.clear();
    backend->RequestJoin();
    Step(1);
    EXPECT_EQ(Ints(host, Msg::RequestJoin), (std::vector<std::int32_t>{1}));
    host.Send(Code(Msg::PlayerJoined), std::int32_t{1});
    // Both admissions are handled in the same frame: the first raises the notice, the second finds
    // the player connected and leaves only an error in the log.
    host.Send(Code(Msg::PlayerJoined), std::int32_t{1});
    log().Clear();
    Step(1);
    EXPECT_EQ(events, (Strings{"Joined me"}));
    EXPECT_TRUE(log().Contains("OnPlayerJoined() error: 1 player is already connected state", Engine::LogLevel::Error));
}

TEST_F(RosterTest, ADepartureIsAnnouncedByTheHostAndEndsTheSessionOfTheOneNamed) {
    auto joined = HostWith({"Ann", "Bob"});
    // Ann sends no farewell of her own; the host learns of the departure from the room service and
    // passes on her index, 1, to Bob.
    joined[0]->client().Disconnect();
    Step(2);
    EXPECT_EQ(events, (Strings{"Left Ann#1"}));
    EXPECT_EQ(Ints(*joined[1], Msg::PlayerLeft), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(backend->roster().size(), 1u);
}

// PlayerLeft carrying the receiver's own index means that it has been removed itself, so it is
// reported as a lost connection and not as a participant leaving.
TEST_F(RosterTest, TheHostNamingTheLocalIndexEndsTheSession) {
    ScriptedMember& host = ConnectedToScriptedHost(1);
    events.clear();
    host.Send(Code(Msg::PlayerLeft), std::int32_t{1});
    Step(1);
    EXPECT_EQ(events, (Strings{"Disconnected " + std::to_string(static_cast<int>(Multiplayer::Error::ConnectionLost))}));
}

TEST_F(RosterTest, SendReachesTheMembersOfTheMaskOnly) {
    auto joined = HostWith({"Ann", "Bob"});
    const std::vector<std::uint8_t> bytes{7, 8, 9};
    backend->Send(local->mask(), bytes, true);  // our own bit selects nobody
    backend->Send(0, bytes, true);
    // Index 2 is Bob. The two sends before this one select nobody, so his single packet is the
    // only one the members receive.
    backend->Send(MultiplayerPlayer::MaskOf(2), bytes, false);
    Step(1);
    EXPECT_TRUE(joined[0]->EventsOf(Code(Msg::DataPacket)).empty());
    const auto got = joined[1]->EventsOf(Code(Msg::DataPacket));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(std::get<std::vector<std::uint8_t>>(got[0].content), bytes);

    // The other direction: incoming bytes are handed on unchanged, together with the player that
    // the sending actor stands for.
    joined[0]->Send(Code(Msg::DataPacket), std::vector<std::uint8_t>{1, 2}, EventReceivers::MasterClient());
    Step(1);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].bytes, (std::vector<std::uint8_t>{1, 2}));
    EXPECT_EQ(Name(packets[0].from), "Ann#1") << "the packet carries its sender";
}

// Pairs the order in which the service reports the host's departure and the change of master with
// the local notices expected for it.
struct HandOverCase {
    Engine::InProcessRoomService::HandOverOrder order;
    Strings expected;
};

class HandOverTest : public RosterTest, public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(HandOverTest, TheDepartedHostLeavesTheRosterOnceWhicheverOrderTheServiceReports) {
    // Must be set before the host disconnects, as that disconnect sets off both reports.
    service().handOverOrder = GetParam().order;
    ScriptedMember& host = ConnectedToScriptedHost(1);
    ScriptedMember& ann = Joined("Ann", "ROOM");
    // Puts Ann in the local roster as admitted, so that the local peer has someone to keep and to
    // inform once it becomes the host.
    host.Send(Code(Msg::BroadcastPlayerAdded), Record(ann.actorNumber(), "Ann", 2, 3),
              EventReceivers::Actors({LocalActor()}));
    backend->RequestJoin();
    host.Send(Code(Msg::PlayerJoined), std::int32_t{1});
    Step(2);
    events.clear();
    host.client().Disconnect();
    Step(2);
    EXPECT_TRUE(backend->isHost()) << "the lowest remaining actor is ours";
    EXPECT_EQ(events, GetParam().expected);
    // Hoster is gone and Ann remains, whichever of the two reports removed him.
    ASSERT_EQ(backend->roster().size(), 1u);
    EXPECT_EQ(backend->roster()[0].multiplayerPlayer->name, "Ann");
    // One entry proves that the departure was announced once; handling it in both reports would
    // give two.
    EXPECT_EQ(Ints(ann, Msg::PlayerLeft), (std::vector<std::int32_t>{0}));

    // The new host handles the next newcomer: its own record first, then the roster, then the index.
    ScriptedMember& bob = Joined("Bob", "ROOM");
    Step(1);
    EXPECT_EQ(Records(bob, Msg::PlayerAdded),
              (std::vector<Strings>{Record(LocalActor(), local->name, 1, 3), Record(ann.actorNumber(), "Ann", 2, 3)}));
    // The old host's index 0 is the lowest free one and goes to Bob, while the local peer keeps
    // index 1. The host is therefore not always index 0.
    EXPECT_EQ(std::get<std::vector<std::int32_t>>(bob.EventsOf(Code(Msg::PlayerAllocated)).at(0).content).at(0), 0);
}

// Both notices are raised in either case, and their order follows the service's.
INSTANTIATE_TEST_SUITE_P(Orders, HandOverTest,
                         ::testing::Values(HandOverCase{Engine::InProcessRoomService::HandOverOrder::MasterSwitchedFirst,
                                                        {"Migration Hoster#0 > me", "Left Hoster#0"}},
                                           HandOverCase{Engine::InProcessRoomService::HandOverOrder::LeftFirst,
                                                        {"Left Hoster#0", "Migration Hoster#0 > me"}}));

// Forged events from a member that is not the host, or with bad content, change nothing and run no handler.
struct ForgedCase {
    // Becomes the suffix of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    bool fromHost;  // sent by the scripted host rather than the hostile member
    Msg code;
    EventContent content;
};

class ForgedEventTest : public RosterTest, public ::testing::WithParamInterface<ForgedCase> {};

TEST_P(ForgedEventTest, ChangesNothing) {
    const ForgedCase& c = GetParam();
    ScriptedMember& host = ConnectedToScriptedHost(1);
    ScriptedMember& mallory = Joined("Mallory", "ROOM");
    // State 2 leaves Mallory a known participant who is still waiting. Her events are thus not
    // ignored for coming from a stranger, and an admission wrongly accepted for index 2 would show
    // in the last check.
    host.Send(Code(Msg::BroadcastPlayerAdded), Record(mallory.actorNumber(), "Mallory", 2, 2),
              EventReceivers::Actors({LocalActor()}));
    Step(1);
    // From here on, any notice can only come from the event under test.
    events.clear();
    const int indexBefore = local->playerIndex;
    const auto stateBefore = local->state;
    const std::size_t rosterBefore = backend->roster().size();
    ScriptedMember& sender = c.fromHost ? host : mallory;
    sender.Send(Code(c.code), c.content, EventReceivers::Actors({LocalActor()}));
    Step(2);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(packets.empty());
    EXPECT_EQ(local->playerIndex, indexBefore);
    EXPECT_EQ(local->state, stateBefore);
    EXPECT_EQ(backend->roster().size(), rosterBefore);
    EXPECT_EQ(backend->connectionState(), Multiplayer::ConnectionState::Connected);
    EXPECT_EQ(backend->GetPlayerByIndex(2)->state, PState::WaitingToJoin);
}

// The cases marked false come from a member without the host's authority. Those marked true come
// from the real host and must fail on content or timing alone: 40 and -1 are no valid indices,
// "2x" is not wholly a number, 77 is no actor in the room, index 1 is held by the local peer, and
// a second allocation comes when an index has already been given.
INSTANTIATE_TEST_SUITE_P(
    Hostile, ForgedEventTest,
    ::testing::Values(
        ForgedCase{"LeaveOfTheLocalFromAMember", false, Msg::PlayerLeft, std::int32_t{1}},
        ForgedCase{"LeaveOfTheHostFromAMember", false, Msg::PlayerLeft, std::int32_t{0}},
        ForgedCase{"AdmissionFromAMember", false, Msg::PlayerJoined, std::int32_t{2}},
        ForgedCase{"RecordFromAMember", false, Msg::PlayerAdded, Strings{"9", "X", "5", "3"}},
        ForgedCase{"BroadcastFromAMember", false, Msg::BroadcastPlayerAdded, Strings{"1", "X", "6", "3"}},
        ForgedCase{"AllocationFromAMember", false, Msg::PlayerAllocated, std::vector<std::int32_t>{7}},
        ForgedCase{"SecondAllocationFromTheHost", true, Msg::PlayerAllocated, std::vector<std::int32_t>{7}},
        ForgedCase{"JoinRequestToANonHost", false, Msg::RequestJoin, std::int32_t{2}},
        ForgedCase{"IndexOutOfRange", true, Msg::PlayerLeft, std::int32_t{40}},
        ForgedCase{"NegativeIndex", true, Msg::PlayerJoined, std::int32_t{-1}},
        ForgedCase{"WrongContentType", true, Msg::PlayerLeft, Strings{"2"}},
        ForgedCase{"ShortRecord", true, Msg::PlayerAdded, Strings{"3", "X"}},
        ForgedCase{"RecordNotANumber", true, Msg::BroadcastPlayerAdded, Strings{"3", "X", "2x", "3"}},
        ForgedCase{"RecordStateOutOfRange", true, Msg::BroadcastPlayerAdded, Strings{"3", "X", "4", "7"}},
        ForgedCase{"RecordUnknownActor", true, Msg::BroadcastPlayerAdded, Strings{"77", "X", "4", "3"}},
        ForgedCase{"RecordTakenIndex", true, Msg::BroadcastPlayerAdded, Strings{"3", "X", "1", "3"}},
        ForgedCase{"PacketNotBytes", true, Msg::DataPacket, std::int32_t{5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RosterTest, AJoinRequestIsHonouredOnlyForTheSendersOwnIndex) {
    // Both stay unadmitted: Ann waits with index 1 and Bob with index 2, so the same request for 2
    // is ignored from Ann and honoured from Bob.
    auto joined = HostWith({"Ann", "Bob"}, false);
    joined[0]->Send(Code(Msg::RequestJoin), std::int32_t{2}, EventReceivers::MasterClient());  // Bob's index
    Step(1);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(backend->GetPlayerByIndex(2)->state, PState::WaitingToJoin);
    joined[1]->Send(Code(Msg::RequestJoin), std::int32_t{2}, EventReceivers::MasterClient());
    Step(1);
    EXPECT_EQ(events, (Strings{"Joined Bob#2"}));
}

// Being in the room is not enough to be heard: a packet is delivered only if its sender's actor
// belongs to a player the host has announced.
TEST_F(RosterTest, PacketsFromMembersOutsideTheRosterAreDropped) {
    ScriptedMember& host = ConnectedToScriptedHost(1);
    ScriptedMember& stranger = Joined("Stranger", "ROOM");  // in the room, never announced by the host
    const auto me = EventReceivers::Actors({LocalActor()});
    stranger.Send(Code(Msg::DataPacket), std::vector<std::uint8_t>{1}, me);
    Step(1);
    EXPECT_TRUE(packets.empty());
    // The counter-check: a packet sent the same way by a known player arrives, so the first was
    // dropped because of its sender.
    host.Send(Code(Msg::DataPacket), std::vector<std::uint8_t>{2}, me);
    Step(1);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(Name(packets[0].from), "Hoster#0");
}

TEST_F(RosterTest, DroppedEventsAreLoggedAtMostOncePerSecond) {
    ScriptedMember& host = ConnectedToScriptedHost(1);
    ScriptedMember& mallory = Joined("Mallory", "ROOM");
    (void)host;
    log().Clear();
    // Each event names the local index but does not come from the host, so all fifty are dropped;
    // handled within one frame, they leave one error line.
    for (int i = 0; i < 50; ++i) mallory.Send(Code(Msg::PlayerLeft), std::int32_t{1});
    Step(1);
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 1);
    StepSeconds(1.5f);
    mallory.Send(Code(Msg::PlayerLeft), std::int32_t{1});
    Step(1);
    // The log was not cleared in between, so 2 is the earlier line plus one for the event after
    // the pause.
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 2);
}

TEST_F(RosterTest, PeerNamesLoseTheirMarkup) {
    Host();
    // The colour code and the bracketed tag are both cut out, which leaves only "Eve".
    Joined("RGBA(1,0,0,1)[br]Eve", "ROOM");
    Step(1);
    ASSERT_EQ(backend->roster().size(), 1u);
    EXPECT_EQ(backend->roster()[0].multiplayerPlayer->name, "Eve");
}

// A peer's name that is not UTF-8 reaches the roster repaired, so the results and every other writer see valid text.
TEST_F(RosterTest, PeerNamesThatAreNotUtf8AreRepaired) {
    Host();
    // Neither byte can occur in UTF-8, so each becomes one U+FFFD, encoded as EF BF BD. The
    // literal is split before "Eve" because a hex escape takes in every hex digit that follows,
    // and E is one.
    Joined("\xFF\xFE" "Eve", "ROOM");
    Step(1);
    ASSERT_EQ(backend->roster().size(), 1u);
    EXPECT_EQ(backend->roster()[0].multiplayerPlayer->name, "\xEF\xBF\xBD\xEF\xBF\xBD" "Eve");
}

// A member that enters and never speaks the game's protocol is removed by the host at the greeting deadline, named
// in the log; one that sends its first data packet in time stays.
TEST_F(RosterTest, TheHostRemovesAMemberThatNeverGreets) {
    Host();
    auto& silent = Joined("Quiet", "ROOM");
    auto& talker = Joined("Talker", "ROOM");
    Step(2);
    ASSERT_EQ(backend->roster().size(), 2u);
    EXPECT_EQ(backend->greetedPlayers(), 1) << "the host alone has spoken";
    // A data packet is what counts as the greeting. Talker never asks to be admitted and is kept
    // all the same.
    talker.Send(Code(Msg::DataPacket), std::vector<std::uint8_t>{1, 2, 3});
    Step(2);
    EXPECT_EQ(backend->greetedPlayers(), 2);
    // Both members entered some frames ago, so one second beyond the deadline is surely past it
    // for each.
    StepSeconds(EngineMultiplayerBackend::GreetingDeadline + 1);
    ASSERT_EQ(backend->roster().size(), 1u);
    EXPECT_EQ(backend->roster()[0].multiplayerPlayer->name, "Talker");
    // The local host is actor 1 and Quiet entered next, as actor 2.
    EXPECT_TRUE(log().Contains("Removed actor 2 (Quiet) from the session"));
    (void)silent;
}

}  // namespace
}  // namespace Testing
