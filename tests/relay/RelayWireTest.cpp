// The relay's byte codec: every message comes back as it went, what breaks a cap or the layout is refused, packets
// batch messages in order, and an event's framing stays small.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/network/RelayWire.h"

namespace {

namespace Wire = Engine::RelayWire;
using Bytes = std::vector<std::uint8_t>;

// The broken-layout test patches encoded rooms at fixed offsets that count on the four letters of
// "ABCD" and of "host", so a name of another length here moves the bytes it means to break.
Engine::RoomInfo TwoMemberRoom() {
    Engine::RoomInfo room;
    room.name = "ABCD";
    room.isVisible = false;
    room.maxPlayers = 3;
    room.members = {{1, "host", true}, {2, "guest", false}};
    return room;
}

TEST(RelayWireTest, EveryMessageReadsBackAsItWasWritten) {
    // The checks after the loop pick messages out of this list by position (5, 7, 9 and 11), so a
    // new message belongs at the end. The relay list below is read the same way, at 2, 3, 7 and
    // 10.
    const std::vector<Wire::ClientMessage> clientMessages{
        Wire::Hello{Wire::ProtocolVersion, "Ann"},
        Wire::SetNickname{""},
        Wire::CreateRoom{"ROOM", {.maxPlayers = 2, .isVisible = false, .isOpen = true}},
        Wire::JoinRoom{"ROOM"},
        Wire::JoinRandomRoom{},
        Wire::RaiseEvent{"ROOM", 3, 4, Engine::EventReceivers::Actors({1, 2}),
                         Engine::EventContent{std::vector<std::string>{"1", "Ann", "0", "2"}}},
        Wire::RaiseEvent{"ROOM", 1, 6, Engine::EventReceivers::MasterClient(), Engine::EventContent{-5}},
        Wire::Send{5, Engine::EventReceivers::Actors({1, 300, 70000}), Engine::EventContent{Bytes(200, 9)}},
        Wire::Send{2, {}, Engine::EventContent{std::vector<std::int32_t>{-1, 1 << 30}}},
        Wire::Send{5, Engine::EventReceivers::Actors({4, 1, 6, 4}), Engine::EventContent{Bytes(62, 1)}},
        Wire::ListRooms{},
        Wire::Invite{"Ann", "ABCD"},
    };
    for (const auto& message : clientMessages) {
        // The index is that of the message's type in the variant, not its place in the list, so
        // two Send messages fail under the same trace number.
        SCOPED_TRACE(message.index());
        const Bytes bytes = Wire::Encode(message);
        // Encode answers a message it refuses with no bytes at all, so an empty result stops the
        // test here instead of failing later as a confusing decode error.
        ASSERT_FALSE(bytes.empty());
        std::string error;
        const auto back = Wire::DecodeClient(bytes, error);
        ASSERT_TRUE(back) << error;
        // Bytes are compared rather than fields because a message may come back in another but
        // equal form: actors {4, 1, 6, 4} return as {1, 4, 6} and still encode alike. A field that
        // Encode left out would pass this check, which is why chosen fields are read one by one
        // further down.
        EXPECT_EQ(Wire::Encode(*back), bytes);
        EXPECT_EQ(back->index(), message.index());
    }
    std::string error;
    // The result is dereferenced unchecked because the loop above has already decoded this same
    // message, and a failed ASSERT there would have left the test.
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
        Wire::Event{1, 129, Engine::EventContent{std::vector<std::string>{"", std::string(300, 'a')}}},
        Wire::ErrorInfo{"x"},
        Wire::RoomList{{TwoMemberRoom(), TwoMemberRoom()}},
        Wire::Invitation{"ABCD", "Ann"},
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
    const auto send = std::get<Wire::Send>(*Wire::DecodeClient(Wire::Encode(clientMessages[7]), error));
    // 300 and 70000 lie outside the 1 to 6 that the set form can hold, so these actors go as a
    // list that keeps its numbers and their order.
    EXPECT_EQ(send.receivers.actors, (std::vector<int>{1, 300, 70000}));
    const auto masked = std::get<Wire::Send>(*Wire::DecodeClient(Wire::Encode(clientMessages[9]), error));
    EXPECT_EQ(masked.receivers.kind, Engine::EventReceivers::Kind::Actors);
    EXPECT_EQ(masked.receivers.actors, (std::vector<int>{1, 4, 6})) << "actors 1 to 6 travel as a set";
    const auto texts = std::get<Wire::Event>(*Wire::DecodeRelay(Wire::Encode(relayMessages[7]), error));
    // 129 needs more than the seven bits one varint byte carries, so this sender takes two bytes.
    // The 300-letter text likewise has a length that one plain byte could not hold.
    EXPECT_EQ(texts.sender, 129);
    EXPECT_EQ(std::get<std::vector<std::string>>(texts.content)[1].size(), 300u);
    const auto invite = std::get<Wire::Invite>(*Wire::DecodeClient(Wire::Encode(clientMessages[11]), error));
    EXPECT_EQ(invite.nickname, "Ann");
    EXPECT_EQ(invite.room, "ABCD");
    const auto invitation = std::get<Wire::Invitation>(*Wire::DecodeRelay(Wire::Encode(relayMessages[10]), error));
    EXPECT_EQ(invitation.room, "ABCD");
    EXPECT_EQ(invitation.inviter, "Ann");
}

// An invitation's two names are capped like any name: a longer one is never written, and a reader refuses one that
// claims more bytes than a name may hold or than the message has.
TEST(RelayWireTest, AnInvitationsNamesKeepToTheNameCap) {
    // One byte over the cap is the smallest length that must fail. Each of the two names is tried
    // in both message types, since a check on one field says nothing of the other.
    const std::string tooLong(Wire::MaxNameBytes + 1, 'n');
    EXPECT_TRUE(Wire::Encode(Wire::ClientMessage{Wire::Invite{tooLong, "ROOM"}}).empty());
    EXPECT_TRUE(Wire::Encode(Wire::ClientMessage{Wire::Invite{"Ann", tooLong}}).empty());
    EXPECT_TRUE(Wire::Encode(Wire::RelayMessage{Wire::Invitation{tooLong, "Ann"}}).empty());
    EXPECT_TRUE(Wire::Encode(Wire::RelayMessage{Wire::Invitation{"ROOM", tooLong}}).empty());

    // The layout is the kind, a two-byte length with the low byte first, "Ann", then the room's
    // name in the same way. Each broken copy below differs from this valid message in one place
    // only.
    Bytes bytes = Wire::Encode(Wire::ClientMessage{Wire::Invite{"Ann", "ROOM"}});
    std::string error;
    Bytes claimsMore = bytes;
    claimsMore[1] = static_cast<std::uint8_t>(Wire::MaxNameBytes + 1);  // the nickname's length, low byte
    EXPECT_FALSE(Wire::DecodeClient(claimsMore, error));
    EXPECT_FALSE(error.empty());
    // The room's length still says 4 while only "ROO" is left to read.
    Bytes cut(bytes.begin(), bytes.end() - 1);
    EXPECT_FALSE(Wire::DecodeClient(cut, error)) << "the room's name runs past the end";
    Bytes trailing = bytes;
    trailing.push_back(0);
    EXPECT_FALSE(Wire::DecodeClient(trailing, error));
}

// What the game sends most: its player's sync record to the three others, and each copy the relay hands on.
TEST(RelayWireTest, AnEventsFramingIsAFewBytesBeyondItsContent) {
    const Bytes record(62, 0x5A);
    const Bytes sent = Wire::Encode(Wire::ClientMessage{
        Wire::Send{5, Engine::EventReceivers::Actors({1, 3, 4}), Engine::EventContent{record}}});
    const Bytes forwarded = Wire::Encode(Wire::RelayMessage{Wire::Event{5, 2, Engine::EventContent{record}}});
    // Three receivers cost no more than one here: actors 1, 3 and 4 are all within 1 to 6 and
    // travel as a set, not as a number each. The whole message may take 66 bytes for a 62-byte
    // record.
    EXPECT_LE(sent.size(), record.size() + 4);
    EXPECT_LE(forwarded.size(), record.size() + 4);
    EXPECT_EQ(Wire::PayloadBytes(Engine::EventContent{record}), 62u);
}

// Lengths and type tags are not counted: an integer is 4 bytes, three of them 12, and the texts
// "ab", "" and "cde" come to 2 + 0 + 3 = 5. Content that holds nothing counts as 0.
TEST(RelayWireTest, PayloadBytesCountTheContentAlone) {
    struct Case {
        Engine::EventContent content;
        std::size_t bytes;
    };
    const std::vector<Case> cases{
        {{}, 0},
        {Engine::EventContent{7}, 4},
        {Engine::EventContent{std::vector<std::int32_t>{1, 2, 3}}, 12},
        {Engine::EventContent{std::vector<std::string>{"ab", "", "cde"}}, 5},
        {Engine::EventContent{Bytes(10, 1)}, 10},
    };
    for (const auto& c : cases) EXPECT_EQ(Wire::PayloadBytes(c.content), c.bytes) << c.content.index();
}

// Senders 1 to 4 each fit in one varint byte, so events of the same size from them have the same
// encoded length; the packet size check below relies on that.
Bytes EventOf(int sender, std::size_t size) {
    return Wire::Encode(Wire::RelayMessage{Wire::Event{5, sender, Engine::EventContent{Bytes(size, 1)}}});
}

TEST(RelayWireTest, APacketHoldsALoneMessageAsItIsOrABatchInOrder) {
    Wire::PacketBuilder one;
    ASSERT_TRUE(one.Add(EventOf(1, 10)));
    // Take also empties the builder, so a second call returns no bytes instead of the same packet
    // again.
    EXPECT_EQ(one.Take(), EventOf(1, 10)) << "a lone message travels without the batch's byte";
    EXPECT_TRUE(one.empty());
    EXPECT_TRUE(one.Take().empty());

    Wire::PacketBuilder several;
    for (int sender = 1; sender <= 4; ++sender) ASSERT_TRUE(several.Add(EventOf(sender, 62)));
    const Bytes packet = several.Take();
    std::string error;
    const auto messages = Wire::DecodeRelayPacket(packet, error);
    ASSERT_TRUE(messages) << error;
    ASSERT_EQ(messages->size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(std::get<Wire::Event>((*messages)[i]).sender, i + 1);
    // A batch is one leading byte and then the messages end to end with no lengths between them,
    // so the reader finds where a message starts only by reading the one before it in full.
    EXPECT_EQ(packet.size(), 1 + 4 * EventOf(1, 62).size());

    // A packet stays within the batch limit: the message that would pass it waits for the next packet.
    Wire::PacketBuilder full;
    // The loop ends only when Add returns false, which it does once the next message would take
    // the packet past the limit; what was added before stays and is taken below.
    std::size_t added = 0;
    while (full.Add(EventOf(2, 100))) ++added;
    EXPECT_GT(added, 1u);
    EXPECT_LE(full.Take().size(), Wire::MaxBatchBytes);
    // A message longer than a batch may be still goes, alone.
    Wire::PacketBuilder large;
    ASSERT_TRUE(large.Add(EventOf(2, 5000)));
    // Once an overlong message is in, even a one-byte event is turned away, so the large one is
    // sure to leave without the batch byte. The reader then accepts it, as the batch limit does
    // not bind a lone message.
    EXPECT_FALSE(large.Add(EventOf(2, 1)));
    const auto alone = Wire::DecodeRelayPacket(large.Take(), error);
    ASSERT_TRUE(alone) << error;
    EXPECT_EQ(alone->size(), 1u);
}

// A refused message or packet is refused whole, with the reason.
TEST(RelayWireTest, TheReaderRefusesBrokenLayoutsWithAReason) {
    const Bytes hello = Wire::Encode(Wire::ClientMessage{Wire::Hello{Wire::ProtocolVersion, "Ann"}});
    Bytes trailing = hello;
    trailing.push_back(0);
    Bytes longName = hello;
    longName[2] = 200;  // the nickname's length: over the cap
    const Bytes joined = Wire::Encode(Wire::RelayMessage{Wire::JoinedRoom{TwoMemberRoom(), 2}});
    Bytes badFlags = joined;
    // Index 7 follows the kind, the two length bytes and the four letters of "ABCD". The player
    // limit comes next at 8, and the first member's master flag is at 20, past that member's
    // number and the name "host".
    badFlags[1 + 2 + 4] = 0x80;  // after the kind and the room name
    Bytes badLimit = joined;
    badLimit[1 + 2 + 4 + 1] = 9;
    Bytes badMaster = joined;
    badMaster[1 + 2 + 4 + 3 + 4 + 2 + 4] = 2;  // the first member's master flag
    // The byte is written by hand because PacketBuilder never makes the batches needed here, such
    // as one with a single message. It has nothing to do with the 200 used above as a name length.
    constexpr std::uint8_t Batch = 200;
    const Bytes event = EventOf(1, 3);
    // Parts are joined as they are, with no check on their number, size or content, so a batch can
    // be broken in just the way a case needs.
    auto batchOf = [&](std::vector<Bytes> parts) {
        Bytes bytes{Batch};
        for (const auto& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
        return bytes;
    };
    Bytes truncated = event;
    truncated.pop_back();
    Bytes overlong = event;
    // 0x81 carries the value 1 and says that another byte follows; the 0x00 put after it adds
    // nothing, so the number is still 1 but has a second spelling, which the reader refuses.
    overlong[2] = 0x81;  // the sender's varint: 1 written in two bytes
    overlong.insert(overlong.begin() + 3, 0x00);
    const Bytes wide = {106, 5, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0};  // a sender of 35 bits
    Bytes listedOthers = Wire::Encode(Wire::ClientMessage{Wire::Send{5, {}, Engine::EventContent{1}}});
    // The low two bits are the kind of receivers and the bits above them the count of listed
    // actors, so this byte is 4: kind 0 with a count of 1. In the next message 2 | (2 << 2) gives
    // 10: kind 2 with two actors, whose numbers are inserted behind it.
    listedOthers[2] = 0 | (1 << 2);  // Others, with one actor counted but none behind
    Bytes listedSmall = Wire::Encode(Wire::ClientMessage{Wire::Send{5, {}, Engine::EventContent{1}}});
    listedSmall[2] = 2 | (2 << 2);  // actors 1 and 2 as a list
    listedSmall.insert(listedSmall.begin() + 3, {1, 2});
    // The client field picks the reader: true for what a client sends, false for what the relay
    // sends. The reason need only be a part of the error text, so the rest of the wording may
    // change.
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
        {"an empty batch", {Batch}, false, "fewer than two"},
        {"a batch of one", batchOf({event}), false, "fewer than two"},
        {"a batch in a batch", batchOf({event, batchOf({event, event})}), false, "batch inside a batch"},
        {"a broken message after a good one", batchOf({event, truncated}), false, "ends early"},
        {"a batch over its limit", batchOf({EventOf(1, 700), EventOf(2, 700)}), false, "over the limit"},
        {"a number in more bytes than it needs", overlong, false, "more bytes than it needs"},
        {"a number over 32 bits", wide, false, "over 32 bits"},
        {"actors listed for every other member", listedOthers, true, "list none"},
        {"a list of actors the set form holds", listedSmall, true, "set form holds"},
        {"bytes tagged in an event", {106, 5, 1, 4, 1, 9}, false, "short form"},
        {"bytes tagged in a short event", {7, 5, 0, 4, 1, 9}, true, "short form"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const bool read = c.client ? Wire::DecodeClientPacket(c.bytes, error).has_value()
                                   : Wire::DecodeRelayPacket(c.bytes, error).has_value();
        EXPECT_FALSE(read) << "a packet with one broken part is refused whole";
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // Only the packet readers know the batch byte; the single-message readers would refuse
        // these cases for a different reason than the one listed. The test for empty comes first
        // because the empty case has no first byte to look at.
        if (!c.bytes.empty() && c.bytes[0] == Batch) continue;
        // Without this, the reason left by the packet reader could satisfy the search below even
        // if the single-message reader had set none.
        error.clear();
        const bool readAlone = c.client ? Wire::DecodeClient(c.bytes, error).has_value()
                                        : Wire::DecodeRelay(c.bytes, error).has_value();
        EXPECT_FALSE(readAlone);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

}  // namespace
