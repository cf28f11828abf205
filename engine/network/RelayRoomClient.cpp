// The relay client: ENet connection handling, the room state kept from the relay's answers, callback delivery, the
// gathering of a frame's events into one packet per channel, and the traffic counters.
#include "engine/network/RelayRoomClient.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/network/RelayEnet.h"
#include "engine/network/RelayWire.h"

namespace Engine {

namespace {

// Starts at 1, because 0 marks a queued call that is not bound to a room. The counter is shared by
// all clients, so a number is not used for a second stay in a room.
std::uint64_t NextMembership() {
    static std::uint64_t next = 0;
    return ++next;
}

// Seconds on the engine's real-time clock while an engine runs (simulated in a simulated run), else the wall clock.
double ClockSeconds() {
    if (EngineLoop::isRunning()) return Time::realtimeSinceStartup();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Held by shared_ptr so that the frame hook added in ConnectUsingSettings can keep a weak pointer
// and do nothing once the client is gone. The host is made on the first connect and kept until the
// destructor; peer is set from the start of an attempt, before the relay has answered.
struct RelayRoomClient::Enet {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    bool createdPending = false;  // the relay said the room was created; the join follows
    // A connection that was left but still delivers what was sent on it: ENet ends it once the relay has
    // acknowledged everything, so the relay reads the last events before it hears of the departure.
    ENetPeer* closing = nullptr;
    // Messages gathered since the last flush, one builder per channel.
    RelayWire::PacketBuilder reliableOut;
    RelayWire::PacketBuilder unreliableOut;
    // ENet's own counters are 32 bits wide; they are moved into these (and cleared) before they can wrap.
    std::uint64_t payloadSent = 0;
    std::uint64_t payloadReceived = 0;
    std::uint64_t datagramsSent = 0;
    std::uint64_t datagramsReceived = 0;

    // Safe to call at any moment and any number of times, since each call moves over only what was
    // counted after the last one. Without a host there is nothing to add.
    void Collect() {
        if (!host) return;
        payloadSent += host->totalSentData;
        payloadReceived += host->totalReceivedData;
        datagramsSent += host->totalSentPackets;
        datagramsReceived += host->totalReceivedPackets;
        // Clearing makes the next call add only new traffic: after 500 bytes and then 300 more,
        // the total is 800, where uncleared counters would give 500 + 800.
        host->totalSentData = host->totalReceivedData = host->totalSentPackets = host->totalReceivedPackets = 0;
    }

    // An empty builder sends nothing, so flushing a quiet channel costs no packet.
    void SendPacket(RelayWire::PacketBuilder& out, bool reliable) {
        if (!out.empty()) RelayEnet::Send(peer, out.Take(), reliable);
    }
    // Gathers the message for its channel; a full packet goes first. False when there is no connection.
    bool Queue(const std::vector<std::uint8_t>& bytes, bool reliable) {
        // Empty bytes are what a refused encoding yields; rejecting them here lets the callers
        // report the failure.
        if (!peer || bytes.empty()) return false;
        RelayWire::PacketBuilder& out = reliable ? reliableOut : unreliableOut;
        // Add refuses a message that no longer fits. The full packet then leaves and the message
        // starts the next one, which keeps the order within the channel.
        if (!out.Add(bytes)) {
            SendPacket(out, reliable);
            out.Add(bytes);
        }
        return true;
    }
    // With no current peer the host is still flushed, which serves a connection that is closing.
    void Flush() {
        if (!host) return;
        if (peer) {
            SendPacket(reliableOut, true);
            SendPacket(unreliableOut, false);
        }
        enet_host_flush(host);
    }
    // Discards what was gathered, so that messages meant for a lost connection do not go out on
    // the next one.
    void Drop() {
        reliableOut.Take();
        unreliableOut.Take();
    }
    // Cuts the closing connection without waiting for acknowledgements. ENet raises no disconnect
    // event for this, so the pointer is cleared here.
    void Close() {
        if (closing) enet_peer_disconnect_now(closing, DisconnectCause::DisconnectByClientLogic);
        closing = nullptr;
    }
};

RelayRoomClient::RelayRoomClient(RelayClientSettings settings)
    : _settings(std::move(settings)), _enet(std::make_shared<Enet>()) {}

// Only a connection already in closing is waited for, up to ClosingWaitMs; one still current is
// flushed and cut at once. Call Disconnect() first if the last events must have time to arrive.
RelayRoomClient::~RelayRoomClient() {
    _enet->Flush();
    // A connection still closing gets a moment to deliver its last events and end in order.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ClosingWaitMs);
    ENetEvent event;
    // Each pass waits at most 1 ms for an event. The host is touched only while closing is set,
    // which implies that a host exists; a negative result from ENet ends the wait early.
    while (_enet->closing && std::chrono::steady_clock::now() < deadline &&
           enet_host_service(_enet->host, &event, 1) >= 0) {
        // A received packet belongs to the receiver, so it must be freed even though nobody reads
        // it any more.
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        if (event.type == ENET_EVENT_TYPE_DISCONNECT && event.peer == _enet->closing) _enet->closing = nullptr;
    }
    _enet->Close();
    if (_enet->peer) enet_peer_disconnect_now(_enet->peer, DisconnectCause::DisconnectByClientLogic);
    // The peers live inside the host, so it goes last, after both connections have been ended.
    if (_enet->host) enet_host_destroy(_enet->host);
    _enet->host = nullptr;
    _enet->peer = nullptr;
}

// Stamps a room-bound call with the current membership, so _membership must be set before the call
// is queued. Service() skips the call if the client has since left that room; a stamp of 0 is
// delivered in or out of a room.
void RelayRoomClient::Queue(std::function<void(RoomCallbacks&)> call, bool roomBound) {
    _queue.push_back({std::move(call), roomBound ? _membership : 0});
}

// A request goes at once, behind whatever events the frame gathered before it.
bool RelayRoomClient::SendToRelay(const std::vector<std::uint8_t>& bytes, bool reliable) {
    if (!_enet->Queue(bytes, reliable)) return false;
    _enet->Flush();
    return true;
}

void RelayRoomClient::Flush() { _enet->Flush(); }

// The limit counts bytes, not characters. Before the connection stands the name is only stored,
// and the Hello message carries it later.
void RelayRoomClient::SetNickname(const std::string& nickname) {
    _nickname = nickname.substr(0, RelayWire::MaxNameBytes);
    if (_connected) SendToRelay(RelayWire::Encode(RelayWire::SetNickname{_nickname}), true);
}

// True means an attempt is running or the connection stands; the outcome comes later as
// OnConnectedToMaster or OnDisconnected. False means nothing was started and no callback will
// follow.
bool RelayRoomClient::ConnectUsingSettings() {
    if (_connected || _connecting) return true;
    if (!RelayEnet::Ready()) return false;
    if (!_enet->host) {
        // Two: a connection may still be closing while the next one opens.
        _enet->host = enet_host_create(nullptr, 2, RelayEnet::ChannelCount, 0, 0);
        if (!_enet->host) return false;
        RelayEnet::Compress(_enet->host);
        // Bounds the memory a peer can take up: one packet is limited to one message's maximum,
        // and undelivered data to sixteen times that.
        _enet->host->maximumPacketSize = RelayWire::MaxMessageBytes;
        _enet->host->maximumWaitingData = RelayWire::MaxMessageBytes * 16;
    }
    ENetAddress address{};
    // Accepts a host name as well as a numeric address, and may block while the name is looked up.
    if (enet_address_set_host(&address, _settings.host.c_str()) != 0) return false;
    address.port = _settings.port;
    _enet->peer = enet_host_connect(_enet->host, &address, RelayEnet::ChannelCount, 0);
    if (!_enet->peer) return false;
    // The 0 keeps ENet's default limit. With minimum and maximum equal, reliable data left
    // unacknowledged for timeoutMs ends the connection whatever the round-trip time; this also
    // bounds the connection attempt.
    enet_peer_timeout(_enet->peer, 0, _settings.timeoutMs, _settings.timeoutMs);
    // Sends the connect request now instead of with the next Service().
    enet_host_flush(_enet->host);
    _connecting = true;
    // Only the first attempt sets the time. The traffic counters also run on across reconnects, so
    // the averages cover the same span.
    if (!_connectedAt) _connectedAt = ClockSeconds();
    // The frame's events leave at its end, so gathering them costs no frame of delay.
    if (!_frameFlushAdded && EngineLoop::isRunning()) {
        // One hook serves every later connection of this client. Without a running engine none is
        // added, and events leave with Service(), Flush() or the next request.
        _frameFlushAdded = true;
        EngineLoop::AddPhaseHook(FramePhase::SceneLoad, [enet = std::weak_ptr<Enet>(_enet)] {
            if (auto alive = enet.lock()) alive->Flush();
        });
    }
    return true;
}

// Needs a connection, no room and no other request in flight. True means only that the request was
// sent; the answer arrives as OnJoinedRoom, after OnCreatedRoom if the relay announced a creation,
// or as OnCreateRoomFailed.
bool RelayRoomClient::CreateRoom(const std::string& name, const RoomOptions& options) {
    if (!_connected || _room || _requestPending) return false;
    if (!SendToRelay(RelayWire::Encode(RelayWire::CreateRoom{name, options}), true)) return false;
    // Set only after the send succeeded, otherwise a refused message would block all later
    // requests while waiting for an answer that cannot come.
    _requestPending = true;
    return true;
}

// Shares the single pending flag with CreateRoom and JoinRandomRoom, because Handle accepts a
// JoinedRoom answer by that flag alone and does not match it to a request.
bool RelayRoomClient::JoinRoom(const std::string& name) {
    if (!_connected || _room || _requestPending) return false;
    if (!SendToRelay(RelayWire::Encode(RelayWire::JoinRoom{name}), true)) return false;
    _requestPending = true;
    return true;
}

bool RelayRoomClient::JoinRandomRoom() {
    if (!_connected || _room || _requestPending) return false;
    if (!SendToRelay(RelayWire::Encode(RelayWire::JoinRandomRoom{}), true)) return false;
    _requestPending = true;
    return true;
}

// Leaves the pending flag alone, so a list can be asked for inside a room or while another request
// waits. The answer comes as OnRoomListUpdate.
bool RelayRoomClient::RequestRoomList() {
    if (!_connected) return false;
    return SendToRelay(RelayWire::Encode(RelayWire::ListRooms{}), true);
}

bool RelayRoomClient::SendInvitation(const std::string& nickname, const std::string& roomName) {
    if (!_connected) return false;
    // A name or room longer than the wire carries encodes to nothing and is refused here.
    return SendToRelay(RelayWire::Encode(RelayWire::Invite{nickname, roomName}), true);
}

// Resetting the room also silences room-bound calls still queued, since Service() delivers them
// only in the membership they were stamped with. Clearing the pending flag makes Handle ignore a
// late answer to an abandoned request.
void RelayRoomClient::LeaveRoomState() {
    _room.reset();
    _actor = 0;
    _membership = 0;
    _requestPending = false;
    _enet->createdPending = false;
}

void RelayRoomClient::Disconnect() {
    if (!_connected && !_connecting) return;
    // Must come while peer is still set, and before the disconnect, which waits only for what ENet
    // has already been given.
    _enet->Flush();
    // Ends once what was sent is acknowledged; until then Service() keeps it going.
    _enet->Close();
    // The host has two peer slots: this connection takes one while it closes, and the next connect
    // needs the other. That is why an older closing connection was cut first.
    if (_enet->peer) enet_peer_disconnect_later(_enet->peer, DisconnectCause::DisconnectByClientLogic);
    // A connection not yet standing ends at once.
    if (_enet->peer && _enet->peer->state != ENET_PEER_STATE_DISCONNECTED) _enet->closing = _enet->peer;
    // From here on packets from the old connection no longer match peer, so Service() frees them
    // unread.
    _enet->peer = nullptr;
    _connected = false;
    _connecting = false;
    LeaveRoomState();
    // Whatever had arrived but was not yet delivered (an attempt's outcome among it) ends here.
    _queue.clear();
    Queue([](RoomCallbacks& c) { c.OnDisconnected(DisconnectCause::DisconnectByClientLogic); }, false);
}

// A reset tells the other side nothing, so the relay notices only when its own timeout runs out.
// No callback is queued, not even OnDisconnected.
void RelayRoomClient::Vanish() {
    _enet->Drop();
    if (_enet->closing) enet_peer_reset(_enet->closing);
    _enet->closing = nullptr;
    if (_enet->peer) enet_peer_reset(_enet->peer);
    _enet->peer = nullptr;
    _connected = false;
    _connecting = false;
    LeaveRoomState();
    _queue.clear();
}

// Called once ENet has already ended the connection, so nothing can be sent. Unlike Disconnect()
// it keeps the queue: a failure or error text that arrived earlier is still heard before
// OnDisconnected, while room-bound calls are skipped.
void RelayRoomClient::Ended(int cause) {
    _enet->Drop();
    _enet->peer = nullptr;
    _connected = false;
    _connecting = false;
    LeaveRoomState();
    Queue([cause](RoomCallbacks& c) { c.OnDisconnected(cause); }, false);
}

// Follows the relay's switch as soon as it is handled, which can be before OnMasterClientSwitched
// is delivered.
bool RelayRoomClient::IsMasterClient() const { return localMember().isMasterClient; }

// Returns a copy. Outside a room, or if the list lacks this actor, it is a default member that
// carries only the nickname.
RoomMember RelayRoomClient::localMember() const {
    if (_room)
        for (const auto& member : _room->members)
            if (member.actorNumber == _actor) return member;
    RoomMember member;
    member.nickname = _nickname;
    return member;
}

// Only gathers the event; it leaves when its packet is full, with the next request, or at the next
// flush. False outside a room, or when the content does not encode.
bool RelayRoomClient::RaiseEvent(std::uint8_t code, const EventContent& content, const EventReceivers& receivers,
                                 bool reliable) {
    if (!_connected || !_room) return false;
    if (!_enet->Queue(RelayWire::Encode(RelayWire::Send{code, receivers, content}), reliable)) return false;
    // Counts the content once, however many receivers it has, and only after it was accepted.
    _neededSent += RelayWire::PayloadBytes(content);
    return true;
}

// The whole packet is decoded before any of it is handled, so one malformed message discards the
// others in the same packet.
void RelayRoomClient::Receive(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto messages = RelayWire::DecodeRelayPacket({data, size}, error);
    if (!messages) {
        Debug::LogWarning("Room relay: dropped a malformed message: " + error);
        return;
    }
    for (auto& message : *messages) Handle(message);
}

// State changes here at once while the callbacks wait in the queue, so a callback can see a newer
// room than the one it reports. If member 3 enters and leaves within one Service(),
// OnPlayerEnteredRoom(3) runs when the list no longer holds 3.
void RelayRoomClient::Handle(RelayWire::RelayMessage& message) {
    std::visit(
        [this](auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, RelayWire::Welcome>) {
                // A repeated Welcome is ignored, so OnConnectedToMaster is heard once per
                // connection.
                if (!_connecting) return;
                _connecting = false;
                _connected = true;
                _region = m.region;
                Queue([](RoomCallbacks& c) { c.OnConnectedToMaster(); }, false);
            } else if constexpr (std::is_same_v<T, RelayWire::RoomCreated>) {
                // Only noted for now: the membership does not exist yet, and a call queued here
                // would be stamped 0 and not be bound to the room.
                if (_requestPending && !_room) _enet->createdPending = true;
            } else if constexpr (std::is_same_v<T, RelayWire::JoinedRoom>) {
                if (_room || !_requestPending) return;
                _requestPending = false;
                _room = std::move(m.room);
                // The order is needed twice: unique removes only neighbouring duplicates, and a
                // later entry is placed by binary search. A list of 3, 1, 3, 2 becomes 1, 2, 3, 3
                // and then 1, 2, 3.
                std::stable_sort(_room->members.begin(), _room->members.end(),
                                 [](const RoomMember& a, const RoomMember& b) { return a.actorNumber < b.actorNumber; });
                // One member per actor number, whatever the list says: the first listed is kept.
                _room->members.erase(std::unique(_room->members.begin(), _room->members.end(),
                                                 [](const RoomMember& a, const RoomMember& b) {
                                                     return a.actorNumber == b.actorNumber;
                                                 }),
                                     _room->members.end());
                _actor = m.actor;
                // Must precede the calls below, which are stamped with it.
                _membership = NextMembership();
                if (_enet->createdPending) Queue([](RoomCallbacks& c) { c.OnCreatedRoom(); }, true);
                _enet->createdPending = false;
                Queue([](RoomCallbacks& c) { c.OnJoinedRoom(); }, true);
            } else if constexpr (std::is_same_v<T, RelayWire::OperationFailed>) {
                // A failure that no request is waiting for is ignored, for example one arriving
                // after the request was abandoned.
                if (!_requestPending) return;
                _requestPending = false;
                const std::int16_t code = m.code;
                std::string text = m.message;
                switch (m.kind) {
                    case RelayWire::FailureKind::CreateRoom:
                        Queue([code, text](RoomCallbacks& c) { c.OnCreateRoomFailed(code, text); }, false);
                        break;
                    case RelayWire::FailureKind::JoinRoom:
                        Queue([code, text](RoomCallbacks& c) { c.OnJoinRoomFailed(code, text); }, false);
                        break;
                    case RelayWire::FailureKind::JoinRandom:
                        Queue([code, text](RoomCallbacks& c) { c.OnJoinRandomFailed(code, text); }, false);
                        break;
                }
            } else if constexpr (std::is_same_v<T, RelayWire::MemberUpdate>) {
                if (!_room) return;
                auto& members = _room->members;
                // Copied for the callback, which runs later; a member who left is still reported
                // in full after being erased from the list.
                const RoomMember member = m.member;
                switch (m.change) {
                    case RelayWire::MemberChange::Entered:
                        // Removing the same actor first makes a repeated entry replace the old
                        // one. The insert keeps the list sorted: 3 entering 1, 2, 4 lands before
                        // 4.
                        std::erase_if(members, [&](const RoomMember& r) { return r.actorNumber == member.actorNumber; });
                        members.insert(std::upper_bound(members.begin(), members.end(), member,
                                                        [](const RoomMember& a, const RoomMember& b) {
                                                            return a.actorNumber < b.actorNumber;
                                                        }),
                                       member);
                        Queue([member](RoomCallbacks& c) { c.OnPlayerEnteredRoom(member); }, true);
                        break;
                    case RelayWire::MemberChange::Left:
                        std::erase_if(members, [&](const RoomMember& r) { return r.actorNumber == member.actorNumber; });
                        Queue([member](RoomCallbacks& c) { c.OnPlayerLeftRoom(member); }, true);
                        break;
                    case RelayWire::MemberChange::MasterSwitched:
                        // Rewrites the flag on every member, so the old master loses it in the
                        // same step and at most one member has it.
                        for (auto& r : members) r.isMasterClient = r.actorNumber == member.actorNumber;
                        Queue([member](RoomCallbacks& c) { c.OnMasterClientSwitched(member); }, true);
                        break;
                }
            } else if constexpr (std::is_same_v<T, RelayWire::Event>) {
                // Unreliable events travel apart from the join, so one may come first: it is not this room's yet.
                if (!_room) return;
                // Counted on arrival, even if the client leaves the room before the event is
                // delivered.
                _neededReceived += RelayWire::PayloadBytes(m.content);
                // The queued call is a std::function, which must be copyable; sharing the event
                // means a copy of the call does not copy the content.
                auto event = std::make_shared<RelayWire::Event>(std::move(m));
                Queue([event](RoomCallbacks& c) { c.OnEvent(event->code, event->content, event->sender); }, true);
            } else if constexpr (std::is_same_v<T, RelayWire::ErrorInfo>) {
                std::string text = m.text;
                Queue([text](RoomCallbacks& c) { c.OnErrorInfo(text); }, false);
            } else if constexpr (std::is_same_v<T, RelayWire::RoomList>) {
                auto rooms = std::make_shared<std::vector<RoomInfo>>(std::move(m.rooms));
                Queue([rooms](RoomCallbacks& c) { c.OnRoomListUpdate(*rooms); }, false);
            } else if constexpr (std::is_same_v<T, RelayWire::Invitation>) {
                std::string room = m.room;
                Queue([room, inviter = m.inviter](RoomCallbacks& c) { c.OnInvitationFrom(room, inviter); }, false);
            }
        },
        message);
}

// Must be called regularly: it reads the network, lets ENet acknowledge and resend, and runs the
// queued callbacks on the caller's thread. It is also needed after Disconnect(), until the closing
// connection has ended.
void RelayRoomClient::Service() {
    _enet->Flush();
    if (_enet->host) {
        ENetEvent event;
        // A timeout of 0 never waits; the loop takes everything that has arrived and stops on none
        // or on an error.
        while (_enet->host && enet_host_service(_enet->host, &event, 0) > 0) {
            switch (event.type) {
                case ENET_EVENT_TYPE_CONNECT:
                    // The ENet connection alone is not enough: requests stay refused until the
                    // relay answers this Hello with Welcome.
                    if (event.peer == _enet->peer)
                        SendToRelay(RelayWire::Encode(RelayWire::Hello{RelayWire::ProtocolVersion, _nickname}), true);
                    break;
                case ENET_EVENT_TYPE_RECEIVE:
                    // What reaches a connection being closed is no longer this client's.
                    if (event.peer == _enet->peer) Receive(event.packet->data, event.packet->dataLength);
                    enet_packet_destroy(event.packet);
                    break;
                case ENET_EVENT_TYPE_DISCONNECT:
                    // Must be forgotten now, because ENet may give the same slot to the next
                    // connection and a later Close() would then cut that one.
                    if (event.peer == _enet->closing) _enet->closing = nullptr;
                    if (event.peer != _enet->peer) break;
                    // Before Welcome any ending counts as a failed attempt. Afterwards a nonzero
                    // value sent by the relay is the cause, and 0, which ENet gives for a timeout,
                    // becomes ClientTimeout.
                    if (!_connected)
                        Ended(DisconnectCause::ExceptionOnConnect);
                    else
                        Ended(event.data != 0 ? static_cast<int>(event.data) : DisconnectCause::ClientTimeout);
                    break;
                default:
                    break;
            }
        }
    }
    // Deliver what was due at the start; what the callbacks cause waits for the next call.
    std::deque<Pending> due;
    due.swap(_queue);
    for (auto& pending : due) {
        // Checked for each call, not once before the loop, because an earlier callback may leave
        // the room. A call stamped 3 is skipped once the client is out of that room, and also
        // after it has joined another as 4.
        const bool current = pending.membership == 0 || (_room && pending.membership == _membership);
        // With no callbacks set, due calls are dropped, not kept for later.
        if (current && _callbacks) pending.call(*_callbacks);
    }
    // Answers the callbacks raised leave at once, not a frame later.
    if (!due.empty()) _enet->Flush();
    // Collecting on every call keeps ENet's 32-bit counters far from wrapping.
    _enet->Collect();
}

// ENet counts the bytes it hands to the socket, without IP and UDP headers, so a fixed header size
// is added for each datagram. Collecting first includes traffic since the last Service().
std::uint64_t RelayRoomClient::bytesSent() const {
    _enet->Collect();
    return _enet->payloadSent + _enet->datagramsSent * RelayWire::DatagramHeaderBytes;
}
std::uint64_t RelayRoomClient::bytesReceived() const {
    _enet->Collect();
    return _enet->payloadReceived + _enet->datagramsReceived * RelayWire::DatagramHeaderBytes;
}

RelayRoomClient::Traffic RelayRoomClient::traffic() const {
    Traffic t;
    // The byte totals come first because reading them collects ENet's counters; the datagram
    // counts below then belong to the same moment.
    t.wireSent = bytesSent();
    t.wireReceived = bytesReceived();
    t.datagramsSent = _enet->datagramsSent;
    t.datagramsReceived = _enet->datagramsReceived;
    t.neededSent = _neededSent;
    t.neededReceived = _neededReceived;
    // ClockSeconds() changes clocks when an engine starts or stops, so the difference could be
    // negative; it is then reported as 0.
    if (_connectedAt) t.seconds = std::max(0.0, ClockSeconds() - *_connectedAt);
    return t;
}

// Pure formatting of a snapshot. With 1500 bytes on the wire, 1000 needed and 10 s, it reports 150
// bytes/s, 1.50x and 50.0% overhead.
std::string RelayRoomClient::TrafficLine(const Traffic& t) {
    // Avoids dividing by zero: the rates then equal the totals, while the line still prints the
    // true 0.0 s.
    const double seconds = t.seconds > 0 ? t.seconds : 1;
    const auto wire = static_cast<double>(t.wireSent + t.wireReceived);
    const auto datagrams = static_cast<double>(t.datagramsSent + t.datagramsReceived);
    const auto needed = static_cast<double>(t.neededSent + t.neededReceived);
    char ratio[32] = "n/a";
    char overhead[32] = "n/a";
    // Without any needed bytes there is no ratio, and both texts stay "n/a".
    if (needed > 0) {
        std::snprintf(ratio, sizeof ratio, "%.2fx", wire / needed);
        std::snprintf(overhead, sizeof overhead, "%.1f%%", 100.0 * (wire - needed) / needed);
    }
    using U = unsigned long long;
    // A longer text would be cut to fit, still terminated.
    char line[400];
    std::snprintf(line, sizeof line,
                  "network: %.0f bytes/s on the wire in %.1f datagrams/s, %.0f bytes/s needed, %s what is needed, "
                  "overhead %s (wire with IP and UDP headers %llu sent %llu received, datagrams %llu sent %llu "
                  "received, needed %llu sent %llu received, over %.1f s)",
                  wire / seconds, datagrams / seconds, needed / seconds, ratio, overhead, static_cast<U>(t.wireSent),
                  static_cast<U>(t.wireReceived), static_cast<U>(t.datagramsSent), static_cast<U>(t.datagramsReceived),
                  static_cast<U>(t.neededSent), static_cast<U>(t.neededReceived), t.seconds);
    return line;
}

}  // namespace Engine
