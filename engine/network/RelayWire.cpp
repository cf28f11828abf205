// The relay's byte codec: little-endian numbers, length-prefixed texts, tagged event content.
#include "engine/network/RelayWire.h"

#include <algorithm>

namespace Engine::RelayWire {

namespace {

enum Kind : std::uint8_t {
    KindHello = 1,
    KindSetNickname = 2,
    KindCreateRoom = 3,
    KindJoinRoom = 4,
    KindJoinRandomRoom = 5,
    KindRaiseEvent = 6,
    KindWelcome = 101,
    KindRoomCreated = 102,
    KindJoinedRoom = 103,
    KindOperationFailed = 104,
    KindMemberUpdate = 105,
    KindEvent = 106,
    KindErrorInfo = 107,
    KindRoomList = 108,
};

enum ContentTag : std::uint8_t { TagNone = 0, TagStrings = 1, TagInts = 2, TagInt = 3, TagBytes = 4 };

constexpr std::uint8_t FlagVisible = 1;
constexpr std::uint8_t FlagOpen = 2;

class Writer {
public:
    std::vector<std::uint8_t> bytes;
    bool ok = true;

    void U8(std::uint8_t v) { bytes.push_back(v); }
    void U16(std::uint16_t v) {
        U8(static_cast<std::uint8_t>(v));
        U8(static_cast<std::uint8_t>(v >> 8));
    }
    void U32(std::uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8) U8(static_cast<std::uint8_t>(v >> shift));
    }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void Text(const std::string& text, std::size_t cap) {
        if (text.size() > cap) ok = false;
        U16(static_cast<std::uint16_t>(std::min(text.size(), cap)));
        bytes.insert(bytes.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(std::min(text.size(), cap)));
    }
    void Count(std::size_t count, std::size_t cap) {
        if (count > cap) ok = false;
    }

    void Member(const RoomMember& m) {
        I32(m.actorNumber);
        Text(m.nickname, MaxNameBytes);
        U8(m.isMasterClient ? 1 : 0);
    }
    void Room(const RoomInfo& room) {
        Text(room.name, MaxNameBytes);
        U8(static_cast<std::uint8_t>((room.isVisible ? FlagVisible : 0) | (room.isOpen ? FlagOpen : 0)));
        if (room.maxPlayers < 1 || room.maxPlayers > MaxRoomMembers) ok = false;
        U8(static_cast<std::uint8_t>(std::clamp(room.maxPlayers, 1, MaxRoomMembers)));
        Count(room.members.size(), MaxRoomMembers);
        U8(static_cast<std::uint8_t>(std::min<std::size_t>(room.members.size(), MaxRoomMembers)));
        for (std::size_t i = 0; i < room.members.size() && i < MaxRoomMembers; ++i) Member(room.members[i]);
    }
    void Content(const EventContent& content) {
        if (const auto* texts = std::get_if<std::vector<std::string>>(&content)) {
            U8(TagStrings);
            Count(texts->size(), MaxMessageBytes / 2);
            U16(static_cast<std::uint16_t>(std::min<std::size_t>(texts->size(), 0xFFFF)));
            for (const auto& text : *texts) Text(text, MaxTextBytes);
        } else if (const auto* ints = std::get_if<std::vector<std::int32_t>>(&content)) {
            U8(TagInts);
            U32(static_cast<std::uint32_t>(ints->size()));
            for (std::int32_t v : *ints) I32(v);
        } else if (const auto* one = std::get_if<std::int32_t>(&content)) {
            U8(TagInt);
            I32(*one);
        } else if (const auto* raw = std::get_if<std::vector<std::uint8_t>>(&content)) {
            U8(TagBytes);
            U32(static_cast<std::uint32_t>(raw->size()));
            bytes.insert(bytes.end(), raw->begin(), raw->end());
        } else {
            U8(TagNone);
        }
    }
    void Receivers(const EventReceivers& receivers) {
        U8(static_cast<std::uint8_t>(receivers.kind));
        if (receivers.kind != EventReceivers::Kind::Actors) return;
        Count(receivers.actors.size(), MaxReceiverActors);
        U8(static_cast<std::uint8_t>(std::min<std::size_t>(receivers.actors.size(), MaxReceiverActors)));
        for (std::size_t i = 0; i < receivers.actors.size() && i < MaxReceiverActors; ++i) I32(receivers.actors[i]);
    }

    std::vector<std::uint8_t> Finish() {
        if (!ok || bytes.size() > MaxMessageBytes) return {};
        return std::move(bytes);
    }
};

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> data) : _data(data) {}

    std::string error;
    bool ok() const { return error.empty(); }
    bool AtEnd() const { return _pos == _data.size(); }

    void Fail(const std::string& why) {
        if (error.empty()) error = why;
    }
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
    std::string Text(std::size_t cap) {
        const std::size_t n = U16();
        if (n > cap) Fail("text longer than " + std::to_string(cap) + " bytes");
        if (!Need(n)) return {};
        std::string text(reinterpret_cast<const char*>(_data.data() + _pos), n);
        _pos += n;
        return text;
    }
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
        for (std::size_t i = 0; i < count && ok(); ++i) room.members.push_back(Member());
        return room;
    }
    EventContent Content() {
        switch (U8()) {
            case TagNone:
                return std::monostate{};
            case TagStrings: {
                const std::size_t count = U16();
                // Each text takes at least its two length bytes.
                if (!Need(count * 2)) return {};
                std::vector<std::string> texts;
                texts.reserve(count);
                for (std::size_t i = 0; i < count && ok(); ++i) texts.push_back(Text(MaxTextBytes));
                return texts;
            }
            case TagInts: {
                const std::size_t count = U32();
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
            case TagBytes: {
                const std::size_t count = U32();
                if (!Need(count)) return {};
                std::vector<std::uint8_t> raw(_data.begin() + static_cast<std::ptrdiff_t>(_pos),
                                              _data.begin() + static_cast<std::ptrdiff_t>(_pos + count));
                _pos += count;
                return raw;
            }
            default:
                Fail("unknown content kind");
                return {};
        }
    }
    EventReceivers Receivers() {
        EventReceivers receivers;
        const std::uint8_t kind = U8();
        if (kind > static_cast<std::uint8_t>(EventReceivers::Kind::Actors)) {
            Fail("unknown receiver kind");
            return receivers;
        }
        receivers.kind = static_cast<EventReceivers::Kind>(kind);
        if (receivers.kind != EventReceivers::Kind::Actors) return receivers;
        const std::size_t count = U8();
        if (count > MaxReceiverActors) Fail("too many receivers");
        for (std::size_t i = 0; i < count && ok(); ++i) receivers.actors.push_back(I32());
        return receivers;
    }

private:
    std::span<const std::uint8_t> _data;
    std::size_t _pos = 0;
};

// Checks what every message shares: a size within the cap and nothing left over once read.
template <typename Message, typename ReadBody>
std::optional<Message> Decode(std::span<const std::uint8_t> bytes, std::string& error, ReadBody readBody) {
    if (bytes.empty()) {
        error = "empty message";
        return std::nullopt;
    }
    if (bytes.size() > MaxMessageBytes) {
        error = "message of " + std::to_string(bytes.size()) + " bytes is over the limit";
        return std::nullopt;
    }
    Reader reader(bytes);
    std::optional<Message> message = readBody(reader, reader.U8());
    if (reader.ok() && message && !reader.AtEnd()) reader.Fail("bytes left over after the message");
    if (!reader.ok() || !message) {
        error = reader.ok() ? "unknown message kind" : reader.error;
        return std::nullopt;
    }
    return message;
}

}  // namespace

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
            }
        },
        message);
    return w.Finish();
}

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
                w.U8(KindEvent);
                w.U8(m.code);
                w.I32(m.sender);
                w.Content(m.content);
            } else if constexpr (std::is_same_v<T, ErrorInfo>) {
                w.U8(KindErrorInfo);
                w.Text(m.text, MaxTextBytes);
            } else if constexpr (std::is_same_v<T, RoomList>) {
                w.U8(KindRoomList);
                w.Count(m.rooms.size(), MaxListedRooms);
                w.U16(static_cast<std::uint16_t>(std::min(m.rooms.size(), MaxListedRooms)));
                for (std::size_t i = 0; i < m.rooms.size() && i < MaxListedRooms; ++i) w.Room(m.rooms[i]);
            }
        },
        message);
    return w.Finish();
}

std::optional<ClientMessage> DecodeClient(std::span<const std::uint8_t> bytes, std::string& error) {
    return Decode<ClientMessage>(bytes, error, [](Reader& r, std::uint8_t kind) -> std::optional<ClientMessage> {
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
            case KindRaiseEvent: {
                RaiseEvent m;
                m.room = r.Text(MaxNameBytes);
                m.sender = r.I32();
                m.code = r.U8();
                m.receivers = r.Receivers();
                m.content = r.Content();
                return m;
            }
            default:
                return std::nullopt;
        }
    });
}

std::optional<RelayMessage> DecodeRelay(std::span<const std::uint8_t> bytes, std::string& error) {
    return Decode<RelayMessage>(bytes, error, [](Reader& r, std::uint8_t kind) -> std::optional<RelayMessage> {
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
                if (failure > static_cast<std::uint8_t>(FailureKind::JoinRandom)) r.Fail("unknown failure kind");
                m.kind = static_cast<FailureKind>(failure);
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
            case KindEvent: {
                Event m;
                m.code = r.U8();
                m.sender = r.I32();
                m.content = r.Content();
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
            default:
                return std::nullopt;
        }
    });
}

}  // namespace Engine::RelayWire
