// InProcessRoomService: the networking service inside one process: rooms, clients, scripted members and the faults a
// test can inject.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/network/RoomClient.h"

namespace Engine {

class InProcessRoomClient;

// Rooms hold at most four members; actor numbers start at 1 in each room and increase; the creator is the master
// client, and when the master leaves the member with the lowest actor number takes over. Requests change the
// service at once; their callbacks, and every event, wait for Pump(). Reliable events reach each receiver in send
// order, exactly once; unreliable ones suffer the faults set in `unreliable`. A client gets no event of a room
// before its own OnJoinedRoom, and none of a room it has left.
class InProcessRoomService {
public:
    static constexpr int MaxMembers = 4;

    struct UnreliableFaults {
        float dropRate = 0;       // 0 to 1: the share of unreliable events lost
        float duplicateRate = 0;  // 0 to 1: the share delivered twice
        bool reorder = false;     // each pump delivers its unreliable events in reverse order
        int delayPumps = 0;       // pumps an unreliable event waits before it is delivered
    };
    // The order in which the remaining members hear of a departed master: the switch first, or the departure first.
    enum class HandOverOrder { MasterSwitchedFirst, LeftFirst };

    InProcessRoomService();
    ~InProcessRoomService();
    InProcessRoomService(const InProcessRoomService&) = delete;
    InProcessRoomService& operator=(const InProcessRoomService&) = delete;

    // A new client of the service, not connected.
    std::shared_ptr<RoomClient> AddClient();

    // The lost members whose delay has run out leave their rooms; then every client gets what is due to it.
    void Pump();

    UnreliableFaults unreliable;
    HandOverOrder handOverOrder = HandOverOrder::MasterSwitchedFirst;
    // A creator hears OnCreatedRoom before OnJoinedRoom unless this is false.
    bool createdBeforeJoined = true;
    // Pumps after which the others see a lost member leave (0: the next pump).
    int lostMemberDelayPumps = 0;
    std::string region = "eu";
    // Seeds the faults' own generator, apart from the game's random numbers.
    void faultSeed(std::uint32_t seed) { _faultRandom.seed(seed); }

    // The service ends the client's connection with the cause: it leaves its room and hears OnDisconnected(cause).
    void Drop(RoomClient& client, int cause);
    // The client's next connect attempt fails with the cause.
    void FailNextConnect(RoomClient& client, int cause);
    // The member vanishes without leaving: it hears nothing more, sends nothing, and after lostMemberDelayPumps
    // pumps the others see it leave.
    void LoseMember(RoomClient& client);
    // The client's room is lost (as in the background): it is out of the room and told nothing; the others see
    // it leave.
    void LoseRoom(RoomClient& client);
    // The application goes to the background and comes back (RoomService::applicationPause).
    void PauseApplication();
    void ResumeApplication();
    // A friend's invitation into the room reaches the client, connected or not, with its next pump; nothing checks
    // that the room exists, as the platform's invitations may outlive their rooms.
    void Invite(RoomClient& client, const std::string& roomName, const std::string& inviter = {});
    bool applicationPaused() const { return _paused; }

    // Every room, in creation order. Clients connected outside a room hear the listed ones whenever a room opens
    // or closes.
    std::vector<RoomInfo> rooms() const;
    // Events raised since the start, both kinds.
    int eventsRaised() const { return _eventsRaised; }

private:
    friend class InProcessRoomClient;
    struct Room {
        RoomInfo info;  // its members are filled in when asked
        int nextActor = 1;
        std::vector<InProcessRoomClient*> members;
    };

    Room* FindRoom(const std::string& name);
    RoomMember MemberOf(const InProcessRoomClient& client) const;
    void Enter(InProcessRoomClient& client, Room& room, bool created);
    void Leave(InProcessRoomClient& client);
    void Raise(InProcessRoomClient& sender, std::uint8_t code, const EventContent& content,
               const EventReceivers& receivers, bool reliable);
    // The rooms a listing shows: the visible ones, in creation order.
    std::vector<RoomInfo> ListedRooms() const;
    void BroadcastRoomList();
    bool Chance(float rate);

    std::vector<std::shared_ptr<InProcessRoomClient>> _clients;
    std::list<Room> _rooms;  // a list: members keep pointers to their room
    std::vector<std::pair<int, InProcessRoomClient*>> _lost;  // pumps left, client
    std::minstd_rand _faultRandom{1};
    bool _paused = false;
    int _eventsRaised = 0;
};

// A member of a room driven by a test: it records every callback and runs the test's reactions. Its client speaks
// to the service exactly as the game's does.
class ScriptedMember : public RoomCallbacks {
public:
    struct Received {
        std::uint8_t code = 0;
        EventContent content;
        int sender = 0;
    };

    explicit ScriptedMember(InProcessRoomService& service, const std::string& nickname = "Scripted");
    ~ScriptedMember() override;

    RoomClient& client() { return *_client; }
    int actorNumber() const { return _client->localMember().actorNumber; }

    // Every callback heard, in order, as text: "OnJoinedRoom", "OnPlayerEnteredRoom 2", "OnEvent 5 from 1" ...
    std::vector<std::string> calls;
    std::vector<Received> events;
    std::vector<RoomInfo> roomList;
    // Runs for each event after it is recorded.
    std::function<void(const Received&)> onEvent;

    // The events of one code, in arrival order.
    std::vector<Received> EventsOf(std::uint8_t code) const;
    void Send(std::uint8_t code, const EventContent& content, const EventReceivers& receivers = {},
              bool reliable = true) {
        _client->RaiseEvent(code, content, receivers, reliable);
    }

    void OnConnectedToMaster() override;
    void OnDisconnected(int cause) override;
    void OnCreatedRoom() override;
    void OnCreateRoomFailed(std::int16_t code, const std::string& message) override;
    void OnJoinedRoom() override;
    void OnJoinRoomFailed(std::int16_t code, const std::string& message) override;
    void OnJoinRandomFailed(std::int16_t code, const std::string& message) override;
    void OnPlayerEnteredRoom(const RoomMember& member) override;
    void OnPlayerLeftRoom(const RoomMember& member) override;
    void OnMasterClientSwitched(const RoomMember& newMaster) override;
    void OnEvent(std::uint8_t code, const EventContent& content, int senderActor) override;
    void OnErrorInfo(const std::string& text) override;
    void OnRoomListUpdate(const std::vector<RoomInfo>& rooms) override;
    void OnInvitation(const std::string& invitationId) override;

private:
    std::shared_ptr<RoomClient> _client;
};

}  // namespace Engine
