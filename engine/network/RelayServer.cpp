// The relay's rooms over ENet: connections, greetings, room operations, checked and stamped events, loss, leaving,
// and the batching of each service pass's messages into one packet per connection and channel.
#include "engine/network/RelayServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <list>
#include <random>
#include <set>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "engine/network/RelayEnet.h"
#include "engine/network/RelayWire.h"

namespace Engine {

namespace {

// Refused messages are logged this often per connection, so a flooding client cannot flood the log.
constexpr int LoggedDropsPerConnection = 20;
// Refused connections are logged at most this often a second; the rest are counted into the next line.
constexpr int LoggedRefusalsPerSecond = 10;
// ENet's slots beyond the relay's own: a connection that arrives with every slot taken lands in one of these, so
// it can be refused in words and logged rather than ignored.
constexpr int SpareSlots = 8;

using Clock = std::chrono::steady_clock;

// The socket inodes of the UDP sockets bound to the port at any local address, from the system's tables.
std::set<std::string> UdpSocketsAt(std::uint16_t port) {
    std::set<std::string> inodes;
    for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);  // the heading
        while (std::getline(in, line)) {
            // "  12: 0100007F:1E73 00000000:0000 07 00000000:00000000 00:00000000 00000000  1000  0 4242 ..."
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >>
                  inode))
                continue;
            const std::size_t colon = local.rfind(':');
            if (colon == std::string::npos) continue;
            unsigned long localPort = 0;
            try {
                localPort = std::stoul(local.substr(colon + 1), nullptr, 16);
            } catch (const std::exception&) {
                continue;
            }
            if (localPort == port && inode != "0") inodes.insert(inode);
        }
    }
    return inodes;
}

// "process 1234 (relay)": the first process this user may look into that holds one of the sockets; empty when none
// does (another user's, or gone meanwhile).
std::string ProcessHolding(const std::set<std::string>& inodes) {
    if (inodes.empty()) return {};
    std::error_code error;
    for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
        const std::string pid = process.path().filename().string();
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        std::error_code unreadable;
        for (const auto& fd : std::filesystem::directory_iterator(process.path() / "fd", unreadable)) {
            std::error_code gone;
            const std::string target = std::filesystem::read_symlink(fd.path(), gone).string();
            if (gone || !target.starts_with("socket:[") || target.size() < 9) continue;
            if (!inodes.count(target.substr(8, target.size() - 9))) continue;
            std::string name;
            std::getline(std::ifstream(process.path() / "comm"), name);
            return "process " + pid + (name.empty() ? "" : " (" + name + ")");
        }
    }
    return {};
}

// Why 127.0.0.1:port cannot be bound: the port in use, and by which process when the system shows it, or the
// system's own reason.
std::string ListenFailure(std::uint16_t port) {
    const int probe = socket(AF_INET, SOCK_DGRAM, 0);
    if (probe < 0) return std::strerror(errno);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int bound = bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int cause = errno;
    close(probe);
    if (bound == 0) return "ENet could not open its socket";  // the port is free now; the cause was elsewhere
    if (cause == EADDRINUSE) {
        const std::string holder = ProcessHolding(UdpSocketsAt(port));
        return "the port is in use" + (holder.empty() ? std::string() : " by " + holder);
    }
    if (cause == EACCES) return "permission denied (a port below 1024 needs privileges)";
    return std::strerror(cause);
}

// "2026-12-19T12:30:01.234Z": the UTC time a log line is written.
std::string UtcStamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[80];  // room for any values the fields may hold, though a date takes 24
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return text;
}

std::string AddressOf(const ENetPeer* peer) {
    char ip[64] = "?";
    enet_address_get_host_ip(&peer->address, ip, sizeof ip);
    return std::string(ip) + ":" + std::to_string(peer->address.port);
}

// Whose events a packet carries, and how many bytes of each sender's: released when ENet lets the packet go.
using Shares = std::vector<std::pair<std::uint64_t, std::size_t>>;

}  // namespace

struct RelayServer::Impl {
    struct Room;
    struct Connection {
        std::uint64_t id = 0;
        std::string address;
        enet_uint32 host = 0;  // the address without its port, for the per-address limit
        Clock::time_point openedAt;
        Clock::time_point heardAt;  // the last message it sent
        bool greeted = false;
        // The member's event budget: refilled at the settings' rate, a second's worth at most.
        double eventBudget = 0;
        Clock::time_point budgetAt;
        std::uint64_t eventsRaised = 0;
        // The member's room-request budget, refilled as the event budget is.
        double requestBudget = 0;
        Clock::time_point requestsAt;
        std::uint64_t requestsMade = 0;
        // Bytes of this member's events the relay holds for the others, and of the relay's own answers to it.
        std::size_t waitingBytes = 0;
        std::string nickname;
        Room* room = nullptr;
        int actor = 0;
        int drops = 0;
        // What this pass has for the connection, one packet per channel, sent when the pass ends.
        RelayWire::PacketBuilder reliableOut;
        RelayWire::PacketBuilder unreliableOut;
        Shares reliableShares;  // whose events the gathered packets carry
        Shares unreliableShares;
        Clock::time_point unreliableDue;  // when the gathered unreliable events must leave
    };
    // What a packet handed to ENet carries of each sender, for the sender's waiting bytes.
    struct Held {
        Impl* impl;
        Shares shares;
    };
    struct Room {
        RoomInfo info;  // members are filled in when listed
        int nextActor = 1;
        std::vector<ENetPeer*> members;  // join order: the front is the master
    };

    RelaySettings settings;
    ENetHost* host = nullptr;
    std::unordered_map<ENetPeer*, Connection> connections;
    std::unordered_map<std::uint64_t, ENetPeer*> byId;
    Clock::time_point refusalSecond;
    int refusalsLogged = 0;
    int refusalsUnlogged = 0;
    std::list<Room> rooms;  // a list: connections keep pointers to their room
    std::uint64_t nextConnection = 1;
    std::minstd_rand lossRandom;
    Counters counters;
    // ENet's 32-bit counters, moved into these (and cleared) each pass before they can wrap.
    std::uint64_t payloadIn = 0;
    std::uint64_t payloadOut = 0;

    void Collect() {
        if (!host) return;
        payloadIn += host->totalReceivedData;
        payloadOut += host->totalSentData;
        counters.datagramsIn += host->totalReceivedPackets;
        counters.datagramsOut += host->totalSentPackets;
        host->totalReceivedData = host->totalSentData = host->totalReceivedPackets = host->totalSentPackets = 0;
    }

    void Log(const std::string& line) const {
        if (settings.log)
            settings.log(line);
        else
            std::fprintf(stderr, "%s relay: %s\n", UtcStamp().c_str(), line.c_str());
    }

    std::string Describe(const Connection& c) const {
        std::string text = "connection " + std::to_string(c.id) + " (" + c.address;
        if (c.room) text += ", actor " + std::to_string(c.actor) + " of room " + c.room->info.name;
        return text + ")";
    }

    void Release(const Shares& shares) {
        for (const auto& [id, bytes] : shares) {
            const auto found = byId.find(id);
            if (found == byId.end()) continue;
            std::size_t& waiting = connections.at(found->second).waitingBytes;
            waiting -= std::min(waiting, bytes);
        }
    }
    static void Freed(ENetPacket* packet) {
        auto* held = static_cast<Held*>(packet->userData);
        packet->userData = nullptr;
        if (!held) return;
        held->impl->Release(held->shares);
        delete held;
    }

    // Takes the connection out of its room and of the relay's books; ENet's side is the caller's.
    void Forget(ENetPeer* peer) {
        auto found = connections.find(peer);
        if (found == connections.end()) return;
        Leave(peer);
        Release(found->second.reliableShares);
        Release(found->second.unreliableShares);
        byId.erase(found->second.id);
        connections.erase(found);
    }
    // Closes a connection the relay will no longer serve, with the reason logged and the cause sent to the client.
    void Drop(ENetPeer* peer, const std::string& why, int cause) {
        const auto found = connections.find(peer);
        if (found == connections.end()) return;
        ++counters.connectionsDropped;
        Log("dropped " + Describe(found->second) + ": " + why);
        Forget(peer);
        enet_peer_disconnect_now(peer, static_cast<enet_uint32>(cause));
    }
    // Connections that opened but never greeted in time.
    void CloseSilent() {
        if (settings.greetingMs == 0) return;
        const Clock::time_point late = Clock::now() - std::chrono::milliseconds(settings.greetingMs);
        std::vector<ENetPeer*> silent;
        for (const auto& [peer, c] : connections)
            if (!c.greeted && c.openedAt <= late) silent.push_back(peer);
        for (ENetPeer* peer : silent)
            Drop(peer, "no greeting within " + std::to_string(settings.greetingMs) + " ms",
                 DisconnectCause::ServerTimeout);
    }
    // Greeted connections that only keep the link alive.
    void CloseIdle() {
        const Clock::time_point now = Clock::now();
        std::vector<std::pair<ENetPeer*, std::uint32_t>> idle;
        for (const auto& [peer, c] : connections) {
            const std::uint32_t limit = c.room ? settings.idleInRoomMs : settings.idleMs;
            if (c.greeted && limit > 0 && c.heardAt <= now - std::chrono::milliseconds(limit))
                idle.emplace_back(peer, limit);
        }
        for (const auto& [peer, limit] : idle)
            Drop(peer, "sent no message for " + std::to_string(limit) + " ms",
                 DisconnectCause::DisconnectByServerLogic);
    }
    // Connections for which the relay holds more than a member may: a connection that does not read its answers.
    void CloseOverHeld() {
        if (settings.maxWaitingBytes == 0) return;
        std::vector<ENetPeer*> over;
        for (const auto& [peer, c] : connections)
            if (c.waitingBytes > settings.maxWaitingBytes) over.push_back(peer);
        for (ENetPeer* peer : over) DropOverHeld(peer);
    }
    void DropOverHeld(ENetPeer* peer) {
        const auto found = connections.find(peer);
        if (found == connections.end()) return;
        Drop(peer,
             std::to_string(found->second.waitingBytes) +
                 " bytes of its events and answers wait at the relay, more than the " +
                 std::to_string(settings.maxWaitingBytes) + " allowed",
             DisconnectCause::DisconnectByOperationLimit);
    }
    // Takes one from a budget refilled at the rate, a second's worth at most; false when it has none left.
    static bool Take(double& budget, Clock::time_point& at, int perSecond) {
        if (perSecond <= 0) return true;
        const Clock::time_point now = Clock::now();
        const double rate = perSecond;
        budget = std::min(rate, budget + rate * std::chrono::duration<double>(now - at).count());
        at = now;
        if (budget < 1) return false;
        budget -= 1;
        return true;
    }
    // Takes one event from the member's budget; false when it has none left.
    bool Spend(Connection& c) {
        ++c.eventsRaised;
        return Take(c.eventBudget, c.budgetAt, settings.maxEventsPerSecond);
    }
    // A room request spends from the event budget, as every message does, and from the room-request budget; a
    // member over either is dropped.
    bool AffordRequest(ENetPeer* peer) {
        Connection& c = connections.at(peer);
        ++c.requestsMade;
        if (!Spend(c)) {
            Drop(peer, "sent more than " + std::to_string(settings.maxEventsPerSecond) + " messages a second",
                 DisconnectCause::DisconnectByOperationLimit);
            return false;
        }
        if (Take(c.requestBudget, c.requestsAt, settings.maxRoomRequestsPerSecond)) return true;
        Drop(peer,
             "made more than " + std::to_string(settings.maxRoomRequestsPerSecond) + " room requests a second (" +
                 std::to_string(c.requestsMade) + " in all)",
             DisconnectCause::DisconnectByOperationLimit);
        return false;
    }
    void Refused(ENetPeer* peer, const std::string& why) {
        ++counters.connectionsRefused;
        const Clock::time_point now = Clock::now();
        if (now - refusalSecond >= std::chrono::seconds(1)) {
            refusalSecond = now;
            refusalsLogged = 0;
        }
        if (refusalsLogged >= LoggedRefusalsPerSecond) {
            ++refusalsUnlogged;
            return;
        }
        ++refusalsLogged;
        std::string line = "refused a connection from " + AddressOf(peer) + ": " + why;
        if (refusalsUnlogged > 0) line += " (" + std::to_string(refusalsUnlogged) + " more refused unlogged before it)";
        refusalsUnlogged = 0;
        Log(line);
    }

    void Refuse(ENetPeer* peer, const std::string& why) {
        ++counters.dropped;
        Connection& c = connections[peer];
        if (++c.drops <= LoggedDropsPerConnection)
            Log("dropped a message from connection " + std::to_string(c.id) + ": " + why);
        else if (c.drops == LoggedDropsPerConnection + 1)
            Log("connection " + std::to_string(c.id) + " keeps sending bad messages; no longer logged");
    }

    Clock::time_point UnreliableDue() const {
        return Clock::now() + std::chrono::milliseconds(settings.unreliableBatchMs);
    }
    // Hands the gathered packet to ENet; the senders' bytes in it stay waiting until ENet frees it (sent, or
    // acknowledged when reliable).
    void SendPacket(ENetPeer* peer, RelayWire::PacketBuilder& out, Shares& shares, bool reliable) {
        if (out.empty()) return;
        const std::vector<std::uint8_t> bytes = out.Take();
        Shares carried;
        carried.swap(shares);
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(),
                                                reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
        if (!packet) return Release(carried);
        if (!carried.empty()) {
            packet->userData = new Held{this, std::move(carried)};
            packet->freeCallback = &Freed;
        }
        const enet_uint8 channel = reliable ? RelayEnet::ReliableChannel : RelayEnet::UnreliableChannel;
        if (enet_peer_send(peer, channel, packet) < 0) {
            enet_packet_destroy(packet);  // releases its shares
            return;
        }
        ++counters.packetsSent;
    }
    // Gathers the message for the peer; `from` is the connection whose event it carries (0 for the relay's own,
    // which count against the peer that receives them).
    void Send(ENetPeer* peer, const std::vector<std::uint8_t>& bytes, bool reliable, std::uint64_t from = 0) {
        auto found = connections.find(peer);
        if (found == connections.end() || bytes.empty()) return;
        Connection& c = found->second;
        if (from == 0) from = c.id;
        RelayWire::PacketBuilder& out = reliable ? c.reliableOut : c.unreliableOut;
        Shares& shares = reliable ? c.reliableShares : c.unreliableShares;
        if (!reliable && out.empty()) c.unreliableDue = UnreliableDue();
        if (!out.Add(bytes)) {
            SendPacket(peer, out, shares, reliable);
            if (!reliable) c.unreliableDue = UnreliableDue();
            out.Add(bytes);
        }
        if (from == 0) return;
        if (const auto sender = byId.find(from); sender != byId.end())
            connections.at(sender->second).waitingBytes += bytes.size();
        if (!shares.empty() && shares.back().first == from)
            shares.back().second += bytes.size();
        else
            shares.emplace_back(from, bytes.size());
    }
    // Hands every connection's gathered messages to ENet. A channel's messages keep their order within and across
    // packets, so reliable events still arrive in the order sent for each pair.
    void SendGathered() {
        const Clock::time_point now = Clock::now();
        for (auto& [peer, c] : connections) {
            SendPacket(peer, c.reliableOut, c.reliableShares, true);
            if (c.unreliableDue <= now) SendPacket(peer, c.unreliableOut, c.unreliableShares, false);
        }
    }
    // How long a pass may wait for traffic before gathered unreliable events are due.
    int WaitFor(int timeoutMs) const {
        const Clock::time_point now = Clock::now();
        long long wait = timeoutMs;
        for (const auto& [peer, c] : connections)
            if (!c.unreliableOut.empty())
                wait = std::min<long long>(
                    wait, std::chrono::ceil<std::chrono::milliseconds>(c.unreliableDue - now).count());
        return static_cast<int>(std::max(0LL, wait));
    }
    void Send(ENetPeer* peer, const RelayWire::RelayMessage& message) { Send(peer, RelayWire::Encode(message), true); }

    RoomMember MemberOf(ENetPeer* peer) const {
        const Connection& c = connections.at(peer);
        RoomMember member;
        member.actorNumber = c.actor;
        member.nickname = c.nickname;
        member.isMasterClient = c.room && !c.room->members.empty() && c.room->members.front() == peer;
        return member;
    }
    RoomInfo InfoOf(const Room& room) const {
        RoomInfo info = room.info;
        for (ENetPeer* member : room.members) info.members.push_back(MemberOf(member));
        return info;
    }
    Room* FindRoom(const std::string& name) {
        for (auto& room : rooms)
            if (room.info.name == name) return &room;
        return nullptr;
    }

    RelayWire::RoomList ListedRooms() const {
        RelayWire::RoomList list;
        for (const auto& room : rooms)
            if (room.info.isVisible && list.rooms.size() < RelayWire::MaxListedRooms) list.rooms.push_back(InfoOf(room));
        return list;
    }
    void BroadcastRoomList() {
        const auto bytes = RelayWire::Encode(RelayWire::RelayMessage{ListedRooms()});
        for (const auto& [peer, c] : connections)
            if (c.greeted && !c.room) Send(peer, bytes, true);
    }

    void Enter(ENetPeer* peer, Room& room, bool created) {
        Connection& c = connections.at(peer);
        c.room = &room;
        c.actor = room.nextActor++;
        room.members.push_back(peer);
        if (created) Send(peer, RelayWire::RoomCreated{});
        Send(peer, RelayWire::JoinedRoom{InfoOf(room), c.actor});
        const auto entered = RelayWire::Encode(
            RelayWire::RelayMessage{RelayWire::MemberUpdate{RelayWire::MemberChange::Entered, MemberOf(peer)}});
        for (ENetPeer* other : room.members)
            if (other != peer) Send(other, entered, true);
    }

    void Leave(ENetPeer* peer) {
        Connection& c = connections.at(peer);
        Room* room = c.room;
        if (!room) return;
        const bool wasMaster = room->members.front() == peer;
        RoomMember left = MemberOf(peer);
        left.isMasterClient = false;
        std::erase(room->members, peer);
        c.room = nullptr;
        c.actor = 0;
        if (room->members.empty()) {
            rooms.remove_if([room](const Room& r) { return &r == room; });
            BroadcastRoomList();
            return;
        }
        const auto leftBytes =
            RelayWire::Encode(RelayWire::RelayMessage{RelayWire::MemberUpdate{RelayWire::MemberChange::Left, left}});
        const auto switchBytes = RelayWire::Encode(RelayWire::RelayMessage{
            RelayWire::MemberUpdate{RelayWire::MemberChange::MasterSwitched, MemberOf(room->members.front())}});
        for (ENetPeer* other : room->members) {
            if (wasMaster) Send(other, switchBytes, true);
            Send(other, leftBytes, true);
        }
    }

    void Fail(ENetPeer* peer, RelayWire::FailureKind kind, std::int16_t code, const char* message) {
        Send(peer, RelayWire::OperationFailed{kind, code, message});
    }

    void Handle(ENetPeer* peer, const RelayWire::Hello& m) {
        Connection& c = connections.at(peer);
        if (c.greeted) return Refuse(peer, "a second greeting");
        if (m.version != RelayWire::ProtocolVersion) {
            Refuse(peer, "protocol version " + std::to_string(m.version));
            enet_peer_disconnect_later(peer, static_cast<enet_uint32>(DisconnectCause::OperationNotAllowed));
            return;
        }
        c.greeted = true;
        c.eventBudget = settings.maxEventsPerSecond;
        c.budgetAt = Clock::now();
        c.requestBudget = settings.maxRoomRequestsPerSecond;
        c.requestsAt = c.budgetAt;
        Send(peer, RelayWire::Welcome{settings.region});
        TakeNickname(peer, m.nickname);
    }
    void Handle(ENetPeer* peer, const RelayWire::SetNickname& m) {
        if (!AffordRequest(peer)) return;
        TakeNickname(peer, m.nickname);
    }
    // A nickname another greeted connection holds is refused in words; the connection keeps the one it had.
    void TakeNickname(ENetPeer* peer, const std::string& nickname) {
        Connection& c = connections.at(peer);
        if (nickname == c.nickname) return;
        for (const auto& [other, o] : connections) {
            if (other == peer || !o.greeted || o.nickname.empty() || o.nickname != nickname) continue;
            Log(Describe(c) + " asked for the nickname another connection holds");
            return Send(peer, RelayWire::ErrorInfo{NameTaken(nickname)});
        }
        c.nickname = nickname;
    }
    void Handle(ENetPeer* peer, const RelayWire::CreateRoom& m) {
        if (!AffordRequest(peer)) return;
        if (connections.at(peer).room) return Refuse(peer, "a room request from a connection already in a room");
        if (FindRoom(m.name))
            return Fail(peer, RelayWire::FailureKind::CreateRoom, RoomError::RoomNameTaken, "A game with this name exists");
        Room room;
        room.info.name = m.name;
        room.info.isVisible = m.options.isVisible;
        room.info.isOpen = m.options.isOpen;
        room.info.maxPlayers = std::clamp(m.options.maxPlayers, 1, RelayWire::MaxRoomMembers);
        rooms.push_back(std::move(room));
        Enter(peer, rooms.back(), true);
        BroadcastRoomList();
    }
    void Handle(ENetPeer* peer, const RelayWire::JoinRoom& m) {
        if (!AffordRequest(peer)) return;
        if (connections.at(peer).room) return Refuse(peer, "a room request from a connection already in a room");
        Room* room = FindRoom(m.name);
        if (!room)
            Fail(peer, RelayWire::FailureKind::JoinRoom, RoomError::RoomDoesNotExist, "Game does not exist");
        else if (static_cast<int>(room->members.size()) >= room->info.maxPlayers)
            Fail(peer, RelayWire::FailureKind::JoinRoom, RoomError::RoomFull, "Game full");
        else if (!room->info.isOpen)
            Fail(peer, RelayWire::FailureKind::JoinRoom, RoomError::GenericFailure, "Game closed");
        else
            Enter(peer, *room, false);
    }
    void Handle(ENetPeer* peer, const RelayWire::JoinRandomRoom&) {
        if (!AffordRequest(peer)) return;
        if (connections.at(peer).room) return Refuse(peer, "a room request from a connection already in a room");
        for (auto& room : rooms) {
            if (room.info.isVisible && room.info.isOpen &&
                static_cast<int>(room.members.size()) < room.info.maxPlayers)
                return Enter(peer, room, false);
        }
        Fail(peer, RelayWire::FailureKind::JoinRandom, RoomError::NoRandomRoom, "No match found");
    }
    // A listing and an invitation cost the asker from its event budget, as an event does: each makes the relay send
    // on, to the asker or to others.
    bool Afford(ENetPeer* peer, const char* what) {
        Connection& c = connections.at(peer);
        if (Spend(c)) return true;
        Drop(peer,
             std::string("asked for ") + what + " more than " + std::to_string(settings.maxEventsPerSecond) +
                 " times a second",
             DisconnectCause::DisconnectByOperationLimit);
        return false;
    }
    void Handle(ENetPeer* peer, const RelayWire::ListRooms&) {
        if (!Afford(peer, "room lists")) return;
        Send(peer, RelayWire::RelayMessage{ListedRooms()});
    }
    // Every other greeted connection of the nickname hears the invitation; the inviter hears when there is none.
    void Handle(ENetPeer* peer, const RelayWire::Invite& m) {
        if (!Afford(peer, "invitations")) return;
        const auto bytes = RelayWire::Encode(
            RelayWire::RelayMessage{RelayWire::Invitation{m.room, connections.at(peer).nickname}});
        bool reached = false;
        for (const auto& [other, c] : connections) {
            if (other == peer || !c.greeted || c.nickname.empty() || c.nickname != m.nickname) continue;
            Send(other, bytes, true);
            reached = true;
        }
        if (!reached) Send(peer, RelayWire::ErrorInfo{NoPlayerNamed(m.nickname)});
    }
    // The long form names its room and sender: both must be the connection's own.
    void Handle(ENetPeer* peer, const RelayWire::RaiseEvent& m, bool reliable) {
        Connection& c = connections.at(peer);
        if (!c.room) return Refuse(peer, "an event from a connection in no room");
        if (m.room != c.room->info.name) return Refuse(peer, "an event for a room the sender is not in");
        if (m.sender != c.actor)
            return Refuse(peer, "an event claiming sender " + std::to_string(m.sender) + " from actor " +
                                    std::to_string(c.actor));
        Forward(peer, m.code, m.receivers, m.content, reliable);
    }
    void Handle(ENetPeer* peer, const RelayWire::Send& m, bool reliable) {
        if (!connections.at(peer).room) return Refuse(peer, "an event from a connection in no room");
        Forward(peer, m.code, m.receivers, m.content, reliable);
    }
    // A member over its limits is dropped before its event goes anywhere, or once the copies it made are too many
    // bytes to hold.
    void Forward(ENetPeer* peer, std::uint8_t code, const EventReceivers& receivers, const EventContent& content,
                 bool reliable) {
        Connection& c = connections.at(peer);
        if (!Spend(c))
            return Drop(peer,
                        "raised more than " + std::to_string(settings.maxEventsPerSecond) +
                            " events a second (" + std::to_string(c.eventsRaised) + " in all)",
                        DisconnectCause::DisconnectByOperationLimit);
        ForwardCopies(peer, code, receivers, content, reliable);
        if (settings.maxWaitingBytes > 0 && c.waitingBytes > settings.maxWaitingBytes)
            Drop(peer,
                 std::to_string(c.waitingBytes) + " bytes of its events wait at the relay, more than the " +
                     std::to_string(settings.maxWaitingBytes) + " allowed",
                 DisconnectCause::DisconnectByOperationLimit);
    }
    void ForwardCopies(ENetPeer* peer, std::uint8_t code, const EventReceivers& receivers,
                       const EventContent& content, bool reliable) {
        const Connection& c = connections.at(peer);
        const auto bytes = RelayWire::Encode(RelayWire::RelayMessage{RelayWire::Event{code, c.actor, content}});
        if (bytes.empty()) return Refuse(peer, "an event too large to forward");
        const std::size_t payload = RelayWire::PayloadBytes(content);
        counters.neededIn += payload;
        for (ENetPeer* member : c.room->members) {
            bool receives = false;
            switch (receivers.kind) {
                case EventReceivers::Kind::Others:
                    receives = member != peer;
                    break;
                case EventReceivers::Kind::MasterClient:
                    receives = member == c.room->members.front();
                    break;
                case EventReceivers::Kind::Actors: {
                    const int actor = connections.at(member).actor;
                    receives = std::find(receivers.actors.begin(), receivers.actors.end(), actor) !=
                               receivers.actors.end();
                    break;
                }
            }
            if (!receives) continue;
            if (!reliable && settings.unreliableDropRate > 0 &&
                std::uniform_real_distribution<float>(0, 1)(lossRandom) < settings.unreliableDropRate) {
                ++counters.unreliableLost;
                continue;
            }
            ++counters.eventsForwarded;
            counters.neededOut += payload;
            Send(member, bytes, reliable, c.id);
        }
    }

    void Receive(ENetPeer* peer, const ENetPacket& packet) {
        std::string error;
        const auto messages = RelayWire::DecodeClientPacket({packet.data, packet.dataLength}, error);
        if (!messages) return Refuse(peer, error);
        const bool reliable = packet.flags & ENET_PACKET_FLAG_RELIABLE;
        for (const auto& message : *messages) {
            // A message may end the connection's standing (a refused greeting), so each is checked as it comes.
            if (!connections.count(peer)) return;
            if (!connections.at(peer).greeted && !std::holds_alternative<RelayWire::Hello>(message)) {
                Refuse(peer, "a message before the greeting");
                continue;
            }
            connections.at(peer).heardAt = Clock::now();
            std::visit(
                [&](const auto& m) {
                    using T = std::decay_t<decltype(m)>;
                    if constexpr (std::is_same_v<T, RelayWire::RaiseEvent> || std::is_same_v<T, RelayWire::Send>)
                        Handle(peer, m, reliable);
                    else
                        Handle(peer, m);
                },
                message);
            // What the message made the relay hold for the connection itself: answers it does not read.
            if (const auto found = connections.find(peer); found != connections.end() && settings.maxWaitingBytes > 0 &&
                                                           found->second.waitingBytes > settings.maxWaitingBytes)
                return DropOverHeld(peer);
        }
    }

    void OnEvent(const ENetEvent& event) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                if (static_cast<int>(connections.size()) >= settings.maxConnections) {
                    Refused(event.peer, "all " + std::to_string(settings.maxConnections) + " slots are taken");
                    enet_peer_disconnect_now(event.peer, DisconnectCause::MaxUsersReached);
                    break;
                }
                if (settings.maxConnectionsPerAddress > 0 &&
                    std::count_if(connections.begin(), connections.end(), [&](const auto& entry) {
                        return entry.second.host == event.peer->address.host;
                    }) >= settings.maxConnectionsPerAddress) {
                    Refused(event.peer, "its address holds all " + std::to_string(settings.maxConnectionsPerAddress) +
                                            " of the slots one address may");
                    enet_peer_disconnect_now(event.peer, DisconnectCause::MaxUsersReached);
                    break;
                }
                Connection& c = connections[event.peer];
                c.host = event.peer->address.host;
                c.id = nextConnection++;
                c.address = AddressOf(event.peer);
                c.openedAt = Clock::now();
                c.heardAt = c.openedAt;
                byId[c.id] = event.peer;
                Log("connection " + std::to_string(c.id) + " opened from " + c.address + " (" +
                    std::to_string(connections.size()) + " of " + std::to_string(settings.maxConnections) +
                    " slots)");
                enet_peer_timeout(event.peer, 0, settings.timeoutMs, settings.timeoutMs);
                enet_peer_ping_interval(event.peer, std::max<std::uint32_t>(10, std::min<std::uint32_t>(500, settings.timeoutMs / 4)));
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE:
                if (connections.count(event.peer)) Receive(event.peer, *event.packet);
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT: {
                auto found = connections.find(event.peer);
                if (found == connections.end()) break;
                const std::string who = Describe(found->second);
                const bool actor = found->second.actor != 0;
                Forget(event.peer);
                if (event.data == 0)
                    Log(who + " timed out" + (actor ? "; its actor is lost" : ""));
                else
                    Log(who + " closed (cause " + std::to_string(event.data) + ")");
                break;
            }
            default:
                break;
        }
    }
};

RelayServer::RelayServer(RelaySettings settings) : _impl(std::make_unique<Impl>()) {
    _impl->settings = std::move(settings);
    _impl->lossRandom.seed(_impl->settings.dropSeed);
}

RelayServer::~RelayServer() {
    if (_impl->host) enet_host_destroy(_impl->host);
}

bool RelayServer::Start(std::string& error) {
    if (_impl->host) return true;
    if (!RelayEnet::Ready()) {
        error = "ENet could not start";
        return false;
    }
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, "127.0.0.1") != 0) {
        error = "no loopback address";
        return false;
    }
    address.port = _impl->settings.port;
    _impl->host = enet_host_create(&address,
                                   static_cast<std::size_t>(std::max(1, _impl->settings.maxConnections) + SpareSlots),
                                   RelayEnet::ChannelCount, 0, 0);
    if (!_impl->host) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(_impl->settings.port) + ": " +
                ListenFailure(_impl->settings.port);
        return false;
    }
    RelayEnet::Compress(_impl->host);
    // ENet itself refuses to gather anything far longer than a message may be; what is only somewhat longer reaches
    // the reader, which refuses and logs it.
    _impl->host->maximumPacketSize = RelayWire::MaxMessageBytes * 2;
    _impl->host->maximumWaitingData = RelayWire::MaxMessageBytes * 16;
    return true;
}

std::uint16_t RelayServer::port() const {
    if (!_impl->host) return 0;
    ENetAddress bound{};
    if (enet_socket_get_address(_impl->host->socket, &bound) != 0) return _impl->settings.port;
    return bound.port;
}

void RelayServer::Service(int timeoutMs) {
    if (!_impl->host) return;
    ENetEvent event;
    int wait = _impl->WaitFor(std::max(0, timeoutMs));
    while (enet_host_service(_impl->host, &event, static_cast<enet_uint32>(wait)) > 0) {
        _impl->OnEvent(event);
        wait = 0;
    }
    _impl->CloseSilent();
    _impl->CloseIdle();
    _impl->SendGathered();
    _impl->CloseOverHeld();
    enet_host_flush(_impl->host);
    _impl->Collect();
}

void RelayServer::Run(const std::atomic<bool>& stop) {
    while (!stop.load()) Service(2);
}

RelayServer::Counters RelayServer::counters() const {
    Counters c = _impl->counters;
    c.connections = static_cast<int>(_impl->connections.size());
    c.rooms = static_cast<int>(_impl->rooms.size());
    _impl->Collect();
    c.datagramsIn = _impl->counters.datagramsIn;
    c.datagramsOut = _impl->counters.datagramsOut;
    c.bytesIn = _impl->payloadIn + c.datagramsIn * RelayWire::DatagramHeaderBytes;
    c.bytesOut = _impl->payloadOut + c.datagramsOut * RelayWire::DatagramHeaderBytes;
    return c;
}

}  // namespace Engine
