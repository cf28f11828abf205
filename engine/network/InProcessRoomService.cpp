// The in-process networking service: room bookkeeping, the delivery pump and the injected faults.
#include "engine/network/InProcessRoomService.h"

#include <algorithm>
#include <optional>

#include "engine/network/RoomService.h"

namespace Engine {

// One client's side of the in-process service. Callbacks wait in its queue until the service pumps; a queued item
// bound to a room membership is dropped when the membership it belongs to has ended.
class InProcessRoomClient : public RoomClient {
public:
    explicit InProcessRoomClient(InProcessRoomService& service) : _service(service) {}

    // The pointer is borrowed and may be null: Deliver then still applies connect outcomes but
    // discards the callbacks, and does not save them for a later receiver.
    void SetCallbacks(RoomCallbacks* callbacks) override { _callbacks = callbacks; }
    void keepAliveInBackground(float seconds) override { _keepAlive = seconds; }
    float keepAliveInBackground() const override { return _keepAlive; }
    void SetNickname(const std::string& value) override { _nickname = value; }
    const std::string& nickname() const override { return _nickname; }

    // True means the request was accepted, not that it succeeded: the outcome arrives as a
    // callback at a later pump. A second call while connected or connecting also returns true but
    // queues nothing, so one attempt gives one outcome.
    bool ConnectUsingSettings() override {
        if (_lost) return false;
        if (_connected || _connecting) return true;
        _connecting = true;
        // The injected failure is taken and reset in one go, so it hits one attempt only. With a
        // cause of 7 set, this attempt ends in OnDisconnected(7) and the next one connects; -1
        // stands for no failure.
        const int failure = _failNextConnect;
        _failNextConnect = -1;
        if (failure >= 0)
            Queue([failure](RoomCallbacks& c) { c.OnDisconnected(failure); }, false);
        else
            Queue([](RoomCallbacks& c) { c.OnConnectedToMaster(); }, false);
        // The item just queued is tagged with its result, so that IsConnected changes when the
        // pump delivers it and not already here. The tag also lets Disconnect and Drop find the
        // item and remove it.
        _queue.back().connectOutcome = failure < 0;
        return true;
    }
    bool IsConnected() const override { return _connected; }

    // False means the request was refused outright (not connected, already in a room, or lost) and
    // no callback follows. A taken name counts as an accepted request, so it returns true and
    // reports through OnCreateRoomFailed.
    bool CreateRoom(const std::string& name, const RoomOptions& options) override {
        if (!_connected || _room || _lost) return false;
        if (_service.FindRoom(name)) {
            Queue([](RoomCallbacks& c) { c.OnCreateRoomFailed(RoomError::RoomNameTaken, "A game with this name exists"); },
                  false);
            return true;
        }
        InProcessRoomService::Room room;
        room.info.name = name;
        room.info.isVisible = options.isVisible;
        room.info.isOpen = options.isOpen;
        // A request outside the range is adjusted, not refused: 0 becomes 1, and a value above
        // MaxMembers becomes MaxMembers.
        room.info.maxPlayers = std::clamp(options.maxPlayers, 1, InProcessRoomService::MaxMembers);
        _service._rooms.push_back(std::move(room));
        // The creator enters before the list is broadcast. It then has a room, so the broadcast
        // passes it over, and the new room is never without a member when others hear of it.
        _service.Enter(*this, _service._rooms.back(), true);
        _service.BroadcastRoomList();
        return true;
    }

    // The order of the checks decides the error: a room that is both full and closed reports
    // RoomFull. Visibility is not checked, so a hidden room can be joined by its name.
    bool JoinRoom(const std::string& name) override {
        if (!_connected || _room || _lost) return false;
        InProcessRoomService::Room* room = _service.FindRoom(name);
        if (!room) {
            Queue([](RoomCallbacks& c) { c.OnJoinRoomFailed(RoomError::RoomDoesNotExist, "Game does not exist"); },
                  false);
        } else if (static_cast<int>(room->members.size()) >= room->info.maxPlayers) {
            Queue([](RoomCallbacks& c) { c.OnJoinRoomFailed(RoomError::RoomFull, "Game full"); }, false);
        } else if (!room->info.isOpen) {
            Queue([](RoomCallbacks& c) { c.OnJoinRoomFailed(RoomError::GenericFailure, "Game closed"); }, false);
        } else {
            _service.Enter(*this, *room, false);
        }
        return true;
    }

    // Takes the first visible, open room with a free place. New rooms are appended, so this is the
    // oldest match and the choice is repeatable from run to run.
    bool JoinRandomRoom() override {
        if (!_connected || _room || _lost) return false;
        for (auto& room : _service._rooms) {
            if (room.info.isVisible && room.info.isOpen &&
                static_cast<int>(room.members.size()) < room.info.maxPlayers) {
                _service.Enter(*this, room, false);
                return true;
            }
        }
        Queue([](RoomCallbacks& c) { c.OnJoinRandomFailed(RoomError::NoRandomRoom, "No match found"); }, false);
        return true;
    }

    void Disconnect() override {
        if (_lost) return;
        if (!_connected && !_connecting) return;
        // The flags are cleared before Leave because Leave may broadcast the room list when the
        // room empties, and the broadcast goes to connected clients outside a room. In the other
        // order this client would get a list while disconnecting.
        _connected = false;
        _connecting = false;
        _service.Leave(*this);
        // An attempt still under way ends here: its outcome is never delivered.
        std::erase_if(_queue, [](const Pending& p) { return p.connectOutcome.has_value(); });
        // Not bound to a room, because Leave has just ended the membership and a bound item would
        // be dropped at delivery.
        Queue([](RoomCallbacks& c) { c.OnDisconnected(DisconnectCause::DisconnectByClientLogic); }, false);
    }

    bool RequestRoomList() override {
        if (!_connected || _lost) return false;
        Queue([list = _service.ListedRooms()](RoomCallbacks& c) { c.OnRoomListUpdate(list); }, false);
        return true;
    }

    // Every other client with the nickname is invited, so duplicates each get one; the sender
    // itself is skipped. Finding nobody still returns true, and the failure comes as OnErrorInfo.
    bool SendInvitation(const std::string& nickname, const std::string& roomName) override {
        if (!_connected || _lost) return false;
        bool reached = false;
        for (const auto& client : _service._clients) {
            // As the platform's invitations do, one reaches its player connected or not.
            if (client.get() == this || client->_lost || client->_nickname != nickname) continue;
            _service.Invite(*client, roomName, _nickname);
            reached = true;
        }
        if (!reached) Queue([text = NoPlayerNamed(nickname)](RoomCallbacks& c) { c.OnErrorInfo(text); }, false);
        return true;
    }

    bool InRoom() const override { return _room != nullptr; }
    std::optional<RoomInfo> currentRoom() const override {
        if (!_room) return std::nullopt;
        RoomInfo info = _room->info;
        // The stored info holds no members; they are added to the copy on each call from the live
        // member list, so nicknames and the master flag are current. Filling the stored list as
        // well would double the entries.
        for (const InProcessRoomClient* member : _room->members) info.members.push_back(_service.MemberOf(*member));
        return info;
    }
    // A client with a room is itself in that room's member list until Leave clears both, so
    // front() has an element to read here.
    bool IsMasterClient() const override { return _room && _room->members.front() == this; }
    RoomMember localMember() const override {
        RoomMember member;
        member.nickname = _nickname;
        if (_room) member = _service.MemberOf(*this);
        return member;
    }
    std::string region() const override { return _service.region; }

    bool RaiseEvent(std::uint8_t code, const EventContent& content, const EventReceivers& receivers,
                    bool reliable) override {
        if (!_room || _lost) return false;
        _service.Raise(*this, code, content, receivers, reliable);
        return true;
    }
    // Nothing to remove: Raise hands events only to the members present at that moment and keeps
    // none for later joiners.
    void RemoveBufferedCalls(int) override {}

    // Pumps the whole service, not just this client. If three clients each call this once per
    // frame, that makes three pumps, and delays counted in pumps run out three times as fast.
    void Service() override { _service.Pump(); }

private:
    friend class InProcessRoomService;
    // A callback waiting for a pump. Reliable items and service notices wait in _queue, where
    // delayPumps stays 0; unreliable events wait in _unreliable, where it counts down.
    struct Pending {
        std::function<void(RoomCallbacks&)> call;
        std::uint64_t membership = 0;  // 0: not bound to a room
        int delayPumps = 0;
        std::optional<bool> connectOutcome;  // a connect attempt's result, applied when delivered
    };

    void Queue(std::function<void(RoomCallbacks&)> call, bool roomBound) {
        // The membership is read at queueing time, so Enter must assign the new one before it
        // queues room-bound items.
        _queue.push_back({std::move(call), roomBound ? _membership : 0, 0, std::nullopt});
    }

    // Compares membership numbers, not rooms: an event queued under membership 4 is dropped if the
    // client has left and rejoined the same room as membership 5.
    bool Current(const Pending& p) const { return p.membership == 0 || (_room && p.membership == _membership); }

    // Delivers the items queued before this pump; what the callbacks queue waits for the next one.
    void Deliver(InProcessRoomService& service) {
        // The queue is swapped out first because callbacks may call back into the client and
        // append to _queue, which would invalidate a loop running over it.
        std::deque<Pending> due;
        due.swap(_queue);
        std::vector<Pending> unreliable;
        std::vector<Pending> waiting;
        for (auto& p : _unreliable) {
            // The count is tested before it is lowered, so 0 delivers at the next pump, while 2
            // waits through two pumps and is delivered at the third.
            if (p.delayPumps-- > 0)
                waiting.push_back(std::move(p));
            else
                unreliable.push_back(std::move(p));
        }
        // Stored back before any callback runs, so an unreliable event raised by a callback is
        // added to the waiting ones and not overwritten.
        _unreliable = std::move(waiting);
        for (auto& p : due) {
            // Tested for each item because a callback may lose this very client; the rest of the
            // batch is then discarded.
            if (_lost) return;
            // The state changes just before the callback, so a receiver of OnConnectedToMaster
            // already sees IsConnected as true and can create or join a room from inside it.
            if (p.connectOutcome) {
                _connecting = false;
                _connected = *p.connectOutcome;
            }
            if (Current(p) && _callbacks) p.call(*_callbacks);
        }
        // Reverses the whole batch due in this pump: events sent as 1, 2, 3 arrive as 3, 2, 1.
        // Reliable items were delivered above and keep their order.
        if (service.unreliable.reorder) std::reverse(unreliable.begin(), unreliable.end());
        for (auto& p : unreliable) {
            if (_lost) return;
            if (service.Chance(service.unreliable.dropRate)) continue;
            const int copies = service.Chance(service.unreliable.duplicateRate) ? 2 : 1;
            // The membership is checked again for each copy, because the handler of the first may
            // leave the room.
            for (int i = 0; i < copies; ++i)
                if (Current(p) && _callbacks) p.call(*_callbacks);
        }
    }

    InProcessRoomService& _service;
    RoomCallbacks* _callbacks = nullptr;
    std::string _nickname;
    float _keepAlive = 0;
    bool _connected = false;
    bool _connecting = false;
    // Once set, requests are refused and queued items are discarded, but _connected and _room are
    // left as they were: the client is not told that it is gone.
    bool _lost = false;
    int _failNextConnect = -1;
    // Points into the service's room list. Leave clears it before it removes an emptied room, so
    // it does not outlive the room.
    InProcessRoomService::Room* _room = nullptr;
    int _actor = 0;
    std::uint64_t _membership = 0;
    std::deque<Pending> _queue;
    std::vector<Pending> _unreliable;
};

namespace {
// One counter for all rooms and services. It is raised before it is returned, so the first number
// is 1 and 0 stays free to mean "not bound to a room".
std::uint64_t NextMembership() {
    static std::uint64_t next = 0;
    return ++next;
}
}  // namespace

InProcessRoomService::InProcessRoomService() = default;
InProcessRoomService::~InProcessRoomService() = default;

std::shared_ptr<RoomClient> InProcessRoomService::AddClient() {
    auto client = std::make_shared<InProcessRoomClient>(*this);
    // The service shares ownership: a client stays in this list, and is still pumped, after the
    // caller lets go of its pointer or the client disconnects.
    _clients.push_back(client);
    return client;
}

// The result points at the stored room, or is null when no name matches. The list does not move
// its elements, so adding other rooms leaves the pointer valid; removing this room ends it.
InProcessRoomService::Room* InProcessRoomService::FindRoom(const std::string& name) {
    for (auto& room : _rooms)
        if (room.info.name == name) return &room;
    return nullptr;
}

RoomMember InProcessRoomService::MemberOf(const InProcessRoomClient& client) const {
    RoomMember member;
    member.actorNumber = client._actor;
    member.nickname = client._nickname;
    member.isMasterClient = client._room && !client._room->members.empty() && client._room->members.front() == &client;
    return member;
}

// Expects the caller to have checked that the client is in no room and that there is a place.
// Entering is immediate, and only the news of it waits for the pump, so InRoom is true before
// OnJoinedRoom arrives.
void InProcessRoomService::Enter(InProcessRoomClient& client, Room& room, bool created) {
    client._room = &room;
    // Numbers only count up within a room, so one is not reused after its member leaves; a
    // rejoining client gets a new one.
    client._actor = room.nextActor++;
    client._membership = NextMembership();
    room.members.push_back(&client);
    if (created && createdBeforeJoined) client.Queue([](RoomCallbacks& c) { c.OnCreatedRoom(); }, true);
    client.Queue([](RoomCallbacks& c) { c.OnJoinedRoom(); }, true);
    if (created && !createdBeforeJoined) client.Queue([](RoomCallbacks& c) { c.OnCreatedRoom(); }, true);
    const RoomMember entered = MemberOf(client);
    for (InProcessRoomClient* other : room.members)
        if (other != &client) other->Queue([entered](RoomCallbacks& c) { c.OnPlayerEnteredRoom(entered); }, true);
}

// Ends the membership at once and queues the news for those who remain; does nothing outside a
// room. Items still queued for the leaver under the old membership fail the Current check later.
void InProcessRoomService::Leave(InProcessRoomClient& client) {
    Room* room = client._room;
    if (!room) return;
    // Mastership and the member's details must be read before the erase and the resets below,
    // which would lose the actor number that OnPlayerLeftRoom reports.
    const bool wasMaster = room->members.front() == &client;
    RoomMember left = MemberOf(client);
    left.isMasterClient = false;
    std::erase(room->members, &client);
    client._room = nullptr;
    client._actor = 0;
    client._membership = 0;
    // Members are kept in join order, so the front is the lowest actor number: the next master.
    if (!room->members.empty()) {
        const RoomMember master = MemberOf(*room->members.front());
        for (InProcessRoomClient* other : room->members) {
            auto leftCall = [left](RoomCallbacks& c) { c.OnPlayerLeftRoom(left); };
            auto switchCall = [master](RoomCallbacks& c) { c.OnMasterClientSwitched(master); };
            // With actors 1, 2 and 3, when 1 leaves, both 2 and 3 get "1 left" and "2 is master",
            // in the order handOverOrder sets. When 3 leaves they get only the first.
            if (wasMaster && handOverOrder == HandOverOrder::MasterSwitchedFirst) other->Queue(switchCall, true);
            other->Queue(leftCall, true);
            if (wasMaster && handOverOrder == HandOverOrder::LeftFirst) other->Queue(switchCall, true);
        }
    } else {
        // The last member is gone, so the room goes too and its name is free again. It is found by
        // address, and the pointer must not be used after this.
        _rooms.remove_if([&](const Room& r) { return &r == room; });
        BroadcastRoomList();
    }
}

void InProcessRoomService::Raise(InProcessRoomClient& sender, std::uint8_t code, const EventContent& content,
                                 const EventReceivers& receivers, bool reliable) {
    ++_eventsRaised;
    // The number is copied into each call, so an event still names its sender after that sender
    // has left. The membership check concerns the receiver only.
    const int from = sender._actor;
    for (InProcessRoomClient* member : sender._room->members) {
        bool receives = false;
        switch (receivers.kind) {
            case EventReceivers::Kind::Others:
                receives = member != &sender;
                break;
            case EventReceivers::Kind::MasterClient:
                // The master is looked up when the event is raised, not when it is delivered, and
                // it may be the sender itself; Actors can include the sender too.
                receives = member == sender._room->members.front();
                break;
            case EventReceivers::Kind::Actors:
                receives = std::find(receivers.actors.begin(), receivers.actors.end(), member->_actor) !=
                           receivers.actors.end();
                break;
        }
        if (!receives || member->_lost) continue;
        auto call = [code, content, from](RoomCallbacks& c) { c.OnEvent(code, content, from); };
        if (reliable) {
            member->Queue(call, true);
        } else {
            // The delay is fixed per event at sending, so changing the setting later does not
            // affect events already under way.
            member->_unreliable.push_back({call, member->_membership, unreliable.delayPumps, std::nullopt});
        }
    }
}

// Only hidden rooms are left out; closed and full ones stay in the list.
std::vector<RoomInfo> InProcessRoomService::ListedRooms() const {
    std::vector<RoomInfo> list = rooms();
    std::erase_if(list, [](const RoomInfo& room) { return !room.isVisible; });
    return list;
}

void InProcessRoomService::BroadcastRoomList() {
    const std::vector<RoomInfo> list = ListedRooms();
    for (const auto& client : _clients)
        if (client->_connected && !client->_room && !client->_lost)
            client->Queue([list](RoomCallbacks& c) { c.OnRoomListUpdate(list); }, false);
}

// Rates at or beyond the ends are settled without drawing a number, so with faults switched off
// the random sequence does not advance.
bool InProcessRoomService::Chance(float rate) {
    if (rate <= 0) return false;
    if (rate >= 1) return true;
    return std::uniform_real_distribution<float>(0, 1)(_faultRandom) < rate;
}

void InProcessRoomService::Pump() {
    for (auto& [pumpsLeft, client] : _lost)
        if (pumpsLeft-- <= 0) Leave(*client);
    std::erase_if(_lost, [](const auto& entry) { return entry.first < 0; });
    // A copy: callbacks may add clients.
    const auto clients = _clients;
    // Clients are served in the order they were added. What one client's callback queues for a
    // later client is delivered in this same pump; for itself or an earlier one it waits for the
    // next.
    for (const auto& client : clients) client->Deliver(*this);
}

void InProcessRoomService::Drop(RoomClient& client, int cause) {
    // The cast is unchecked: the client must be one that AddClient made. The same holds for the
    // other methods here that take a RoomClient.
    auto& c = static_cast<InProcessRoomClient&>(client);
    // Follows the order of Disconnect for the same reasons, but does not ask whether the client
    // was connected: OnDisconnected is queued in either case.
    c._connected = false;
    c._connecting = false;
    Leave(c);
    std::erase_if(c._queue, [](const auto& p) { return p.connectOutcome.has_value(); });
    c.Queue([cause](RoomCallbacks& cb) { cb.OnDisconnected(cause); }, false);
}

void InProcessRoomService::Invite(RoomClient& client, const std::string& roomName, const std::string& inviter) {
    auto& c = static_cast<InProcessRoomClient&>(client);
    if (c._lost) return;
    c.Queue([roomName, inviter](RoomCallbacks& cb) { cb.OnInvitationFrom(roomName, inviter); }, false);
}

void InProcessRoomService::FailNextConnect(RoomClient& client, int cause) {
    static_cast<InProcessRoomClient&>(client)._failNextConnect = cause;
}

// Simulates a member that vanishes without a word. It gets no callback, and the others see it as a
// member, possibly the master and still taking a place, until Pump makes it leave after
// lostMemberDelayPumps.
void InProcessRoomService::LoseMember(RoomClient& client) {
    auto& c = static_cast<InProcessRoomClient&>(client);
    if (c._lost) return;
    c._lost = true;
    c._queue.clear();
    c._unreliable.clear();
    if (c._room) _lost.emplace_back(lostMemberDelayPumps, &c);
}

// Ends the membership but not the connection, and queues no notice of it for the client, which
// finds out through InRoom. The remaining members get the usual leave callbacks.
void InProcessRoomService::LoseRoom(RoomClient& client) {
    auto& c = static_cast<InProcessRoomClient&>(client);
    Leave(c);
}

void InProcessRoomService::PauseApplication() {
    // Set before the event is raised, so the flag already holds the new state while the listeners
    // run.
    _paused = true;
    RoomService::applicationPause.Invoke(true);
}

void InProcessRoomService::ResumeApplication() {
    _paused = false;
    RoomService::applicationPause.Invoke(false);
}

std::vector<RoomInfo> InProcessRoomService::rooms() const {
    std::vector<RoomInfo> list;
    for (const auto& room : _rooms) {
        list.push_back(room.info);
        for (const InProcessRoomClient* member : room.members) list.back().members.push_back(MemberOf(*member));
    }
    return list;
}

}  // namespace Engine

namespace Engine {

// Registers its own address as the callback receiver, so the object must stay where it was built.
// Connecting and joining are left to the user of the member.
ScriptedMember::ScriptedMember(InProcessRoomService& service, const std::string& nickname)
    : _client(service.AddClient()) {
    _client->SetCallbacks(this);
    _client->SetNickname(nickname);
}

// The service keeps the client in its list, so without this a later pump would call into a
// destroyed object.
ScriptedMember::~ScriptedMember() { _client->SetCallbacks(nullptr); }

std::vector<ScriptedMember::Received> ScriptedMember::EventsOf(std::uint8_t code) const {
    std::vector<Received> found;
    for (const auto& e : events)
        if (e.code == code) found.push_back(e);
    return found;
}

void ScriptedMember::OnConnectedToMaster() { calls.push_back("OnConnectedToMaster"); }
// Each callback is logged as its name plus the value that matters, such as "OnDisconnected 3", so
// a test can compare the exact sequence in calls.
void ScriptedMember::OnDisconnected(int cause) { calls.push_back("OnDisconnected " + std::to_string(cause)); }
void ScriptedMember::OnCreatedRoom() { calls.push_back("OnCreatedRoom"); }
void ScriptedMember::OnCreateRoomFailed(std::int16_t code, const std::string&) {
    calls.push_back("OnCreateRoomFailed " + std::to_string(code));
}
void ScriptedMember::OnJoinedRoom() { calls.push_back("OnJoinedRoom"); }
void ScriptedMember::OnJoinRoomFailed(std::int16_t code, const std::string&) {
    calls.push_back("OnJoinRoomFailed " + std::to_string(code));
}
void ScriptedMember::OnJoinRandomFailed(std::int16_t code, const std::string&) {
    calls.push_back("OnJoinRandomFailed " + std::to_string(code));
}
void ScriptedMember::OnPlayerEnteredRoom(const RoomMember& member) {
    calls.push_back("OnPlayerEnteredRoom " + std::to_string(member.actorNumber));
}
void ScriptedMember::OnPlayerLeftRoom(const RoomMember& member) {
    calls.push_back("OnPlayerLeftRoom " + std::to_string(member.actorNumber));
}
void ScriptedMember::OnMasterClientSwitched(const RoomMember& newMaster) {
    calls.push_back("OnMasterClientSwitched " + std::to_string(newMaster.actorNumber));
}
void ScriptedMember::OnEvent(std::uint8_t code, const EventContent& content, int senderActor) {
    // to_string widens the one-byte code to an int, so code 65 is logged as "65" and not as the
    // letter A.
    calls.push_back("OnEvent " + std::to_string(code) + " from " + std::to_string(senderActor));
    // Recorded before onEvent runs, so the handler already finds this event in both calls and
    // events.
    events.push_back({code, content, senderActor});
    if (onEvent) onEvent(events.back());
}
void ScriptedMember::OnErrorInfo(const std::string& text) { calls.push_back("OnErrorInfo " + text); }
void ScriptedMember::OnInvitation(const std::string& invitationId) {
    calls.push_back("OnInvitation " + invitationId);
}
void ScriptedMember::OnRoomListUpdate(const std::vector<RoomInfo>& rooms) {
    calls.push_back("OnRoomListUpdate");
    // Each update is a full list, so it replaces the previous one and is not merged with it.
    roomList = rooms;
}

}  // namespace Engine
