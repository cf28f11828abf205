// RelayWire: the messages the room relay and its clients exchange, and their byte codec. Every count and length read
// from the wire is checked against what remains and against the caps below before anything is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/network/RoomClient.h"

namespace Engine::RelayWire {

// 3: both ends compress their datagrams. 4: room listings on request, and invitations between connected players.
// 5: an invitation names its inviter.
constexpr std::uint8_t ProtocolVersion = 5;
// No message, whatever it carries, is longer than this; a longer one is never read.
constexpr std::size_t MaxMessageBytes = 64 * 1024;
constexpr std::size_t MaxNameBytes = 64;       // room names and nicknames
constexpr std::size_t MaxTextBytes = 1024;     // error texts and each text of an event
constexpr std::size_t MaxListedRooms = 256;    // rooms in one room list
constexpr std::size_t MaxReceiverActors = 32;  // actor numbers in one receiver list
constexpr int MaxRoomMembers = 4;
// What a network adds to each datagram's UDP payload: the IPv4 header (20 bytes without options) and the UDP
// header (8 bytes). The traffic counters count it, as a network does.
constexpr std::size_t DatagramHeaderBytes = 28;
// Several messages for one connection on one channel travel as one packet of at most this many bytes: under the
// link's MTU, so a batch of unreliable events is never split into fragments (which ENet would send reliably).
constexpr std::size_t MaxBatchBytes = 1200;

// Client to relay.
struct Hello {
    std::uint8_t version = ProtocolVersion;
    std::string nickname;
};
struct SetNickname {
    std::string nickname;
};
struct CreateRoom {
    std::string name;
    RoomOptions options;
};
struct JoinRoom {
    std::string name;
};
struct JoinRandomRoom {};
// The room and the sender are the client's own claim; the relay checks both against what it knows of the
// connection and stamps the forwarded event with the sender it knows.
struct RaiseEvent {
    std::string room;
    std::int32_t sender = 0;
    std::uint8_t code = 0;
    EventReceivers receivers;
    EventContent content;
};
// The short form of an event, the one the client sends: the relay already knows the connection's room and actor, so
// neither travels.
struct Send {
    std::uint8_t code = 0;
    EventReceivers receivers;
    EventContent content;
};
// Asks for the listed rooms; the relay answers with a RoomList to this connection alone.
struct ListRooms {};
// Invites every other greeted connection of this nickname into the room. Nothing checks that the room exists: an
// invitation may outlive its room, and joining it then fails as any join does.
struct Invite {
    std::string nickname;
    std::string room;
};
using ClientMessage =
    std::variant<Hello, SetNickname, CreateRoom, JoinRoom, JoinRandomRoom, RaiseEvent, Send, ListRooms, Invite>;

// Relay to client.
struct Welcome {
    std::string region;
};
struct RoomCreated {};
struct JoinedRoom {
    RoomInfo room;  // with every member, the joiner included
    std::int32_t actor = 0;
};
enum class FailureKind : std::uint8_t { CreateRoom, JoinRoom, JoinRandom };
struct OperationFailed {
    FailureKind kind = FailureKind::CreateRoom;
    std::int16_t code = 0;
    std::string message;
};
enum class MemberChange : std::uint8_t { Entered, Left, MasterSwitched };
struct MemberUpdate {
    MemberChange change = MemberChange::Entered;
    RoomMember member;
};
struct Event {
    std::uint8_t code = 0;
    std::int32_t sender = 0;
    EventContent content;
};
struct ErrorInfo {
    std::string text;
};
struct RoomList {
    std::vector<RoomInfo> rooms;
};
// Another player invites this one into the room: the inviter is the nickname the relay knows for the inviting
// connection, which no other connection holds.
struct Invitation {
    std::string room;
    std::string inviter;
};
using RelayMessage = std::variant<Welcome, RoomCreated, JoinedRoom, OperationFailed, MemberUpdate, Event, ErrorInfo,
                                  RoomList, Invitation>;

// The bytes of a message. Texts longer than their cap, or lists longer than theirs, make the encoding fail (empty),
// so a sender never puts on the wire what a reader would refuse.
std::vector<std::uint8_t> Encode(const ClientMessage& message);
std::vector<std::uint8_t> Encode(const RelayMessage& message);

// The message, or none with the reason when the bytes are not one whole, well-formed message.
std::optional<ClientMessage> DecodeClient(std::span<const std::uint8_t> bytes, std::string& error);
std::optional<RelayMessage> DecodeRelay(std::span<const std::uint8_t> bytes, std::string& error);

// A packet holds one message alone, or a batch: the batch kind, then two or more messages back to back (each message
// knows its own end), at most MaxBatchBytes in all. The builder gathers encoded messages into packets.
class PacketBuilder {
public:
    // Adds an encoded message; false, adding nothing, when the packet already holds one and would outgrow
    // MaxBatchBytes with this one too: take the packet first. A lone message may be as long as a message may be.
    bool Add(std::span<const std::uint8_t> message);
    bool empty() const { return _count == 0; }
    // The packet (the lone message, or the batch), the builder emptied; empty when nothing was added.
    std::vector<std::uint8_t> Take();

private:
    std::vector<std::uint8_t> _bytes;
    std::size_t _count = 0;
};

// Every message of a packet in order, or none with the reason when any part of it is malformed: the packet is
// refused whole.
std::optional<std::vector<ClientMessage>> DecodeClientPacket(std::span<const std::uint8_t> bytes, std::string& error);
std::optional<std::vector<RelayMessage>> DecodeRelayPacket(std::span<const std::uint8_t> bytes, std::string& error);

// The bytes the game hands over in an event's content (its texts', numbers' and bytes' own size, no framing): what
// the traffic counters call needed.
std::size_t PayloadBytes(const EventContent& content);

}  // namespace Engine::RelayWire
