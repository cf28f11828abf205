// LevelManager: what the game needs to know of the level being played (spawn points, the alarm, its totals, its
// play clock) and the elevator rides in and out that carry the players from level to level.
#pragma once

#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "framework/SingletonBehaviour.h"

class AINodePath;
class Door;
struct PlayerInfo;

namespace Engine {
class TypeInfo;
}

class LevelManager : public SingletonBehaviour<LevelManager> {
public:
    static constexpr const char* SpawnPointTag = "SpawnPoint";
    static constexpr const char* EntranceTag = "Entrance";
    static constexpr const char* ExitTag = "Exit";
    static constexpr const char* TemporaryExitName = "Temporary exit transform";
    static constexpr float NearPlayerDistance = 5;  // metres
    static constexpr float RepositionHeight = 0.01f;

    bool isAlarmTriggered = false;
    int enemiesInLevel = 0;
    int itemsInLevel = 0;
    int secretsInLevel = 0;

    const std::vector<Engine::Ref<Engine::SceneObject>>& spawnPoints() const { return _spawnPoints; }
    float GameTimeSinceLevelStart() const { return _gameTimeSinceLevelStart; }
    // The cost-to-goal paths toward the first spawn point (crossing closed nodes), the end switch and the level
    // exit (both avoiding them); null when the goal, the grid or a node near the goal is missing.
    const AINodePath* pathToLevelEntrance() const { return _pathToLevelEntrance.get(); }
    const AINodePath* pathToEndSwitch() const { return _pathToEndSwitch.get(); }
    const AINodePath* pathToLevelExit() const { return _pathToLevelExit.get(); }

    void Reset();
    void FindSpawnPoints();
    // Builds the three paths on the level's navigation grid as it stands now.
    void FindPaths();
    // The path bots and the navigation arrow follow: none unless the match controller is in Playing; the exit
    // path once the alarm has gone off, else the end switch path.
    const AINodePath* GetCurrentPath() const;
    Engine::Transform* GetSpawnPosition(const std::shared_ptr<PlayerInfo>& playerInfo);
    static Door* GetDoorWithTag(std::string_view tag);
    static Engine::Quaternion GetRightAngleRotation(const Engine::Vector3& lookDirection);
    void TriggerAlarm();

    void StartEntranceSequence(bool isRestartingLevel);
    Engine::Coroutine StartExitSequence();
    Engine::Enumerator EnterLevelRoutine(bool isRestartingLevel);
    Engine::Enumerator ExitLevelRoutine();
    Engine::Enumerator RepositionPlayersRoutine();
    // Scrolls the elevator shaft's walls at the speed (0 stops them).
    void SetElevatorMovement(float speed);
    void ShakeAllPlayers(float intensity, float duration);

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    int ParticipantKey(const PlayerInfo& playerInfo) const;

    std::vector<Engine::Ref<Engine::SceneObject>> _spawnPoints;
    Engine::Ref<Engine::Object> _elevatorShaftMaterial;
    float _gameTimeSinceLevelStart = 0;  // seconds of game time
    std::map<int, Engine::Ref<Engine::Transform>> _lastPlayerSpawnPoints;
    std::shared_ptr<AINodePath> _pathToLevelEntrance;
    std::shared_ptr<AINodePath> _pathToLevelExit;
    std::shared_ptr<AINodePath> _pathToEndSwitch;
};
