// EnemySpawner: a level object that, once a player comes into its view, creates a batch of enemies one at a time
// at a fixed interval, optionally behind a door, never while a monster or player stands at the spawn point.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "framework/GameTimer.h"

struct AINode;
class Actor;

namespace Engine {
class Animation;
class SceneObject;
class Transform;
class TypeInfo;
}  // namespace Engine

class EnemySpawner : public Engine::Behaviour {
public:
    static constexpr float BlockingRadius = 3;       // metres around the spawn position
    static constexpr float TargetCheckInterval = 0.1f;  // seconds of game time between activation checks
    static constexpr float EyeHeight = 1;             // metres above the activation point and the players

    std::int32_t _numToSpawn = 5;
    float _timeBetweenSpawns = 1;
    float _timeBetweenReactivate = 5;
    Engine::Ref<Engine::SceneObject> _enemyTemplate;
    Engine::Ref<Engine::Transform> _activationTransform;
    Engine::Ref<Engine::Transform> _spawnPosition;
    bool _isLocked = false;
    Engine::Ref<Engine::Animation> _doorAnimation;
    float _doorOpenDuration = 1;
    std::function<void(Engine::SceneObject*)> onEnemySpawned;

    int numToSpawn() const { return _numToSpawn; }
    void numToSpawn(int value) { _numToSpawn = value; }
    bool activated() const { return _activated; }
    Actor* activator() const;

    void Lock() { _isLocked = true; }
    void Unlock() { _isLocked = false; }
    void SetEnemyTemplate(Engine::SceneObject* enemyTemplate);
    // The batch: max(1, the scene's count times the difficulty's spawns per spawn point, halves to even).
    void ResetSpawnCounter();
    void OnSpawnedEnemyDeath();
    // Whether a standing player the activation point's node sees, with a clear ray, activated the spawner.
    bool CheckForActivators();
    void OnRestartLevel();

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnSceneLoaded(Engine::Scene scene) override;

private:
    Engine::Enumerator TargetCheck();
    void Spawn();

    Framework::GameTimer _spawnTimer{0};
    Framework::GameTimer _reactivateTimer{0};
    Framework::GameTimer _doorOpenTimer{0};
    Engine::Ref<Actor> _activator;
    bool _activated = false;
    std::shared_ptr<AINode> _sightCheck;
    bool _lockedAtStart = false;
    std::int32_t _numToSpawnAtStart = 0;
    bool _inBossLevel = false;
    std::int32_t _enemiesSpawned = 0;
};
