// RelayRoomClient: the room service's client over ENet, speaking to the relay program; polled from the frame pump.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/network/RelayWire.h"
#include "engine/network/RoomClient.h"

namespace Engine {

struct RelayClientSettings {
    std::string host = "127.0.0.1";
    std::uint16_t port = 7777;
    // How long a connect attempt or a silent relay is waited for before the client gives up.
    std::uint32_t timeoutMs = 5000;
};

// Requests go to the relay at once; the room's state and every callback come from the relay's answers, read and
// delivered inside Service() on the caller's thread. A client hears no event of a room before its own OnJoinedRoom
// and none once it has left. The relay answers with the service's codes; a lost connection ends with
// ClientTimeout, an attempt that never connects with ExceptionOnConnect, the relay's own ending with the cause it
// gives. Room requests are sent at once; events raised in one frame are gathered per channel and sent together as one
// packet at the frame's end (or at the next Service(), or before a request, so a channel keeps its order).
class RelayRoomClient : public RoomClient {
public:
    // How long destruction waits for a connection that was left to end in order.
    static constexpr int ClosingWaitMs = 200;

    explicit RelayRoomClient(RelayClientSettings settings = {});
    ~RelayRoomClient() override;
    RelayRoomClient(const RelayRoomClient&) = delete;
    RelayRoomClient& operator=(const RelayRoomClient&) = delete;

    void SetCallbacks(RoomCallbacks* callbacks) override { _callbacks = callbacks; }
    void keepAliveInBackground(float seconds) override { _keepAlive = seconds; }
    float keepAliveInBackground() const override { return _keepAlive; }
    void SetNickname(const std::string& nickname) override;
    const std::string& nickname() const override { return _nickname; }

    bool ConnectUsingSettings() override;
    bool IsConnected() const override { return _connected; }
    bool CreateRoom(const std::string& name, const RoomOptions& options) override;
    bool JoinRoom(const std::string& name) override;
    bool JoinRandomRoom() override;
    void Disconnect() override;
    bool RequestRoomList() override;
    bool SendInvitation(const std::string& nickname, const std::string& roomName) override;

    bool InRoom() const override { return _room.has_value(); }
    std::optional<RoomInfo> currentRoom() const override { return _room; }
    bool IsMasterClient() const override;
    RoomMember localMember() const override;
    std::string region() const override { return _region; }

    bool RaiseEvent(std::uint8_t code, const EventContent& content, const EventReceivers& receivers,
                    bool reliable) override;
    void RemoveBufferedCalls(int) override {}

    void Service() override;

    // The connection ends without a word to the relay, as when the device loses its network: the relay times the
    // member out. For tests of loss.
    void Vanish();
    // Sends the events gathered so far.
    void Flush();
    // Reads one packet as if the relay had sent it on the current connection; its callbacks come with the next
    // Service(). For tests and fuzzing of what the relay may send.
    void Deliver(const std::uint8_t* data, std::size_t size) { Receive(data, size); }
    // Bytes this client put on the wire and took from it as a network counts them: each datagram's UDP payload
    // (ENet's headers included) and its IP and UDP headers.
    std::uint64_t bytesSent() const;
    std::uint64_t bytesReceived() const;

    // What went on the wire against what the game needed of it since the first connect: the bytes as bytesSent()
    // and bytesReceived() count them (ENet's headers, acknowledgements and pings, the relay's framing and each
    // datagram's IP and UDP headers included) and the datagrams, and the content bytes of the events this client
    // raised and heard.
    struct Traffic {
        std::uint64_t wireSent = 0;
        std::uint64_t wireReceived = 0;
        std::uint64_t datagramsSent = 0;
        std::uint64_t datagramsReceived = 0;
        std::uint64_t neededSent = 0;
        std::uint64_t neededReceived = 0;
        double seconds = 0;  // since the first connect: the engine's real time when it runs, else the wall clock
    };
    Traffic traffic() const;
    // The traffic as one line: "network: W bytes/s on the wire in D datagrams/s, N bytes/s needed, R times what is
    // needed, overhead P% (...)".
    static std::string TrafficLine(const Traffic& traffic);

private:
    struct Enet;
    struct Pending {
        std::function<void(RoomCallbacks&)> call;
        std::uint64_t membership = 0;  // 0: not bound to a room
    };

    void Queue(std::function<void(RoomCallbacks&)> call, bool roomBound);
    bool SendToRelay(const std::vector<std::uint8_t>& bytes, bool reliable);
    void Receive(const std::uint8_t* data, std::size_t size);
    void Handle(RelayWire::RelayMessage& message);
    void Ended(int cause);
    void LeaveRoomState();

    RelayClientSettings _settings;
    std::shared_ptr<Enet> _enet;  // shared with the engine's end-of-frame flush, which holds it weakly
    RoomCallbacks* _callbacks = nullptr;
    std::string _nickname;
    std::string _region;
    float _keepAlive = 0;
    bool _connecting = false;
    bool _connected = false;
    bool _requestPending = false;  // a room request is on its way: another is refused until it is answered
    std::optional<RoomInfo> _room;
    int _actor = 0;
    std::uint64_t _membership = 0;
    std::deque<Pending> _queue;
    bool _frameFlushAdded = false;
    std::optional<double> _connectedAt;
    std::uint64_t _neededSent = 0;
    std::uint64_t _neededReceived = 0;
};

}  // namespace Engine
