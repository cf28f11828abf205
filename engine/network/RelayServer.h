// RelayServer: the room service for games of several processes: rooms held for ENet clients on 127.0.0.1.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Engine {

// The relay program's unreliable batching: a networked match runs at up to 240 frames a wall second, so gathering
// a member's events for 4 ms delays none of them by more than a frame, and lets the events of the others' frames
// share one datagram to it.
constexpr std::uint32_t MatchBatchMs = 4;

struct RelaySettings {
    std::uint16_t port = 0;  // 0: any free port (read it back with port())
    int maxConnections = 64;
    // A member whose connection stays silent this long is lost: the others see it leave.
    std::uint32_t timeoutMs = 5000;
    // The share (0 to 1) of unreliable events the relay drops on purpose, per receiver; for tests of loss.
    float unreliableDropRate = 0;
    std::uint32_t dropSeed = 1;
    // Unreliable events for a member wait up to this long for more to share their packet, trading delay for bytes;
    // 0: every service pass sends what it has at once. Reliable ones never wait.
    std::uint32_t unreliableBatchMs = 0;
    std::string region = "local";
    // A connection that has not greeted this long after it opened is closed, so connections that never speak hold
    // no slot for long.
    std::uint32_t greetingMs = 5000;
    // Per member: events raised a second, with a second's worth allowed in a burst...
    int maxEventsPerSecond = 5000;
    // Every message a member sends spends one from this budget. Room requests (a nickname, creating or joining a
    // room) spend from a smaller one as well: a player makes a few a minute, and each costs the relay an answer or a
    // room list to every connection in the lobby.
    int maxRoomRequestsPerSecond = 20;
    // ...and bytes of its events the relay holds, queued for the others or sent but not yet acknowledged, with the
    // relay's own answers to it. A member over any limit is dropped with the reason logged, so one member cannot
    // swamp its room or the relay's memory: held bytes are at most this per connection.
    std::size_t maxWaitingBytes = 2u << 20;
    // Connections from one address: a four-process match on one machine fits several times over, and one address
    // cannot take every slot. 0: no limit.
    int maxConnectionsPerAddress = 16;
    // A greeted connection outside any room that sends no message this long is dropped: keeping the link alive
    // holds no slot. In a room the limit is longer: a host may wait alone for its friends a while, and a game in
    // play raises events every frame. 0: never.
    std::uint32_t idleMs = 60000;
    std::uint32_t idleInRoomMs = 300000;
    // Receives every line the relay logs, without a time stamp; none writes them to stderr, each stamped with the
    // UTC time.
    std::function<void(const std::string&)> log;
};

// Rooms hold at most four members; actor numbers start at 1 in each room and increase; the creator is the master
// client, and when the master leaves the member with the lowest actor number takes over (the others hear the switch,
// then the departure). Each event is stamped with the sender the relay knows for the connection; a client's own claim
// of its room and actor number is checked and never believed. Reliable events go out on one ordered channel, so each
// sender-receiver pair keeps its order; unreliable ones go out unsequenced. Input that does not decode, is oversized,
// comes before the greeting or names a room or a sender that is not the connection's own is dropped and logged.
// What one service pass has for a connection goes out as one packet per channel (a batch when it is several
// messages), so the events of one frame to one member share ENet's headers. A nickname is held by one greeted
// connection at a time: a connection asking for one another holds is refused in words and keeps the name it had.
// Every connection opened, closed, refused (all slots taken, or all its address's) or dropped (no greeting in time,
// idle, over a member's limits) is logged with its address.
class RelayServer {
public:
    explicit RelayServer(RelaySettings settings = {});
    ~RelayServer();
    RelayServer(const RelayServer&) = delete;
    RelayServer& operator=(const RelayServer&) = delete;

    // Listens on 127.0.0.1 at the settings' port; false with the reason when it cannot ("cannot listen on
    // 127.0.0.1:N: the port is in use by process P (NAME)", the holder named when the system shows it).
    bool Start(std::string& error);
    std::uint16_t port() const;

    // Waits up to the time for traffic, then handles all that has arrived.
    void Service(int timeoutMs);
    // Services until stop reads true.
    void Run(const std::atomic<bool>& stop);

    struct Counters {
        int connections = 0;       // open connections
        int rooms = 0;             // open rooms
        int dropped = 0;           // messages refused
        int connectionsRefused = 0;  // connections turned away: every slot taken, or their address's
        int connectionsDropped = 0;  // connections closed by the relay: no greeting in time, idle, over a limit
        int eventsForwarded = 0;   // event copies sent on
        int unreliableLost = 0;    // unreliable copies dropped by the loss setting
        int packetsSent = 0;       // packets handed to ENet: each carries one message or a batch of them
        // On the wire, as a network counts it: the datagrams' UDP payload ENet received and sent (its own headers,
        // acknowledgements and pings included) and each datagram's IP and UDP headers; and the datagrams.
        std::uint64_t bytesIn = 0;
        std::uint64_t bytesOut = 0;
        std::uint64_t datagramsIn = 0;
        std::uint64_t datagramsOut = 0;
        // Needed: the content bytes of the events the members raised, and of every copy forwarded.
        std::uint64_t neededIn = 0;
        std::uint64_t neededOut = 0;
    };
    Counters counters() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace Engine
