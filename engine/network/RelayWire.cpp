// The relay's byte codec: little-endian numbers, length-prefixed texts, tagged event content, batched packets.
#include "engine/network/RelayWire.h"

#include <algorithm>

namespace Engine::RelayWire {

namespace {

// Turns messages into bytes and back, with a Writer behind both Encode functions and a Reader
// behind the decoders. The first byte of a message is one of these kinds; it picks the body
// reader, and the body's own layout says where the message ends. Kinds from 1 are read by
// ReadClientBody and those from 101 by ReadRelayBody, so a message handed to the wrong side's
// decoder fails as an unknown kind. PacketBuilder joins encoded messages behind the batch kind,
// and DecodePacket takes them apart again. Writer and Reader must change together, field by field.
enum Kind : std::uint8_t {
    KindHello = 1,
    KindSetNickname = 2,
    KindCreateRoom = 3,
    KindJoinRoom = 4,
    KindJoinRandomRoom = 5,
    KindRaiseEvent = 6,
    KindSend = 7,
    KindSendBytes = 8,  // a Send whose content is bytes, without the content's tag
    KindListRooms = 9,
    KindInvite = 10,
    KindWelcome = 101,
    KindRoomCreated = 102,
    KindJoinedRoom = 103,
    KindOperationFailed = 104,
    KindMemberUpdate = 105,
    KindEvent = 106,
    KindErrorInfo = 107,
    KindRoomList = 108,
    KindEventBytes = 109,  // an Event whose content is bytes, without the content's tag
    KindInvitation = 110,
    KindBatch = 200,  // both ways: two or more messages in one packet
};

// Written before the content so that Content on the reading side knows which alternative follows.
// TagNone stands alone with nothing after it.
enum ContentTag : std::uint8_t { TagNone = 0, TagStrings = 1, TagInts = 2, TagInt = 3, TagBytes = 4 };

// The receivers' fourth kind on the wire: listed actors as a set of the numbers 1 to 6.
constexpr std::uint8_t ReceiverMask = 3;
// The shape byte keeps two bits for the kind, which leaves six for the set: actor 6 takes the
// byte's top bit, and a seventh would not fit.
constexpr int MaskedActors = 6;

// Writer and Reader both ask this, so they agree on which lists travel as a set. An empty list
// fits, and goes out as a set with no bits.
bool ReceiverMaskFits(const std::vector<int>& actors) {
    for (int actor : actors)
        if (actor < 1 || actor > MaskedActors) return false;
    return true;
}

// Both flags together make 3. Readers refuse any other bit, so a new flag must be added to their
// checks as well as here.
constexpr std::uint8_t FlagVisible = 1;
constexpr std::uint8_t FlagOpen = 2;

// Appends fields to one growing buffer. A value over its cap is cut short and clears ok, so the
// writing can run on without checks at each step; Finish then gives out nothing in place of a
// shortened message.
class Writer {
public:
    std::vector<std::uint8_t> bytes;
    // Once false it stays false; Finish is where it takes effect.
    bool ok = true;

    // The multi-byte numbers and varints all go out through here, which keeps the byte order
    // independent of the machine's own.
    void U8(std::uint8_t v) { bytes.push_back(v); }
    void U16(std::uint16_t v) {
        U8(static_cast<std::uint8_t>(v));
        U8(static_cast<std::uint8_t>(v >> 8));
    }
    void U32(std::uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8) U8(static_cast<std::uint8_t>(v >> shift));
    }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    // Seven bits a byte, low first; the high bit says more follow. Event framing is mostly counts below 128.
    void Varint(std::uint32_t v) {
        while (v >= 0x80) {
            U8(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        U8(static_cast<std::uint8_t>(v));
    }
    // An event's text: its length as a varint.
    void ShortText(const std::string& text) {
        if (text.size() > MaxTextBytes) ok = false;
        const std::size_t n = std::min(text.size(), MaxTextBytes);
        Varint(static_cast<std::uint32_t>(n));
        bytes.insert(bytes.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
    }
    // A fixed two-byte length comes first, so a cap passed here must not exceed 65535, or the
    // length would wrap. "abc" takes five bytes: 03 00 and the three characters.
    void Text(const std::string& text, std::size_t cap) {
        if (text.size() > cap) ok = false;
        U16(static_cast<std::uint16_t>(std::min(text.size(), cap)));
        bytes.insert(bytes.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(std::min(text.size(), cap)));
    }
    // Writes nothing: it only marks the message as failed when a count is over its cap. The caller
    // writes the count itself, cut to the cap.
    void Count(std::size_t count, std::size_t cap) {
        if (count > cap) ok = false;
    }

    // Field order must match Reader::Member. A member named "Ann" takes ten bytes: four for the
    // number, two for the length, three for the name and one for the flag.
    void Member(const RoomMember& m) {
        I32(m.actorNumber);
        Text(m.nickname, MaxNameBytes);
        U8(m.isMasterClient ? 1 : 0);
    }
    // A player limit outside 1 to MaxRoomMembers fails the whole message, as does a member list
    // over that size. The clamps only keep the casts to one byte in range until Finish discards
    // the result.
    void Room(const RoomInfo& room) {
        Text(room.name, MaxNameBytes);
        U8(static_cast<std::uint8_t>((room.isVisible ? FlagVisible : 0) | (room.isOpen ? FlagOpen : 0)));
        if (room.maxPlayers < 1 || room.maxPlayers > MaxRoomMembers) ok = false;
        U8(static_cast<std::uint8_t>(std::clamp(room.maxPlayers, 1, MaxRoomMembers)));
        Count(room.members.size(), MaxRoomMembers);
        U8(static_cast<std::uint8_t>(std::min<std::size_t>(room.members.size(), MaxRoomMembers)));
        for (std::size_t i = 0; i < room.members.size() && i < MaxRoomMembers; ++i) Member(room.members[i]);
    }
    // Tag first, then the value in the form that tag calls for. Lists carry a varint count; a
    // single number has none, and content that holds nothing is the tag alone.
    void Content(const EventContent& content) {
        if (const auto* texts = std::get_if<std::vector<std::string>>(&content)) {
            U8(TagStrings);
            Count(texts->size(), MaxMessageBytes);
            Varint(static_cast<std::uint32_t>(std::min(texts->size(), MaxMessageBytes)));
            for (const auto& text : *texts) ShortText(text);
        } else if (const auto* ints = std::get_if<std::vector<std::int32_t>>(&content)) {
            U8(TagInts);
            Count(ints->size(), MaxMessageBytes);
            Varint(static_cast<std::uint32_t>(std::min(ints->size(), MaxMessageBytes)));
            for (std::int32_t v : *ints) I32(v);
        } else if (const auto* one = std::get_if<std::int32_t>(&content)) {
            U8(TagInt);
            I32(*one);
        } else if (const auto* raw = std::get_if<std::vector<std::uint8_t>>(&content)) {
            U8(TagBytes);
            Bytes(*raw);
        } else {
            U8(TagNone);
        }
    }
    // One byte: the kind in the low two bits, the number of listed actors above them; then the actors as varints.
    // Actors all numbered 1 to 6, as in most rooms, travel as a set in the byte's upper bits instead.
    void Bytes(const std::vector<std::uint8_t>& raw) {
        Count(raw.size(), MaxMessageBytes);
        Varint(static_cast<std::uint32_t>(std::min(raw.size(), MaxMessageBytes)));
        bytes.insert(bytes.end(), raw.begin(), raw.end());
    }
    // An event's content: bytes, what the game sends most, in the message's short form without a tag.
    void EventBody(std::uint8_t tagged, std::uint8_t untagged, std::uint8_t code, const EventReceivers* receivers,
                   std::int32_t sender, const EventContent& content) {
        const auto* raw = std::get_if<std::vector<std::uint8_t>>(&content);
        U8(raw ? untagged : tagged);
        U8(code);
        if (receivers) Receivers(*receivers);
        else Varint(static_cast<std::uint32_t>(sender));
        if (raw) Bytes(*raw);
        else Content(content);
    }
    // Actors 1 and 3 set bits 0 and 2, a mask of 5, and the byte is 5 << 2 | 3 = 23. The set drops
    // duplicates and order: {3, 1, 3} is read back as {1, 3}. A list with any actor outside 1 to 6
    // goes out as a count and varints, keeping both.
    void Receivers(const EventReceivers& receivers) {
        const bool listed = receivers.kind == EventReceivers::Kind::Actors;
        if (listed && ReceiverMaskFits(receivers.actors)) {
            std::uint8_t mask = 0;
            for (int actor : receivers.actors) mask |= static_cast<std::uint8_t>(1 << (actor - 1));
            U8(static_cast<std::uint8_t>(ReceiverMask | (mask << 2)));
            return;
        }
        const std::size_t count = listed ? std::min<std::size_t>(receivers.actors.size(), MaxReceiverActors) : 0;
        if (listed) Count(receivers.actors.size(), MaxReceiverActors);
        // The count has the upper six bits, so MaxReceiverActors may not go above 63 without
        // changing this byte.
        U8(static_cast<std::uint8_t>(static_cast<std::uint8_t>(receivers.kind) | (count << 2)));
        for (std::size_t i = 0; i < count; ++i) Varint(static_cast<std::uint32_t>(receivers.actors[i]));
    }

    // An empty result means the message could not be encoded; a good one holds at least its kind
    // byte. The buffer is moved out, so a Writer serves for one message.
    std::vector<std::uint8_t> Finish() {
        if (!ok || bytes.size() > MaxMessageBytes) return {};
        return std::move(bytes);
    }
};

// Reads fields in order from bytes it does not own. After the first failure the numeric reads
// return 0 and the position stays put, so the body readers need no check after each field; the
// result must be discarded unless ok() holds at the end. Texts and byte contents are copied out,
// so a decoded message does not depend on the packet's memory.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> data) : _data(data) {}

    std::string error;
    bool ok() const { return error.empty(); }
    bool AtEnd() const { return _pos == _data.size(); }
    // Gives 0 at the end of the data, so AtEnd must be asked first when that matters.
    std::uint8_t Peek() const { return _pos < _data.size() ? _data[_pos] : 0; }

    // The first reason is kept, since later failures tend to follow from it. The text is also the
    // failed state itself, so a reason must not be empty.
    void Fail(const std::string& why) {
        if (error.empty()) error = why;
    }
    // Also false after an earlier failure, which is why callers may report an over-long length and
    // go straight on to this check. Comparing with what is left, instead of adding n to the
    // position, cannot overflow.
    bool Need(std::size_t n) {
        if (!ok()) return false;
        if (_data.size() - _pos < n) {
            Fail("message ends early");
            return false;
        }
        return true;
    }
    std::uint8_t U8() {
        if (!Need(1)) return 0;
        return _data[_pos++];
    }
    std::uint16_t U16() {
        if (!Need(2)) return 0;
        const auto v = static_cast<std::uint16_t>(_data[_pos] | (_data[_pos + 1] << 8));
        _pos += 2;
        return v;
    }
    std::uint32_t U32() {
        if (!Need(4)) return 0;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(_data[_pos + i]) << (8 * i);
        _pos += 4;
        return v;
    }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    // Undoes Writer::Varint: AC 02 gives 0x2C + (2 << 7) = 300.
    std::uint32_t Varint() {
        std::uint32_t v = 0;
        for (int i = 0; i < 5; ++i) {
            const std::uint8_t b = U8();
            if (!ok()) return 0;
            // Four bytes supply 28 bits, so the fifth may bring only four more. The limit also
            // rules out its high bit, so no number runs on to a sixth byte.
            if (i == 4 && b > 0x0F) {
                Fail("a number over 32 bits");
                return 0;
            }
            v |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
            if (!(b & 0x80)) {
                // One form per number, so what is read writes back byte for byte.
                if (i > 0 && b == 0) Fail("a number in more bytes than it needs");
                return v;
            }
        }
        return v;
    }
    std::string ShortText() {
        const std::size_t n = Varint();
        if (n > MaxTextBytes) Fail("text longer than " + std::to_string(MaxTextBytes) + " bytes");
        if (!Need(n)) return {};
        std::string text(reinterpret_cast<const char*>(_data.data() + _pos), n);
        _pos += n;
        return text;
    }
    std::string Text(std::size_t cap) {
        const std::size_t n = U16();
        if (n > cap) Fail("text longer than " + std::to_string(cap) + " bytes");
        if (!Need(n)) return {};
        std::string text(reinterpret_cast<const char*>(_data.data() + _pos), n);
        _pos += n;
        return text;
    }
    // Stricter than treating nonzero as true: a 2 would be written back as 1 and break the one
    // form per value.
    bool Flag() {
        const std::uint8_t v = U8();
        if (v > 1) Fail("flag is neither 0 nor 1");
        return v == 1;
    }

    RoomMember Member() {
        RoomMember m;
        m.actorNumber = I32();
        m.nickname = Text(MaxNameBytes);
        m.isMasterClient = Flag();
        return m;
    }
    RoomInfo Room() {
        RoomInfo room;
        room.name = Text(MaxNameBytes);
        const std::uint8_t flags = U8();
        if (flags & ~(FlagVisible | FlagOpen)) Fail("unknown room flags");
        room.isVisible = flags & FlagVisible;
        room.isOpen = flags & FlagOpen;
        room.maxPlayers = U8();
        if (room.maxPlayers < 1 || room.maxPlayers > MaxRoomMembers) Fail("player limit out of range");
        const std::size_t count = U8();
        if (count > MaxRoomMembers) Fail("more members than a room holds");
        // Stops at the first failure, and does not start when the count was refused above.
        for (std::size_t i = 0; i < count && ok(); ++i) room.members.push_back(Member());
        return room;
    }
    EventContent Content() {
        switch (U8()) {
            case TagNone:
                return std::monostate{};
            case TagStrings: {
                // The count is checked before the reserve, so a short message that claims a huge
                // list cannot make the relay or a client set aside memory for it.
                const std::size_t count = Varint();
                // Each text takes at least its length byte.
                if (!Need(count)) return {};
                std::vector<std::string> texts;
                texts.reserve(count);
                for (std::size_t i = 0; i < count && ok(); ++i) texts.push_back(ShortText());
                return texts;
            }
            case TagInts: {
                const std::size_t count = Varint();
                // Dividing the bytes left, instead of multiplying the count, keeps the check from
                // overflowing. With 10 bytes left, two numbers pass and three do not. It comes
                // before the vector is sized.
                if (count > (_data.size() - _pos) / 4) {
                    Fail("more numbers than the message holds");
                    return {};
                }
                std::vector<std::int32_t> ints(count);
                for (auto& v : ints) v = I32();
                return ints;
            }
            case TagInt:
                return I32();
            case TagBytes:
                return Bytes();
            default:
                Fail("unknown content kind");
                return {};
        }
    }
    std::vector<std::uint8_t> Bytes() {
        const std::size_t count = Varint();
        if (!Need(count)) return {};
        std::vector<std::uint8_t> raw(_data.begin() + static_cast<std::ptrdiff_t>(_pos),
                                      _data.begin() + static_cast<std::ptrdiff_t>(_pos + count));
        _pos += count;
        return raw;
    }
    // The tagged content of a message that has a short form for bytes: bytes here have only one form, the short.
    EventContent TaggedEventContent() {
        EventContent content = Content();
        if (ok() && std::holds_alternative<std::vector<std::uint8_t>>(content))
            Fail("bytes tagged where the short form carries them");
        return content;
    }
    // Takes the shape byte apart: 23 & 3 = 3 says a set, and 23 >> 2 = 5 has bits 0 and 2, so
    // actors 1 and 3 come out in rising order. For the other kinds the upper six bits are a count,
    // which must be zero unless the kind lists actors.
    EventReceivers Receivers() {
        EventReceivers receivers;
        const std::uint8_t shape = U8();
        const std::uint8_t kind = shape & 3;
        const std::size_t count = shape >> 2;
        if (kind == ReceiverMask) {
            receivers.kind = EventReceivers::Kind::Actors;
            for (int actor = 1; actor <= MaskedActors; ++actor)
                if (count & (1u << (actor - 1))) receivers.actors.push_back(actor);
            return receivers;
        }
        receivers.kind = static_cast<EventReceivers::Kind>(kind);
        if (receivers.kind != EventReceivers::Kind::Actors) {
            if (count != 0) Fail("actors listed for receivers that list none");
            return receivers;
        }
        if (count > MaxReceiverActors) Fail("too many receivers");
        for (std::size_t i = 0; i < count && ok(); ++i) receivers.actors.push_back(static_cast<int>(Varint()));
        // One form per list, so what is read writes back byte for byte.
        if (ok() && ReceiverMaskFits(receivers.actors)) Fail("a receiver list that the set form holds");
        return receivers;
    }

private:
    std::span<const std::uint8_t> _data;
    std::size_t _pos = 0;
};

// Empty only when the kind is not a client's. Broken fields leave a failed reader and a partly
// filled message, which ReadOne throws away. The order of reads in each case is the wire layout
// and must match Encode.
std::optional<ClientMessage> ReadClientBody(Reader& r, std::uint8_t kind) {
    switch (kind) {
        case KindHello: {
            Hello m;
            m.version = r.U8();
            m.nickname = r.Text(MaxNameBytes);
            return m;
        }
        case KindSetNickname:
            return SetNickname{r.Text(MaxNameBytes)};
        case KindCreateRoom: {
            CreateRoom m;
            m.name = r.Text(MaxNameBytes);
            // Taken as it comes, unlike the limit in Reader::Room, so a value no room could have
            // still decodes.
            m.options.maxPlayers = r.U8();
            const std::uint8_t flags = r.U8();
            if (flags & ~(FlagVisible | FlagOpen)) r.Fail("unknown room flags");
            m.options.isVisible = flags & FlagVisible;
            m.options.isOpen = flags & FlagOpen;
            return m;
        }
        case KindJoinRoom:
            return JoinRoom{r.Text(MaxNameBytes)};
        case KindJoinRandomRoom:
            return JoinRandomRoom{};
        case KindListRooms:
            return ListRooms{};
        case KindInvite: {
            Invite m;
            m.nickname = r.Text(MaxNameBytes);
            m.room = r.Text(MaxNameBytes);
            return m;
        }
        case KindRaiseEvent: {
            RaiseEvent m;
            m.room = r.Text(MaxNameBytes);
            m.sender = r.I32();
            m.code = r.U8();
            m.receivers = r.Receivers();
            m.content = r.Content();
            return m;
        }
        case KindSend:
        case KindSendBytes: {
            Send m;
            m.code = r.U8();
            m.receivers = r.Receivers();
            if (kind == KindSendBytes)
                m.content = r.Bytes();
            else
                m.content = r.TaggedEventContent();
            return m;
        }
        default:
            return std::nullopt;
    }
}

// The relay's half, under the same contract as ReadClientBody.
std::optional<RelayMessage> ReadRelayBody(Reader& r, std::uint8_t kind) {
    switch (kind) {
        case KindWelcome:
            return Welcome{r.Text(MaxNameBytes)};
        case KindRoomCreated:
            return RoomCreated{};
        case KindJoinedRoom: {
            JoinedRoom m;
            m.room = r.Room();
            m.actor = r.I32();
            return m;
        }
        case KindOperationFailed: {
            OperationFailed m;
            const std::uint8_t failure = r.U8();
            // The bound is the last value in use: a failure kind added after JoinRandom is refused
            // here until this line names it. The member change below is bounded in the same way.
            if (failure > static_cast<std::uint8_t>(FailureKind::JoinRandom)) r.Fail("unknown failure kind");
            m.kind = static_cast<FailureKind>(failure);
            // The code travels as its 16-bit pattern, so -1 is sent as FF FF and comes back as -1.
            m.code = static_cast<std::int16_t>(r.U16());
            m.message = r.Text(MaxTextBytes);
            return m;
        }
        case KindMemberUpdate: {
            MemberUpdate m;
            const std::uint8_t change = r.U8();
            if (change > static_cast<std::uint8_t>(MemberChange::MasterSwitched)) r.Fail("unknown member change");
            m.change = static_cast<MemberChange>(change);
            m.member = r.Member();
            return m;
        }
        case KindEvent:
        case KindEventBytes: {
            Event m;
            m.code = r.U8();
            m.sender = static_cast<std::int32_t>(r.Varint());
            if (kind == KindEventBytes)
                m.content = r.Bytes();
            else
                m.content = r.TaggedEventContent();
            return m;
        }
        case KindErrorInfo:
            return ErrorInfo{r.Text(MaxTextBytes)};
        case KindRoomList: {
            RoomList m;
            const std::size_t count = r.U16();
            if (count > MaxListedRooms) r.Fail("more rooms than a list holds");
            for (std::size_t i = 0; i < count && r.ok(); ++i) m.rooms.push_back(r.Room());
            return m;
        }
        case KindInvitation: {
            Invitation m;
            m.room = r.Text(MaxNameBytes);
            m.inviter = r.Text(MaxNameBytes);
            return m;
        }
        default:
            return std::nullopt;
    }
}

// Runs before a Reader is made, and its refusal of empty input is what lets DecodePacket look at
// the first byte.
bool SizeFits(std::span<const std::uint8_t> bytes, std::string& error) {
    if (bytes.empty()) {
        error = "empty message";
        return false;
    }
    if (bytes.size() > MaxMessageBytes) {
        error = "message of " + std::to_string(bytes.size()) + " bytes is over the limit";
        return false;
    }
    return true;
}

// One message read at the reader's place: its kind, then its body.
template <typename Message>
std::optional<Message> ReadOne(Reader& reader, std::optional<Message> (*readBody)(Reader&, std::uint8_t)) {
    const std::uint8_t kind = reader.U8();
    if (!reader.ok()) return std::nullopt;
    std::optional<Message> message = readBody(reader, kind);
    if (!message && reader.ok()) reader.Fail("unknown message kind");
    return reader.ok() ? message : std::nullopt;
}

// Checks what every message shares: a size within the cap and nothing left over once read.
template <typename Message>
std::optional<Message> Decode(std::span<const std::uint8_t> bytes, std::string& error,
                              std::optional<Message> (*readBody)(Reader&, std::uint8_t)) {
    if (!SizeFits(bytes, error)) return std::nullopt;
    Reader reader(bytes);
    std::optional<Message> message = ReadOne<Message>(reader, readBody);
    if (message && !reader.AtEnd()) reader.Fail("bytes left over after the message");
    if (!reader.ok()) {
        error = reader.error;
        return std::nullopt;
    }
    return message;
}

// A packet is accepted whole or not at all: one bad message in a batch discards those read before
// it. A packet without the batch kind is a single message and goes through Decode, under the
// message cap and not the smaller check for batches.
template <typename Message>
std::optional<std::vector<Message>> DecodePacket(std::span<const std::uint8_t> bytes, std::string& error,
                                                 std::optional<Message> (*readBody)(Reader&, std::uint8_t)) {
    if (!SizeFits(bytes, error)) return std::nullopt;
    std::vector<Message> messages;
    if (bytes[0] != KindBatch) {
        auto message = Decode<Message>(bytes, error, readBody);
        if (!message) return std::nullopt;
        messages.push_back(std::move(*message));
        return messages;
    }
    if (bytes.size() > MaxBatchBytes) {
        error = "a batch of " + std::to_string(bytes.size()) + " bytes is over the limit";
        return std::nullopt;
    }
    Reader reader(bytes.subspan(1));
    // Messages lie end to end with no lengths between them, each found by where the last one
    // stopped. Every pass reads at least a kind byte or fails, so the loop ends.
    while (reader.ok() && !reader.AtEnd()) {
        if (reader.Peek() == KindBatch) {
            reader.Fail("a batch inside a batch");
            break;
        }
        auto message = ReadOne<Message>(reader, readBody);
        if (message) messages.push_back(std::move(*message));
    }
    // A lone message has its own form without the batch byte, and PacketBuilder::Take sends it
    // that way.
    if (reader.ok() && messages.size() < 2) reader.Fail("a batch of fewer than two messages");
    if (!reader.ok()) {
        error = reader.error;
        return std::nullopt;
    }
    return messages;
}

}  // namespace

// Empty when a field is over its cap or the whole is over MaxMessageBytes. A message type added to
// the variant needs a branch here; without one nothing is written and the result is empty too.
std::vector<std::uint8_t> Encode(const ClientMessage& message) {
    Writer w;
    std::visit(
        [&w](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, Hello>) {
                w.U8(KindHello);
                w.U8(m.version);
                w.Text(m.nickname, MaxNameBytes);
            } else if constexpr (std::is_same_v<T, SetNickname>) {
                w.U8(KindSetNickname);
                w.Text(m.nickname, MaxNameBytes);
            } else if constexpr (std::is_same_v<T, CreateRoom>) {
                w.U8(KindCreateRoom);
                w.Text(m.name, MaxNameBytes);
                // Only brought into a byte's range, without failing the message: -1 goes out as 0
                // and 300 as 255.
                w.U8(static_cast<std::uint8_t>(std::clamp(m.options.maxPlayers, 0, 255)));
                w.U8(static_cast<std::uint8_t>((m.options.isVisible ? FlagVisible : 0) |
                                               (m.options.isOpen ? FlagOpen : 0)));
            } else if constexpr (std::is_same_v<T, JoinRoom>) {
                w.U8(KindJoinRoom);
                w.Text(m.name, MaxNameBytes);
            } else if constexpr (std::is_same_v<T, JoinRandomRoom>) {
                w.U8(KindJoinRandomRoom);
            } else if constexpr (std::is_same_v<T, RaiseEvent>) {
                w.U8(KindRaiseEvent);
                w.Text(m.room, MaxNameBytes);
                w.I32(m.sender);
                w.U8(m.code);
                w.Receivers(m.receivers);
                w.Content(m.content);
            } else if constexpr (std::is_same_v<T, Send>) {
                // The 0 for the sender is not written, as receivers are given. A Send names
                // neither room nor sender, unlike RaiseEvent.
                w.EventBody(KindSend, KindSendBytes, m.code, &m.receivers, 0, m.content);
            } else if constexpr (std::is_same_v<T, ListRooms>) {
                w.U8(KindListRooms);
            } else if constexpr (std::is_same_v<T, Invite>) {
                w.U8(KindInvite);
                w.Text(m.nickname, MaxNameBytes);
                w.Text(m.room, MaxNameBytes);
            }
        },
        message);
    return w.Finish();
}

// The relay's counterpart, with the same empty result on failure.
std::vector<std::uint8_t> Encode(const RelayMessage& message) {
    Writer w;
    std::visit(
        [&w](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, Welcome>) {
                w.U8(KindWelcome);
                w.Text(m.region, MaxNameBytes);
            } else if constexpr (std::is_same_v<T, RoomCreated>) {
                w.U8(KindRoomCreated);
            } else if constexpr (std::is_same_v<T, JoinedRoom>) {
                w.U8(KindJoinedRoom);
                w.Room(m.room);
                w.I32(m.actor);
            } else if constexpr (std::is_same_v<T, OperationFailed>) {
                w.U8(KindOperationFailed);
                w.U8(static_cast<std::uint8_t>(m.kind));
                w.U16(static_cast<std::uint16_t>(m.code));
                w.Text(m.message, MaxTextBytes);
            } else if constexpr (std::is_same_v<T, MemberUpdate>) {
                w.U8(KindMemberUpdate);
                w.U8(static_cast<std::uint8_t>(m.change));
                w.Member(m.member);
            } else if constexpr (std::is_same_v<T, Event>) {
                // Null receivers make EventBody write the sender as a varint, so low actor numbers
                // cost one byte.
                w.EventBody(KindEvent, KindEventBytes, m.code, nullptr, m.sender, m.content);
            } else if constexpr (std::is_same_v<T, ErrorInfo>) {
                w.U8(KindErrorInfo);
                w.Text(m.text, MaxTextBytes);
            } else if constexpr (std::is_same_v<T, RoomList>) {
                w.U8(KindRoomList);
                w.Count(m.rooms.size(), MaxListedRooms);
                w.U16(static_cast<std::uint16_t>(std::min(m.rooms.size(), MaxListedRooms)));
                for (std::size_t i = 0; i < m.rooms.size() && i < MaxListedRooms; ++i) w.Room(m.rooms[i]);
            } else if constexpr (std::is_same_v<T, Invitation>) {
                w.U8(KindInvitation);
                w.Text(m.room, MaxNameBytes);
                w.Text(m.inviter, MaxNameBytes);
            }
        },
        message);
    return w.Finish();
}

// Reads exactly one message; a batch fails here as an unknown kind. For packets that may hold
// several, use DecodeClientPacket.
std::optional<ClientMessage> DecodeClient(std::span<const std::uint8_t> bytes, std::string& error) {
    return Decode<ClientMessage>(bytes, error, ReadClientBody);
}

std::optional<RelayMessage> DecodeRelay(std::span<const std::uint8_t> bytes, std::string& error) {
    return Decode<RelayMessage>(bytes, error, ReadRelayBody);
}

// Messages come back in the order they were added to the packet; a single message gives a list of
// one.
std::optional<std::vector<ClientMessage>> DecodeClientPacket(std::span<const std::uint8_t> bytes, std::string& error) {
    return DecodePacket<ClientMessage>(bytes, error, ReadClientBody);
}

std::optional<std::vector<RelayMessage>> DecodeRelayPacket(std::span<const std::uint8_t> bytes, std::string& error) {
    return DecodePacket<RelayMessage>(bytes, error, ReadRelayBody);
}

// False means the message does not fit and nothing has changed: take the packet, then add the
// message again, which succeeds because the first one is accepted at any size. An empty message,
// such as a failed Encode gives, counts as added but leaves no trace.
bool PacketBuilder::Add(std::span<const std::uint8_t> message) {
    if (message.empty()) return true;
    if (_count > 0 && _bytes.size() + message.size() > MaxBatchBytes) return false;
    // The batch byte is put in from the start, so its size counts toward the limit and a second
    // message needs no shifting of the first.
    if (_count == 0) _bytes.assign(1, KindBatch);
    _bytes.insert(_bytes.end(), message.begin(), message.end());
    ++_count;
    return true;
}

// Hands over what was gathered and leaves the builder ready for the next packet. One message goes
// out without the batch byte, two or more with it, and none gives an empty packet.
std::vector<std::uint8_t> PacketBuilder::Take() {
    std::vector<std::uint8_t> packet;
    if (_count == 1)
        packet.assign(_bytes.begin() + 1, _bytes.end());
    else if (_count > 1)
        packet = std::move(_bytes);
    // Needed after the move as well, since a moved-from vector's contents are not specified.
    _bytes.clear();
    _count = 0;
    return packet;
}

// Counts content alone, without tags, counts or length prefixes: the texts "ab" and "cde" give 5,
// three numbers give 12, and no content gives 0.
std::size_t PayloadBytes(const EventContent& content) {
    if (const auto* texts = std::get_if<std::vector<std::string>>(&content)) {
        std::size_t n = 0;
        for (const auto& text : *texts) n += text.size();
        return n;
    }
    if (const auto* ints = std::get_if<std::vector<std::int32_t>>(&content)) return ints->size() * 4;
    if (std::holds_alternative<std::int32_t>(content)) return 4;
    if (const auto* raw = std::get_if<std::vector<std::uint8_t>>(&content)) return raw->size();
    return 0;
}

}  // namespace Engine::RelayWire
