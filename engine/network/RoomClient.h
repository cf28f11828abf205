// RoomClient: the room-based real-time networking service as one peer's client sees it: operations, callbacks,
// event content, codes and disconnect causes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Engine {

// The typed content of a custom event.
using EventContent = std::variant<std::monostate, std::vector<std::string>, std::vector<std::int32_t>, std::int32_t,
                                  std::vector<std::uint8_t>>;

// Failure codes of room operations, as the service reports them (compared as 16-bit values).
namespace RoomError {
constexpr std::int16_t GenericFailure = 32767;
constexpr std::int16_t RoomNameTaken = 32766;
constexpr std::int16_t RoomFull = 32765;
constexpr std::int16_t NoRandomRoom = 32760;
constexpr std::int16_t RoomDoesNotExist = 32758;
}  // namespace RoomError

// The error text an invitation to a nickname nobody connected carries answers with.
inline std::string NoPlayerNamed(const std::string& nickname) {
    return "No player is named " + nickname;
}
// The relay's answer to a connection asking for a nickname another one holds.
inline std::string NameTaken(const std::string& nickname) {
    return "The name " + nickname + " is taken by another player";
}

// Why a client was disconnected. 0, 5 and 13 are orderly; 1 to 4 and 6 to 12 are failures; the service may report
// values above 13 that it does not name.
namespace DisconnectCause {
constexpr int None = 0;
constexpr int ExceptionOnConnect = 1;
constexpr int Exception = 2;
constexpr int ServerTimeout = 3;
constexpr int ClientTimeout = 4;
constexpr int DisconnectByServerLogic = 5;
constexpr int InvalidAuthentication = 6;
constexpr int InvalidRegion = 7;
constexpr int MaxUsersReached = 8;
constexpr int OperationNotAllowed = 9;
constexpr int CustomAuthenticationFailed = 10;
constexpr int AuthenticationTicketExpired = 11;
constexpr int DisconnectByOperationLimit = 12;
constexpr int DisconnectByClientLogic = 13;
}  // namespace DisconnectCause

struct RoomOptions {
    int maxPlayers = 4;  // the service holds no more than four members in a room whatever is asked
    bool isVisible = true;  // listed: found by random joins and room lists
    bool isOpen = true;
};

struct RoomMember {
    int actorNumber = 0;  // unique in its room, increasing in join order
    std::string nickname;
    bool isMasterClient = false;
};

struct RoomInfo {
    std::string name;
    bool isVisible = true;
    bool isOpen = true;
    int maxPlayers = 4;
    std::vector<RoomMember> members;  // by actor number
};

// Who receives a raised event: every other member, the master client, or the listed actor numbers.
struct EventReceivers {
    enum class Kind { Others, MasterClient, Actors };
    Kind kind = Kind::Others;
    std::vector<int> actors;

    static EventReceivers Others() { return {}; }
    static EventReceivers MasterClient() { return {Kind::MasterClient, {}}; }
    static EventReceivers Actors(std::vector<int> actorNumbers) { return {Kind::Actors, std::move(actorNumbers)}; }
};

// The receiver of a client's callbacks. Every callback runs on the main thread, from the client's Service().
class RoomCallbacks {
public:
    virtual ~RoomCallbacks() = default;
    virtual void OnConnectedToMaster() {}
    virtual void OnDisconnected(int /*cause*/) {}
    virtual void OnCreatedRoom() {}
    virtual void OnCreateRoomFailed(std::int16_t /*code*/, const std::string& /*message*/) {}
    virtual void OnJoinedRoom() {}
    virtual void OnJoinRoomFailed(std::int16_t /*code*/, const std::string& /*message*/) {}
    virtual void OnJoinRandomFailed(std::int16_t /*code*/, const std::string& /*message*/) {}
    virtual void OnPlayerEnteredRoom(const RoomMember& /*member*/) {}
    virtual void OnPlayerLeftRoom(const RoomMember& /*member*/) {}
    virtual void OnMasterClientSwitched(const RoomMember& /*newMaster*/) {}
    // The sender's actor number travels with every event.
    virtual void OnEvent(std::uint8_t /*code*/, const EventContent& /*content*/, int /*senderActor*/) {}
    virtual void OnErrorInfo(const std::string& /*text*/) {}
    virtual void OnRoomListUpdate(const std::vector<RoomInfo>& /*rooms*/) {}
    // A friend invites this player into a room (the platform's friends service); the id names the room.
    virtual void OnInvitation(const std::string& /*invitationId*/) {}
    // The same, with the inviter's nickname as the service knows it; services call this one, which by default
    // passes the room on alone.
    virtual void OnInvitationFrom(const std::string& invitationId, const std::string& /*inviter*/) {
        OnInvitation(invitationId);
    }
};

// One peer's client of the service. Requests answer false when refused at once; their outcome arrives later as a
// callback, delivered by Service().
class RoomClient {
public:
    virtual ~RoomClient() = default;

    // The one receiver of this client's callbacks (none stops delivery to it).
    virtual void SetCallbacks(RoomCallbacks* callbacks) = 0;
    virtual void keepAliveInBackground(float seconds) = 0;
    virtual float keepAliveInBackground() const = 0;
    virtual void SetNickname(const std::string& nickname) = 0;
    virtual const std::string& nickname() const = 0;

    virtual bool ConnectUsingSettings() = 0;
    // Connected to the service's master server (in a room or not).
    virtual bool IsConnected() const = 0;
    virtual bool CreateRoom(const std::string& name, const RoomOptions& options) = 0;
    virtual bool JoinRoom(const std::string& name) = 0;
    virtual bool JoinRandomRoom() = 0;
    virtual void Disconnect() = 0;
    // Asks for the listed rooms (the local-network screen's games): the answer comes as OnRoomListUpdate, to this
    // client alone. Needs a connection; false without one.
    virtual bool RequestRoomList() = 0;
    // Invites the other players of this nickname into the room, standing in for the platform's friends service:
    // each hears OnInvitation with the room's name, and accepts or declines it on its own dialog. Nobody of that name
    // answers the inviter with OnErrorInfo. The inviter needs a connection (false without one); the in-process
    // service reaches its players connected or not, the relay only those connected to it.
    virtual bool SendInvitation(const std::string& nickname, const std::string& roomName) = 0;

    virtual bool InRoom() const = 0;
    // The room this client is in, or none.
    virtual std::optional<RoomInfo> currentRoom() const = 0;
    virtual bool IsMasterClient() const = 0;
    // The local member (actor number 0 outside a room).
    virtual RoomMember localMember() const = 0;
    virtual std::string region() const = 0;

    virtual bool RaiseEvent(std::uint8_t code, const EventContent& content, const EventReceivers& receivers,
                            bool reliable) = 0;
    // The service holds no objects or buffered calls for us; accepted for a member who left.
    virtual void RemoveBufferedCalls(int actorNumber) = 0;

    // Delivers what has arrived for this client: called once per frame from the main thread.
    virtual void Service() = 0;
};

}  // namespace Engine
