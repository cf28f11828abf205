// GameController: the match and level state machine on the level's persistent "LevelCommon" object, which carries
// a campaign from level to level.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "framework/FSM.h"
#include "framework/SingletonBehaviour.h"

class Actor;
class MultiplayerPlayer;
class MultiplayerView;
struct PlayerInfo;

namespace Engine {
class SceneObject;
class TypeInfo;
}

class GameController : public SingletonBehaviour<GameController> {
public:
    // The numbers travel between peers as integers: they are fixed.
    enum class State : std::int32_t {
        Initialising = 0,
        Starting = 1,
        Playing = 2,
        Finishing = 3,
        DisplayScores = 4,
        LoadingNextLevel = 5,
        WaitingForPlayers = 6,
        WaitingForSync = 7,
    };

    using SpawnCallback = std::function<void(const Engine::Vector3& position, const Engine::Quaternion& rotation)>;

    // A client's spawn-point request waiting for the host's answer.
    struct SpawnRequest {
        std::shared_ptr<PlayerInfo> playerInfo;
        SpawnCallback onRequestFulfilled;
        float sentAt = 0;  // real time of the latest send
    };

    // A request the host leaves unanswered this long (real time) is dropped and asked again.
    static constexpr float SpawnRequestTimeout = 3;

    static constexpr float FreeForAllMessageSeconds = 3;
    static constexpr float DisplayScoresWaitSeconds = 5;  // scaled game time before a match's advert and vote
    static constexpr float WaitingRepeatSeconds = 0.5f;   // real time between ready messages and state requests

    // Made when the registered controller wakes; null on a duplicate.
    std::unique_ptr<FSM<State>> stateMachine;
    std::shared_ptr<PlayerInfo> currentMutantInfo;

    bool isRestartingLevel() const { return _isRestartingLevel; }
    void isRestartingLevel(bool value) { _isRestartingLevel = value; }
    // The current state; Initialising before the machine exists.
    State state() const { return stateMachine ? stateMachine->state() : State::Initialising; }
    // The state's name, as the log writes it.
    static std::string_view StateName(State state);

    void EndLevel();
    void RestartLevel();
    void GameOver();
    void ContinueNextLevel();
    void CreateSaveGame();
    // Reports a level's or match's start to the publisher's service kit: "Level Started" with the number of an
    // "E" level, nothing for an "E" name without one, "Multiplayer Started" with the room kind for any other name.
    static void ReportLevelStart(std::string_view levelName);
    // How the kit's match event names this peer's network room: "Bot" outside a room, "Automatch" in a room open
    // to matchmaking, "Invite" in a hidden one.
    static std::string RoomKind(bool inRoom, bool roomIsListed);
    // The level number of a campaign scene name ("E" then a number from its fourth character on, as "E1M2" gives
    // 2); false for a name too short or without a number there.
    static bool ParseLevelNumber(std::string_view levelName, int& number);
    void OnMapVotingResults(int result);

    // Offline and on the host the callback runs before this returns; a networked client's request goes to the
    // host, which the match networking answers.
    void RequestSpawnPoint(std::shared_ptr<PlayerInfo> playerInfo, SpawnCallback onRequestFulfilled);
    void GetSpawnPosition(const std::shared_ptr<PlayerInfo>& playerInfo, Engine::Vector3& position,
                          Engine::Quaternion& rotation) const;

    const std::vector<SpawnRequest>& pendingSpawnRequests() const { return _spawnPositionRequests; }

    // Host: the spawn point of the participant who asks, for that participant only.
    void OnClientRequestSpawnPosition(std::shared_ptr<MultiplayerPlayer> player);
    // From the host only: completes the oldest pending request.
    void OnServerIssueSpawnPosition(Engine::Vector3 spawnPosition, Engine::Quaternion spawnRotation);

    // The mutant role between peers: a client asks the host who holds it.
    void RequestMutantState();
    // Host: tells the participant who asks, and only that one, who holds the role.
    void OnMutantRequestRecieved(std::shared_ptr<MultiplayerPlayer> player);
    // From the host only.
    void OnRemoteSetMutant(std::shared_ptr<MultiplayerPlayer> newMutant);
    // From the host, or from any peer once the mutant has left the session.
    void OnRemoteSetMutantNobody();

    // A joining client asks the host for its state (and waits in WaitingForSync).
    void RequestGameControllerState();
    // Host: answers the participant who asks with the current state.
    void OnGameControllerStateRequested(std::shared_ptr<MultiplayerPlayer> fromPlayer);
    // From the host only, and only while WaitingForSync.
    void OnGameControllerStateReceived(int stateInt);
    // The state a joining client adopts for the host's; false when the client must leave instead.
    static bool JoinerStateFor(int hostState, bool votedMapIsLoaded, State& result);
    // From the host only, and only while Starting or Playing.
    void OnRemoteGameOver();

    // Tells the other peers to make the explosion for the owner; nothing is made here.
    void CreateNetworkedExplosion(const Engine::SceneObject* explosionTemplate, Actor* owner,
                                  const Engine::Vector3& position, float damage, int weaponIndex);
    // Only an explosion, for a view the sender owns, with a damage of at least 0.
    void OnNetworkedExplosionCreated(int templateIndex, int viewID, Engine::Vector3 position, float damage,
                                     int weaponIndex);

    void OnMultiplayerHostMigrated(std::shared_ptr<MultiplayerPlayer> newHost);

    // The platform sends the game to the background or back.
    void OnApplicationPause(bool paused);

    // ---- The mutant role (game/GameControllerMutant.cpp) ----
    bool nobodyIsMutant() const { return currentMutantInfo == nullptr; }
    // Ends the current mutant's role and gives it to `newMutant` (none: nobody), then tells every player.
    void SetMutant(std::shared_ptr<PlayerInfo> newMutant);
    // Where deaths are scored: the first kill makes the killer the mutant, killing the mutant passes the role on,
    // and a mutant who kills himself or whose killer is dead leaves nobody the mutant. Offline or on
    // the host; a change is told to the other peers.
    void TrySetMutant(const std::shared_ptr<PlayerInfo>& killerInfo, const std::shared_ptr<PlayerInfo>& victimInfo);
    // A leaving participant that holds the role leaves nobody the mutant; the other peers are told.
    void ClearIfMutant(const std::shared_ptr<PlayerInfo>& playerInfo);

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Tells the camera controller's transition view where the level's spawn points are and whether play runs.
    static void AttachLevelToCameras();
    void OnStateEnter(State oldState, State newState);
    void SetState(State value);

    Engine::Enumerator InitialisingRoutine();
    Engine::Enumerator StartingRoutine();
    Engine::Enumerator PlayingRoutine();
    Engine::Enumerator FinishingRoutine();
    Engine::Enumerator DisplayScoresRoutine();
    Engine::Enumerator LoadingNextLevelRoutine();
    Engine::Enumerator WaitingForPlayersRoutine();
    Engine::Enumerator WaitingForSyncRoutine();

    // A finished campaign level with no entry after it: one loading screen, then the title.
    void ReturnToTitleForMissingNextLevel();

    // Makes the role change here and, in a networked session, tells the other peers.
    void ChangeMutant(const std::shared_ptr<PlayerInfo>& newMutant);
    // Whether the running remote call's sender is the participant it names, logged when not.
    static bool SentByNamed(const std::shared_ptr<MultiplayerPlayer>& named, const char* call);
    void SendSpawnRequest(SpawnRequest& request);

    bool _isRestartingLevel = false;
    State _previousState = State::Initialising;
    Engine::Ref<MultiplayerView> _multiplayerView;
    std::vector<SpawnRequest> _spawnPositionRequests;
    // Participant indices whose call to make a listed object that is no explosion was refused and logged.
    std::set<int> _nonExplosionSenders;
};
