// EngineMultiplayerBackend: the backend that plays sessions in rooms of the networking service: room handling,
// the roster protocol and the routing of data packets.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Coroutine.h"
#include "engine/network/RoomClient.h"
#include "multiplayer/IMultiplayerBackend.h"

class EngineMatchmaker;

// A room holds at most four players; the service's master client is the host. The host gives every newcomer a player
// index (the lowest free of 0 to 31), tells it of everyone already there, tells everyone of it, admits it into the
// running match and announces departures. Every custom event is checked before it counts: roster events come only
// from the master client (an index allocation only while this peer connects), a join request only to the host and
// only for the sender's own index, data packets only from members in the roster; indices, states and records are
// range- and type-checked, and a failed check drops the event with a rate-limited log line.
class EngineMultiplayerBackend : public Engine::Behaviour, public IMultiplayerBackend, private Engine::RoomCallbacks {
public:
    struct PlayerMetaData {
        Engine::RoomMember networkPlayer;
        std::shared_ptr<MultiplayerPlayer> multiplayerPlayer;
        // On the host: when the member entered the room (real time), and whether it has spoken the game's protocol
        // since (a data packet or a join request).
        float enteredAt = 0;
        bool greeted = false;
    };
    // A room member that has not spoken the game's protocol this long (real seconds) after entering is removed from
    // the session by the host: a connection that joined the room and keeps silent holds no player's place. An
    // honest peer sends its colours within a few frames of its index.
    static constexpr float GreetingDeadline = 10;

    // The byte codes of the backend's custom events; 3 is unused.
    enum class MsgId : std::uint8_t {
        PlayerAdded = 1,            // text[4] record, host to the newcomer
        PlayerAllocated = 2,        // int[1] index, host to the newcomer
        BroadcastPlayerAdded = 4,   // text[4] record, host to each other participant
        DataPacket = 5,             // byte[] session packet, to the members of a player mask
        PlayerJoined = 6,           // int index, host to all others
        RequestJoin = 7,            // int own index, to the master client
        PlayerLeft = 8,             // int index, host to all others
    };

    static constexpr float ConnectTimeout = 15;        // seconds of real time a client waits for its index
    static constexpr float KeepAliveInBackground = 60;  // seconds

    int playerLimit = 4;

    // The transport seam.
    void RequestJoin() override;
    void CreateNamedRoom(const std::string& name) override;
    void JoinNamedRoom(const std::string& name) override;
    void Reconnect() override;
    void Send(std::uint32_t targetPlayersMask, std::span<const std::uint8_t> bytes, bool reliable) override;
    void Disconnect() override;
    Multiplayer::ConnectionState connectionState() const override { return _connectionState; }
    bool isHost() const override;
    std::shared_ptr<MultiplayerPlayer> hostPlayer() const override { return FindHostPlayer(); }
    std::shared_ptr<MultiplayerPlayer> GetPlayerByIndex(int index) const override;
    std::vector<std::shared_ptr<MultiplayerPlayer>> IteratePlayers() const override;
    void OnMapStart() override {}

    // The menus' room operations.
    void StartServer();
    void FindMatch();
    void CancelFindMatch();
    void Connect(const std::string& roomName);
    void CancelReconnect();
    const std::vector<Engine::RoomInfo>& GetRoomList() const { return _rooms; }

    // Used by the matchmaker.
    void ConnectToMaster();
    void JoinRandomRoom();
    bool IsInRoom() const;
    bool connectedToMaster() const { return _connectedToMaster; }

    const std::vector<PlayerMetaData>& roster() const { return _playerMetaData; }
    // The session's players that have spoken the game's protocol: this peer, the host's entries that greeted, and
    // every entry the host announced.
    int greetedPlayers() const;
    const std::string& currentRoomName() const { return _currentRoomName; }
    bool reconnecting() const { return _reconnecting; }

    // The debug overlay's lines, as it would draw them this pass; empty when it is not shown (a release build
    // outside the publisher kit's cheat mode, or no session). Samples the traffic counters once a second of real
    // time.
    std::vector<std::string> DebugOverlayLines();

    static constexpr float OverlayWidth = 200;  // pixels, at the right edge of the screen
    static constexpr float OverlayHeight = 1000;

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // The overlay's pass of the immediate-mode GUI: one label a line, top right.
    void OnGUI();
    void ReportRoomEvent(bool created) const;
    // Room handling.
    void CreateRoom(const std::string& name, bool automatch);
    void JoinRoom(const std::string& name);
    void DisconnectionCleanup(Multiplayer::Error error);
    void OnApplicationPause(bool paused);

    // The roster.
    std::shared_ptr<MultiplayerPlayer> LocalPlayer() const;
    std::shared_ptr<MultiplayerPlayer> FindHostPlayer() const;
    std::shared_ptr<MultiplayerPlayer> GetMultiplayerPlayer(int actorNumber) const;
    PlayerMetaData* GetPlayerMetaData(int index);
    PlayerMetaData* GetPlayerMetaDataOfActor(int actorNumber);
    void SortPlayers();
    std::vector<std::string> RecordOf(int actorNumber, const MultiplayerPlayer& player) const;
    void BroadcastAddPlayer(PlayerMetaData& entry);
    void OnPlayerAdded(const std::vector<std::string>& record, bool broadcast);
    void OnPlayerAllocated(int index);
    void OnPlayerJoined(int index);
    void OnPlayerLeft(int index);
    Engine::Enumerator ConnectionRoutine();
    // Drops hosts' and members' entries the room no longer holds.
    void ReconcileRoster();
    // On the host: removes members that did not greet within the deadline, saying who.
    void RemoveSilentMembers();
    void RaiseTo(MsgId code, const Engine::EventContent& content, const Engine::EventReceivers& receivers);
    // One line per kind of drop per second of real time, so a hostile stream cannot flood the log.
    void LogDropped(int kind, const std::string& text);

    // The service's callbacks.
    void OnConnectedToMaster() override;
    void OnDisconnected(int cause) override;
    void OnCreatedRoom() override;
    void OnCreateRoomFailed(std::int16_t code, const std::string& message) override;
    void OnJoinedRoom() override;
    void OnJoinRoomFailed(std::int16_t code, const std::string& message) override;
    void OnJoinRandomFailed(std::int16_t code, const std::string& message) override;
    void OnPlayerEnteredRoom(const Engine::RoomMember& member) override;
    void OnPlayerLeftRoom(const Engine::RoomMember& member) override;
    void OnMasterClientSwitched(const Engine::RoomMember& newMaster) override;
    void OnEvent(std::uint8_t code, const Engine::EventContent& content, int senderActor) override;
    void OnErrorInfo(const std::string& text) override;
    void OnRoomListUpdate(const std::vector<Engine::RoomInfo>& rooms) override;
    void OnInvitation(const std::string& invitationId) override;
    void OnInvitationFrom(const std::string& invitationId, const std::string& inviter) override;

    Engine::RoomClient* _client = nullptr;
    EngineMatchmaker* _matchmaker = nullptr;
    Multiplayer::ConnectionState _connectionState = Multiplayer::ConnectionState::Disconnected;
    std::string _currentRoomName;
    bool _reconnecting = false;
    bool _creatingAutoplayRoom = false;
    bool _connectedToMaster = false;
    bool _localIndexAllocated = false;
    std::optional<std::string> _createRoomOnConnectToMaster;
    std::optional<std::string> _joinRoomOnConnectToMaster;
    float _initialConnectionAttemptTime = 0;  // seconds of real time
    std::shared_ptr<MultiplayerPlayer> _prevHost;
    std::vector<PlayerMetaData> _playerMetaData;
    std::vector<Engine::RoomInfo> _rooms;

    std::int32_t _bytesSent = 0;
    std::int32_t _bytesReceived = 0;
    std::int32_t _shownBytesSent = 0;
    std::int32_t _shownBytesReceived = 0;
    float _lastSampleTime = 0;
    std::vector<float> _lastDropLog;  // per kind: real time of the last line
};
