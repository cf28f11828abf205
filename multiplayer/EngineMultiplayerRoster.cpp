// The room backend's roster protocol: records, index allocation, admission, departures, the host hand-over and the
// routing of data packets, each custom event checked against its sender before it counts.
#include <algorithm>
#include <charconv>

#include "engine/core/Time.h"
#include "game/NameSanitizer.h"
#include "multiplayer/EngineMultiplayerBackend.h"
#include "multiplayer/MultiplayerLog.h"
#include "multiplayer/MultiplayerPlayer.h"

namespace {

using PlayerPtr = std::shared_ptr<MultiplayerPlayer>;
using State = MultiplayerPlayer::ConnectionState;

// Decimal text, nothing else (no sign but a leading minus, no spaces, no trailing bytes).
std::optional<int> ParseNumber(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    // from_chars skips no spaces and takes no plus sign, and it reports a number too large for int
    // as an error. The ptr check catches leftovers: "12a" parses 12 but stops at the a, so it
    // yields nullopt instead of 12.
    auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

const char* StateName(State state) {
    switch (state) {
        case State::Disconnected:
            return "Disconnected";
        case State::Connecting:
            return "Connecting";
        case State::WaitingToJoin:
            return "WaitingToJoin";
        case State::Connected:
            return "Connected";
    }
    return "?";
}

// Besides being unique, an index must fit the player masks, where a participant answers to one
// bit, so values from the network pass through here before they are used.
bool ValidIndex(int index) { return index >= 0 && index < MultiplayerPlayer::MaxPlayers; }

// The kinds of dropped event, for the log's rate limit.
enum DropKind { BadSender, BadContent, BadIndex, UnknownMember, DropKinds };

}  // namespace

PlayerPtr EngineMultiplayerBackend::LocalPlayer() const { return Multiplayer::player(); }

PlayerPtr EngineMultiplayerBackend::FindHostPlayer() const {
    // Outside a room there is no host, so callers must be ready for null. Null also comes back
    // when the master is a member the roster has no entry for yet.
    if (!_client || !_client->InRoom()) return nullptr;
    if (_client->IsMasterClient()) return LocalPlayer();
    const auto room = _client->currentRoom();
    for (const auto& member : room->members)
        if (member.isMasterClient) return GetMultiplayerPlayer(member.actorNumber);
    return nullptr;
}

PlayerPtr EngineMultiplayerBackend::GetPlayerByIndex(int index) const {
    // The local player has no entry in _playerMetaData, so it is checked separately here and in
    // the other lookups that must find it.
    auto local = LocalPlayer();
    if (local && local->playerIndex == index) return local;
    for (const auto& entry : _playerMetaData)
        if (entry.multiplayerPlayer->playerIndex == index) return entry.multiplayerPlayer;
    return nullptr;
}

// Returns a copied list with the local player first, so a caller can run handlers that change the
// roster while it loops.
std::vector<PlayerPtr> EngineMultiplayerBackend::IteratePlayers() const {
    std::vector<PlayerPtr> all;
    if (auto local = LocalPlayer()) all.push_back(local);
    for (const auto& entry : _playerMetaData) all.push_back(entry.multiplayerPlayer);
    return all;
}

PlayerPtr EngineMultiplayerBackend::GetMultiplayerPlayer(int actorNumber) const {
    if (_client && _client->InRoom() && actorNumber == _client->localMember().actorNumber) return LocalPlayer();
    for (const auto& entry : _playerMetaData)
        if (entry.networkPlayer.actorNumber == actorNumber) return entry.multiplayerPlayer;
    return nullptr;
}

// The pointer leads into the vector and goes stale as soon as an entry is added, erased or sorted.
// Use it at once, or copy the shared player out of it first. The local player is not found here.
EngineMultiplayerBackend::PlayerMetaData* EngineMultiplayerBackend::GetPlayerMetaData(int index) {
    for (auto& entry : _playerMetaData)
        if (entry.multiplayerPlayer->playerIndex == index) return &entry;
    return nullptr;
}

EngineMultiplayerBackend::PlayerMetaData* EngineMultiplayerBackend::GetPlayerMetaDataOfActor(int actorNumber) {
    for (auto& entry : _playerMetaData)
        if (entry.networkPlayer.actorNumber == actorNumber) return &entry;
    return nullptr;
}

void EngineMultiplayerBackend::SortPlayers() {
    std::stable_sort(_playerMetaData.begin(), _playerMetaData.end(), [](const auto& a, const auto& b) {
        return a.multiplayerPlayer->playerIndex < b.multiplayerPlayer->playerIndex;
    });
}

// The order of the four texts is the wire format that OnPlayerAdded reads back by position: actor
// number, name, index, state. Actor 7 called Ann at index 2 starts as "7", "Ann", "2". Changing
// the order on one side alone breaks the exchange between peers.
std::vector<std::string> EngineMultiplayerBackend::RecordOf(int actorNumber, const MultiplayerPlayer& player) const {
    return {std::to_string(actorNumber), player.name, std::to_string(player.playerIndex),
            std::to_string(static_cast<int>(player.state))};
}

// Sends reliably, which the roster needs: a lost record, admission or departure is not repeated by
// this code and would leave the peers with different rosters.
void EngineMultiplayerBackend::RaiseTo(MsgId code, const Engine::EventContent& content,
                                       const Engine::EventReceivers& receivers) {
    _client->RaiseEvent(static_cast<std::uint8_t>(code), content, receivers, true);
}

void EngineMultiplayerBackend::LogDropped(int kind, const std::string& text) {
    // The start value lies far in the past, so the first drop of a kind is logged even right after
    // startup.
    if (_lastDropLog.size() < DropKinds) _lastDropLog.assign(DropKinds, -1e9f);
    const float now = Engine::Time::realtimeSinceStartup();
    float& last = _lastDropLog[static_cast<std::size_t>(kind)];
    // Lines inside the second are discarded, not queued. Since the time is kept per kind, a stream
    // of bad senders does not hide a malformed record.
    if (now - last < 1) return;
    last = now;
    MultiplayerLog::LogError(text);
}

// Host side of an arrival. The newcomer first gets a record of everyone present and then its
// index, because the index starts its ConnectionRoutine, which announces the roster collected so
// far. Its own entry is added after the records went out, so it is not sent a record of itself.
void EngineMultiplayerBackend::OnPlayerEnteredRoom(const Engine::RoomMember& member) {
    if (member.actorNumber == _client->localMember().actorNumber || !isHost()) return;
    // A repeated report of a known actor must not give it a second index.
    if (GetPlayerMetaDataOfActor(member.actorNumber)) return;
    const auto local = LocalPlayer();
    const Engine::EventReceivers newcomer = Engine::EventReceivers::Actors({member.actorNumber});
    if (local) RaiseTo(MsgId::PlayerAdded, RecordOf(_client->localMember().actorNumber, *local), newcomer);
    for (const auto& entry : _playerMetaData)
        RaiseTo(MsgId::PlayerAdded, RecordOf(entry.networkPlayer.actorNumber, *entry.multiplayerPlayer), newcomer);
    int index = -1;
    // Takes the lowest index that neither the host nor a roster entry holds. With the host at 0
    // and entries at 1 and 3, the newcomer gets 2. An index freed by a departure is handed out
    // again.
    for (int i = 0; i < MultiplayerPlayer::MaxPlayers && index < 0; ++i)
        if ((!local || local->playerIndex != i) && !GetPlayerMetaData(i)) index = i;
    if (index < 0) return;
    auto record = std::make_shared<MultiplayerPlayer>();
    record->playerIndex = index;
    record->state = State::Connecting;
    SortPlayers();
    // Sent as a one-element array because the receiver accepts an allocation in that form alone; a
    // plain integer would be dropped as malformed.
    RaiseTo(MsgId::PlayerAllocated, std::vector<std::int32_t>{index}, newcomer);
    // The time starts the greeting deadline, and the entry counts as silent until a data packet or
    // join request arrives from this actor.
    _playerMetaData.push_back({member, record, Engine::Time::realtimeSinceStartup(), false});
    BroadcastAddPlayer(_playerMetaData.back());
}

void EngineMultiplayerBackend::BroadcastAddPlayer(PlayerMetaData& entry) {
    // Shown and logged on every peer, so markup in a nickname is stripped here once.
    entry.multiplayerPlayer->name = NameSanitizer::Sanitize(entry.networkPlayer.nickname);
    // Name and state have to be set before RecordOf runs, since the record is a snapshot of them.
    // The others thus learn of the newcomer as waiting to join, not as connecting.
    entry.multiplayerPlayer->state = State::WaitingToJoin;
    const PlayerPtr newcomer = entry.multiplayerPlayer;
    const std::vector<std::string> record = RecordOf(entry.networkPlayer.actorNumber, *newcomer);
    std::vector<int> others;
    // The newcomer is left out because it learns its own index from the allocation. With no other
    // entries there is nobody to tell, and just the local event fires.
    for (const auto& other : _playerMetaData)
        if (other.multiplayerPlayer != newcomer) others.push_back(other.networkPlayer.actorNumber);
    if (!others.empty()) RaiseTo(MsgId::BroadcastPlayerAdded, record, Engine::EventReceivers::Actors(others));
    OnPlayerWaitingToJoinEvent.Invoke(newcomer);
}

// Client side of both record events. The record is checked in full before anything is stored, so a
// rejected one leaves the roster unchanged.
void EngineMultiplayerBackend::OnPlayerAdded(const std::vector<std::string>& record, bool broadcast) {
    if (record.size() < 4) {
        LogDropped(BadContent, "Player record of " + std::to_string(record.size()) + " texts dropped");
        return;
    }
    const auto actor = ParseNumber(record[0]);
    const auto index = ParseNumber(record[2]);
    const auto state = ParseNumber(record[3]);
    // The state must lie in 0 to 3 because it is cast to the enum further down, and the index must
    // be valid because it becomes the player's place in the masks.
    if (!actor || !index || !state || !ValidIndex(*index) || *state < 0 || *state > 3) {
        LogDropped(BadContent, "Malformed player record dropped");
        return;
    }
    const auto room = _client->currentRoom();
    const Engine::RoomMember* member = nullptr;
    if (room)
        for (const auto& m : room->members)
            if (m.actorNumber == *actor) member = &m;
    // A record counts only for an actor the room itself lists, so an entry is not made for someone
    // who has already gone.
    if (!member) {
        LogDropped(UnknownMember, "Player record for unknown actor " + record[0] + " dropped");
        return;
    }
    if (member->actorNumber == _client->localMember().actorNumber) return;
    if (broadcast && _client->IsMasterClient()) return;
    // The first record of an actor wins. A newcomer can be told of the same member twice, directly
    // and by broadcast, and the second telling changes nothing.
    if (GetPlayerMetaDataOfActor(member->actorNumber)) return;
    // An index someone else holds would make two participants answer to one bit.
    const auto local = LocalPlayer();
    // The local index is compared only once the host has given it; until then the value in the
    // local player says nothing about this session.
    if (GetPlayerMetaData(*index) || (_localIndexAllocated && local && local->playerIndex == *index)) {
        LogDropped(BadIndex, "Player record with index " + record[2] + ", which is taken, dropped");
        return;
    }
    auto player = std::make_shared<MultiplayerPlayer>();
    player->name = NameSanitizer::Sanitize(record[1]);
    player->playerIndex = *index;
    player->state = static_cast<State>(*state);
    // Entries announced by the host start as greeted. If this peer later becomes host,
    // RemoveSilentMembers therefore leaves them alone, although they may not have sent this peer a
    // packet.
    _playerMetaData.push_back({*member, player, Engine::Time::realtimeSinceStartup(), true});
    SortPlayers();
    // While still connecting, the entry is stored without an event. ConnectionRoutine announces it
    // later, so listeners hear of the connection before they hear of players.
    if (_connectionState != Multiplayer::ConnectionState::Connected) return;
    if (player->state == State::Connected)
        OnPlayerJoinedEvent.Invoke(player);
    else if (player->state == State::WaitingToJoin)
        OnPlayerWaitingToJoinEvent.Invoke(player);
}

void EngineMultiplayerBackend::OnPlayerAllocated(int index) {
    if (auto local = LocalPlayer()) local->playerIndex = index;
    // Makes OnEvent refuse a second allocation, and makes OnPlayerAdded treat the local index as
    // taken.
    _localIndexAllocated = true;
    SortPlayers();
    StartCoroutine(ConnectionRoutine(), "ConnectionRoutine");
}

Engine::Enumerator EngineMultiplayerBackend::ConnectionRoutine() {
    _initialConnectionAttemptTime = Engine::Time::realtimeSinceStartup();
    // The rest runs when the coroutine is resumed. Until then the state is still connecting, so
    // records that arrive in between are stored silently and picked up by the loop below.
    co_yield nullptr;
    // Set before the events, so handlers find the session connected and records from here on
    // announce themselves in OnPlayerAdded.
    _connectionState = Multiplayer::ConnectionState::Connected;
    const auto local = LocalPlayer();
    if (local) local->state = State::WaitingToJoin;
    OnConnectedEvent.Invoke();
    // Replays the events for players who were there first. The list is a copy, so a handler may
    // change the roster meanwhile. Players in other states are passed over.
    for (const auto& p : IteratePlayers()) {
        if (p == local) continue;
        if (p->state == State::Connected)
            OnPlayerJoinedEvent.Invoke(p);
        else if (p->state == State::WaitingToJoin)
            OnPlayerWaitingToJoinEvent.Invoke(p);
    }
    // The local player comes last, after listeners know everyone who was there before it.
    if (local) OnPlayerWaitingToJoinEvent.Invoke(local);
}

void EngineMultiplayerBackend::RequestJoin() {
    const auto local = LocalPlayer();
    if (!local) return;
    // A request is valid in this one state; asking again after admission logs an error and sends
    // nothing.
    if (local->state != State::WaitingToJoin) {
        MultiplayerLog::LogError("Requested to join but not waiting to join, current state is ", StateName(local->state));
        return;
    }
    // The host admits itself directly. Sent as an event, its request would fail, because the
    // handler looks the sender up in the roster and the host has no entry there.
    if (_client->IsMasterClient()) {
        OnPlayerJoined(local->playerIndex);
        return;
    }
    _client->RaiseEvent(static_cast<std::uint8_t>(MsgId::RequestJoin), std::int32_t{local->playerIndex},
                        Engine::EventReceivers::MasterClient(), true);
}

// Runs on the host when it admits someone and on clients when the host's announcement arrives, for
// the local player as well as for others. A second admission of the same index is logged and
// raises no event.
void EngineMultiplayerBackend::OnPlayerJoined(int index) {
    const PlayerPtr p = GetPlayerByIndex(index);
    if (!p || p->state == State::Connected) {
        MultiplayerLog::LogError("OnPlayerJoined() error: ", index,
                                 p ? " player is already connected state" : " has no multiplayer player object");
        return;
    }
    // Remembers the host of the moment, which OnMasterClientSwitched later reports as the old
    // host.
    _prevHost = FindHostPlayer();
    p->state = State::Connected;
    OnPlayerJoinedEvent.Invoke(p);
    // The master alone passes the admission on. Clients come through here because of that very
    // event and must not echo it.
    if (_client->IsMasterClient()) RaiseTo(MsgId::PlayerJoined, std::int32_t{index}, Engine::EventReceivers::Others());
}

void EngineMultiplayerBackend::OnPlayerLeftRoom(const Engine::RoomMember& member) {
    // Clients ignore the service's report and wait for the host's PlayerLeft, or for
    // ReconcileRoster after a hand-over.
    if (!isHost()) return;
    MultiplayerLog::LogDebug("OnPlayerDisconnected() - ", member.actorNumber);
    const PlayerPtr p = GetMultiplayerPlayer(member.actorNumber);
    // An actor without an entry, for example one already removed for silence, is not announced
    // again; its buffered calls are still cleared below.
    if (p && p != LocalPlayer()) {
        const int index = p->playerIndex;
        OnPlayerLeft(index);
        RaiseTo(MsgId::PlayerLeft, std::int32_t{index}, Engine::EventReceivers::Others());
    }
    _client->RemoveBufferedCalls(member.actorNumber);
}

void EngineMultiplayerBackend::OnPlayerLeft(int index) {
    const PlayerPtr p = GetPlayerByIndex(index);
    // Being told that the own index left means the host has removed this peer, so the whole
    // session is closed instead of one entry. The null check matters because two null pointers
    // would compare equal.
    if (p && p == LocalPlayer()) {
        DisconnectionCleanup(Multiplayer::Error::ConnectionLost);
        return;
    }
    if (PlayerMetaData* entry = GetPlayerMetaData(index)) {
        _client->RemoveBufferedCalls(entry->networkPlayer.actorNumber);
        // A copy of the pointer, because erase_if moves entries while it runs and the one that
        // entry points to may be overwritten.
        const PlayerPtr leaving = entry->multiplayerPlayer;
        std::erase_if(_playerMetaData, [&](const auto& e) { return e.multiplayerPlayer == leaving; });
    }
    // p keeps the player alive after its entry is gone, so listeners still get a usable object. An
    // unknown index gives null and raises nothing.
    if (p && _connectionState == Multiplayer::ConnectionState::Connected) OnPlayerLeftEvent.Invoke(p);
}

void EngineMultiplayerBackend::ReconcileRoster() {
    const auto room = _client->currentRoom();
    if (!room) return;
    // Master flags follow the room; members the room no longer holds leave, once, whatever order the service
    // reported the hand-over and the departure in.
    std::vector<int> departed;
    // Departures are only collected here, since OnPlayerLeft erases from the vector being walked.
    for (auto& entry : _playerMetaData) {
        const auto it = std::find_if(room->members.begin(), room->members.end(), [&](const Engine::RoomMember& m) {
            return m.actorNumber == entry.networkPlayer.actorNumber;
        });
        if (it == room->members.end())
            departed.push_back(entry.multiplayerPlayer->playerIndex);
        else
            entry.networkPlayer.isMasterClient = it->isMasterClient;
    }
    for (int index : departed) {
        OnPlayerLeft(index);
        // Only the host passes departures on; the other peers reconcile their own rosters
        // silently.
        if (isHost()) RaiseTo(MsgId::PlayerLeft, std::int32_t{index}, Engine::EventReceivers::Others());
    }
}

void EngineMultiplayerBackend::OnMasterClientSwitched(const Engine::RoomMember& newMaster) {
    // The old host is the one last seen as host; a peer that saw no admission since takes the roster's master flag,
    // so the old host's objects still go before the hand-over is announced.
    PlayerPtr oldHost = _prevHost;
    for (const auto& entry : _playerMetaData)
        if (!oldHost && entry.networkPlayer.isMasterClient && entry.networkPlayer.actorNumber != newMaster.actorNumber)
            oldHost = entry.multiplayerPlayer;
    // A separate pass, because the search above still needs the old flags. If actor 1 was master
    // and actor 2 takes over, the first loop finds 1 as the old host before this one moves the
    // flag to 2.
    for (auto& entry : _playerMetaData)
        entry.networkPlayer.isMasterClient = entry.networkPlayer.actorNumber == newMaster.actorNumber;
    const PlayerPtr newHost =
        newMaster.actorNumber == _client->localMember().actorNumber ? LocalPlayer() : FindHostPlayer();
    OnHostMigrationEvent.Invoke(oldHost, newHost);
    _prevHost = newHost;
    // Comes after the hand-over event, so an old host that has left the room is still in the
    // roster while the handlers run.
    ReconcileRoster();
}

int EngineMultiplayerBackend::greetedPlayers() const {
    int count = LocalPlayer() ? 1 : 0;
    for (const auto& entry : _playerMetaData)
        if (entry.greeted) ++count;
    return count;
}

void EngineMultiplayerBackend::RemoveSilentMembers() {
    const float late = Engine::Time::realtimeSinceStartup() - GreetingDeadline;
    std::vector<PlayerMetaData> silent;
    // At 100 s the limit is 90: a silent member that entered at 90 is removed, one that entered at
    // 90.5 stays for now.
    for (const auto& entry : _playerMetaData)
        if (!entry.greeted && entry.enteredAt <= late) silent.push_back(entry);
    // Works on copies because OnPlayerLeft erases roster entries. The logged count leaves the
    // member out already, as it never greeted.
    for (const PlayerMetaData& entry : silent) {
        MultiplayerLog::LogWarning("Removed actor ", entry.networkPlayer.actorNumber, " (",
                                   NameSanitizer::Sanitize(entry.networkPlayer.nickname),
                                   ") from the session: it did not speak the game's protocol within ",
                                   static_cast<int>(GreetingDeadline), " s of entering the room; ", greetedPlayers(),
                                   " players remain");
        const int index = entry.multiplayerPlayer->playerIndex;
        OnPlayerLeft(index);
        // Goes to the removed member too if it is still in the room, and a peer that sees its own
        // index here closes its session. Its later packets no longer match a roster entry and are
        // dropped.
        RaiseTo(MsgId::PlayerLeft, std::int32_t{index}, Engine::EventReceivers::Others());
    }
}

void EngineMultiplayerBackend::Send(std::uint32_t targetPlayersMask, std::span<const std::uint8_t> bytes,
                                    bool reliable) {
    if (targetPlayersMask == 0) return;
    std::vector<int> actors;
    // A bit without a matching entry is ignored, and so is the local player's own bit, so a sender
    // gets no copy of its packet through here.
    for (const auto& entry : _playerMetaData)
        if (targetPlayersMask & entry.multiplayerPlayer->mask()) actors.push_back(entry.networkPlayer.actorNumber);
    if (actors.empty()) return;
    _client->RaiseEvent(static_cast<std::uint8_t>(MsgId::DataPacket),
                        std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                        Engine::EventReceivers::Actors(std::move(actors)), reliable);
    // Counts the payload once, however many actors receive it.
    _bytesSent += static_cast<std::int32_t>(bytes.size());
}

void EngineMultiplayerBackend::OnEvent(std::uint8_t code, const Engine::EventContent& content, int senderActor) {
    const auto room = _client->currentRoom();
    // Stays false without a room or for a sender the room does not list, so such events cannot
    // pass as the host's.
    bool fromMaster = false;
    if (room)
        for (const auto& m : room->members)
            if (m.actorNumber == senderActor) fromMaster = m.isMasterClient;
    const std::string from = " from actor " + std::to_string(senderActor);
    // Reads the plain integer that admissions, departures and join requests carry. A wrong type or
    // an index out of range is logged and gives nullopt, on which the caller stops.
    auto single = [&](const char* what) -> std::optional<int> {
        const auto* value = std::get_if<std::int32_t>(&content);
        if (!value) {
            LogDropped(BadContent, std::string(what) + " without an integer" + from + " dropped");
            return std::nullopt;
        }
        if (!ValidIndex(*value)) {
            LogDropped(BadIndex, std::string(what) + " with index " + std::to_string(*value) + from + " dropped");
            return std::nullopt;
        }
        return *value;
    };
    auto onlyFromMaster = [&](const char* what) {
        if (!fromMaster) LogDropped(BadSender, std::string(what) + from + ", who is not the host, dropped");
        return fromMaster;
    };

    // A code without a case is ignored without a log line.
    switch (static_cast<MsgId>(code)) {
        case MsgId::PlayerAdded:
        case MsgId::BroadcastPlayerAdded: {
            if (!onlyFromMaster("Player record")) return;
            const auto* record = std::get_if<std::vector<std::string>>(&content);
            if (!record) {
                LogDropped(BadContent, "Player record that is not texts" + from + " dropped");
                return;
            }
            OnPlayerAdded(*record, code == static_cast<std::uint8_t>(MsgId::BroadcastPlayerAdded));
            return;
        }
        case MsgId::PlayerAllocated: {
            if (!onlyFromMaster("Index allocation")) return;
            const auto* values = std::get_if<std::vector<std::int32_t>>(&content);
            if (!values || values->size() != 1 || !ValidIndex(values->front())) {
                LogDropped(BadContent, "Malformed index allocation" + from + " dropped");
                return;
            }
            // An index is given once, while this peer connects.
            if (_connectionState != Multiplayer::ConnectionState::Connecting || _localIndexAllocated) {
                LogDropped(BadSender, "Index allocation outside connecting" + from + " dropped");
                return;
            }
            // Refuses an index that a record received earlier has already given to another member.
            if (GetPlayerMetaData(values->front())) {
                LogDropped(BadIndex, "Index allocation of a taken index" + from + " dropped");
                return;
            }
            OnPlayerAllocated(values->front());
            return;
        }
        case MsgId::DataPacket: {
            const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&content);
            if (!bytes) {
                LogDropped(BadContent, "Data packet that is not bytes" + from + " dropped");
                return;
            }
            PlayerMetaData* entry = GetPlayerMetaDataOfActor(senderActor);
            if (!entry) {
                LogDropped(UnknownMember, "Data packet" + from + ", who is not in the session, dropped");
                return;
            }
            // Any well-formed packet from a roster member counts as a greeting and lifts the
            // deadline for it.
            entry->greeted = true;
            _bytesReceived += static_cast<std::int32_t>(bytes->size());
            // Copied out first, because a packet handler may change the roster and leave entry
            // dangling.
            const PlayerPtr sender = entry->multiplayerPlayer;
            PacketReceivedEvent.Invoke(*bytes, sender);
            return;
        }
        case MsgId::PlayerJoined: {
            if (!onlyFromMaster("Admission")) return;
            if (const auto index = single("Admission")) OnPlayerJoined(*index);
            return;
        }
        case MsgId::RequestJoin: {
            if (!_client->IsMasterClient()) {
                LogDropped(BadSender, "Join request" + from + " to a peer that is not the host dropped");
                return;
            }
            const auto index = single("Join request");
            if (!index) return;
            PlayerMetaData* entry = GetPlayerMetaDataOfActor(senderActor);
            // A member can ask only for itself: if actor 7 holds index 2 and asks for 3, the
            // request is dropped and does not count as a greeting.
            if (!entry || entry->multiplayerPlayer->playerIndex != *index) {
                LogDropped(BadSender, "Join request for index " + std::to_string(*index) + from +
                                          ", who does not hold it, dropped");
                return;
            }
            entry->greeted = true;
            OnPlayerJoined(*index);
            return;
        }
        case MsgId::PlayerLeft: {
            if (!onlyFromMaster("Departure")) return;
            // May end the session when the index is the local one, so nothing that relies on the
            // roster should follow this call.
            if (const auto index = single("Departure")) OnPlayerLeft(*index);
            return;
        }
    }
}
