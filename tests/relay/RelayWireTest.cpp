// The relay's byte codec: every message comes back as it went, and what breaks a cap or the layout is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/network/RelayWire.h"

namespace {

namespace Wire = Engine::RelayWire;
using Bytes = std::vector<std::uint8_t>;

Engine::RoomInfo TwoMemberRoom() {
    Engine::RoomInfo room;
    room.name = "ABCD";
    room.isVisible = false;
    room.maxPlayers = 3;
    room.members = {{1, "host", true}, {2, "guest", false}};
    return room;
}

TEST(RelayWireTest, EveryMessageReadsBackAsItWasWritten) {
    const std::vector<Wire::ClientMessage> clientMessages{
        Wire::Hello{Wire::ProtocolVersion, "Ann"},
        Wire::SetNickname{""},
        Wire::CreateRoom{"ROOM", {.maxPlayers = 2, .isVisible = false, .isOpen = true}},
        Wire::JoinRoom{"ROOM"},
        Wire::JoinRandomRoom{},
        Wire::RaiseEvent{"ROOM", 3, 4, Engine::EventReceivers::Actors({1, 2}),
                         Engine::EventContent{std::vector<std::string>{"1", "Ann", "0", "2"}}},
        Wire::RaiseEvent{"ROOM", 1, 6, Engine::EventReceivers::MasterClient(), Engine::EventContent{-5}},
    };
    for (const auto& message : clientMessages) {
        SCOPED_TRACE(message.index());
        const Bytes bytes = Wire::Encode(message);
        ASSERT_FALSE(bytes.empty());
        std::string error;
        const auto back = Wire::DecodeClient(bytes, error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(Wire::Encode(*back), bytes);
        EXPECT_EQ(back->index(), message.index());
    }
    std::string error;
    const auto raise = std::get<Wire::RaiseEvent>(*Wire::DecodeClient(Wire::Encode(clientMessages[5]), error));
    EXPECT_EQ(raise.receivers.actors, (std::vector<int>{1, 2}));
    EXPECT_EQ(std::get<std::vector<std::string>>(raise.content)[1], "Ann");

    const std::vector<Wire::RelayMessage> relayMessages{
        Wire::Welcome{"local"},
        Wire::RoomCreated{},
        Wire::JoinedRoom{TwoMemberRoom(), 2},
        Wire::OperationFailed{Wire::FailureKind::JoinRoom, Engine::RoomError::RoomFull, "Game full"},
        Wire::MemberUpdate{Wire::MemberChange::MasterSwitched, {2, "guest", true}},
        Wire::Event{5, 2, Engine::EventContent{Bytes{0, 1, 255}}},
        Wire::Event{2, 1, Engine::EventContent{std::vector<std::int32_t>{3}}},
        Wire::ErrorInfo{"x"},
        Wire::RoomList{{TwoMemberRoom(), TwoMemberRoom()}},
    };
    for (const auto& message : relayMessages) {
        SCOPED_TRACE(message.index());
        const Bytes bytes = Wire::Encode(message);
        ASSERT_FALSE(bytes.empty());
        std::string error;
        const auto back = Wire::DecodeRelay(bytes, error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(Wire::Encode(*back), bytes);
    }
    const auto joined = std::get<Wire::JoinedRoom>(*Wire::DecodeRelay(Wire::Encode(relayMessages[2]), error));
    EXPECT_EQ(joined.actor, 2);
    EXPECT_EQ(joined.room.maxPlayers, 3);
    EXPECT_FALSE(joined.room.isVisible);
    ASSERT_EQ(joined.room.members.size(), 2u);
    EXPECT_EQ(joined.room.members[0].nickname, "host");
    EXPECT_TRUE(joined.room.members[0].isMasterClient);
    const auto failed = std::get<Wire::OperationFailed>(*Wire::DecodeRelay(Wire::Encode(relayMessages[3]), error));
    EXPECT_EQ(failed.code, Engine::RoomError::RoomFull);
}

TEST(RelayWireTest, TheWriterRefusesWhatAReaderWouldRefuse) {
    Engine::RoomInfo crowded = TwoMemberRoom();
    crowded.members.resize(5);
    const std::vector<Wire::ClientMessage> tooLarge{
        Wire::Hello{Wire::ProtocolVersion, std::string(Wire::MaxNameBytes + 1, 'n')},
        Wire::RaiseEvent{"ROOM", 1, 5, {}, Engine::EventContent{Bytes(Wire::MaxMessageBytes, 1)}},
        Wire::RaiseEvent{"ROOM", 1, 5, {}, Engine::EventContent{std::vector<std::string>{std::string(2000, 't')}}},
        Wire::RaiseEvent{"ROOM", 1, 5, Engine::EventReceivers::Actors(std::vector<int>(33, 1)), {}},
    };
    for (const auto& message : tooLarge) EXPECT_TRUE(Wire::Encode(message).empty()) << message.index();
    EXPECT_TRUE(Wire::Encode(Wire::RelayMessage{Wire::JoinedRoom{crowded, 1}}).empty());
}

TEST(RelayWireTest, TheReaderRefusesBrokenLayoutsWithAReason) {
    const Bytes hello = Wire::Encode(Wire::ClientMessage{Wire::Hello{Wire::ProtocolVersion, "Ann"}});
    Bytes trailing = hello;
    trailing.push_back(0);
    Bytes longName = hello;
    longName[2] = 200;  // the nickname's length: over the cap
    const Bytes joined = Wire::Encode(Wire::RelayMessage{Wire::JoinedRoom{TwoMemberRoom(), 2}});
    Bytes badFlags = joined;
    badFlags[1 + 2 + 4] = 0x80;  // after the kind and the room name
    Bytes badLimit = joined;
    badLimit[1 + 2 + 4 + 1] = 9;
    Bytes badMaster = joined;
    badMaster[1 + 2 + 4 + 3 + 4 + 2 + 4] = 2;  // the first member's master flag
    struct Case {
        const char* name;
        Bytes bytes;
        bool client;
        const char* reason;
    };
    const std::vector<Case> cases{
        {"empty", {}, true, "empty"},
        {"unknown kind", {99}, true, "unknown message kind"},
        {"a relay message sent to the relay", joined, true, "unknown message kind"},
        {"trailing bytes", trailing, true, "left over"},
        {"a name over the cap", longName, true, "longer than"},
        {"unknown room flags", badFlags, false, "flags"},
        {"a player limit of nine", badLimit, false, "player limit"},
        {"a flag of two", badMaster, false, "neither 0 nor 1"},
        {"a truncated room", Bytes(joined.begin(), joined.end() - 6), false, "ends early"},
        {"a list longer than it holds", {108, 0xFF, 0xFF}, false, "more rooms"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const bool read = c.client ? Wire::DecodeClient(c.bytes, error).has_value()
                                   : Wire::DecodeRelay(c.bytes, error).has_value();
        EXPECT_FALSE(read);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

}  // namespace
