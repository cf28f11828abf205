// The enemy spawner: activation by sight, the batch count, the spawn rhythm with its door and blocking test, and
// the Nightmare refill.
#include "enemies/EnemySpawner.h"

#include <cmath>

#include "enemies/AINodeMap.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyAI.h"
#include "enemies/EnemyWorld.h"
#include "engine/animation/Animation.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Physics.h"
#include "framework/GameTime.h"
#include "framework/LayerPresets.h"
#include "framework/ObjectTracker.h"
#include "framework/RoutineUtils.h"
#include "game/GameSession.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"

using Engine::Vector3;

// Releases enemies in timed batches once a player comes into view. Start launches TargetCheck,
// which polls until the spawner is unlocked and CheckForActivators finds a player; that sets
// _activated, and Update then runs the timers, works the door and calls Spawn. _numToSpawn counts
// down what is left of the batch, while _enemiesSpawned counts up. On Nightmare, deaths lower that
// second count and start a new batch when it runs out. A level restart returns an activated
// spawner to waiting.
Actor* EnemySpawner::activator() const { return _activator.get(); }

void EnemySpawner::Awake() {
    _spawnTimer = Framework::GameTimer(_timeBetweenSpawns);
    _reactivateTimer = Framework::GameTimer(_timeBetweenReactivate);
    _doorOpenTimer = Framework::GameTimer(_doorOpenDuration);
    // Keeps the configured size, since _numToSpawn is used up by spawning and every reset scales
    // from this value.
    _numToSpawnAtStart = _numToSpawn;
}

void EnemySpawner::Start() {
    _activated = false;
    StartCoroutine(TargetCheck());
    _lockedAtStart = _isLocked;
    _inBossLevel = EnemyWorld::isBossLevel();
    // Finished from the start, so the first batch is not held back by the refill pause.
    _reactivateTimer.Reset();
    // Steps slightly past the full duration so that the timer counts as finished.
    _reactivateTimer.Update(_timeBetweenReactivate + 0.1f);
    ResetSpawnCounter();
}

void EnemySpawner::OnSceneLoaded(Engine::Scene) { ResetSpawnCounter(); }

void EnemySpawner::SetEnemyTemplate(Engine::SceneObject* enemyTemplate) { _enemyTemplate = enemyTemplate; }

void EnemySpawner::ResetSpawnCounter() {
    const float share = GameSession::CurrentDifficultyMultipliers().spawnsPerSpawnPoint;
    // A size of 5 at a share of 0.5 gives 2.5 and so 2, while 3 gives 1.5 and also 2.
    const float wanted = std::nearbyint(static_cast<float>(_numToSpawnAtStart) * share);  // halves to even
    // Every batch holds at least one enemy, even when the product rounds to zero or is NaN. The
    // cap keeps the cast within the integer's range.
    _numToSpawn = wanted >= 1 ? static_cast<std::int32_t>(std::fmin(wanted, 1e9f)) : 1;
    _enemiesSpawned = 0;
}

void EnemySpawner::OnSpawnedEnemyDeath() {
    const GameSession* session = GameSession::instance();
    if (!session || session->difficulty != GameSession::Difficulty::Nightmare || _inBossLevel) return;
    // Must be read before the decrement. After three spawns the deaths see 3, 2 and 1, and the
    // third restarts the pause and refills the batch.
    const bool lastOne = _enemiesSpawned == 1;
    --_enemiesSpawned;
    if (lastOne) {
        _reactivateTimer.Reset();
        ResetSpawnCounter();
    }
}

// The lock is tested first, so a locked spawner does no sight check. The routine ends once a
// player is found, and from then on Update takes over.
Engine::Enumerator EnemySpawner::TargetCheck() {
    while (!EnemyWorld::isPlaying()) co_yield nullptr;
    while (_isLocked || !CheckForActivators()) co_yield RoutineUtils::WaitForGameSecondsRoutine(TargetCheckInterval);
}

bool EnemySpawner::CheckForActivators() {
    const Engine::Transform* activation = _activationTransform.get();
    const Vector3 point = activation ? activation->position() : transform()->position();
    const AINodeMap* map = AINodeMap::instance();
    // Kept beyond this check because Spawn passes the node to each new enemy's brain along with
    // the activator.
    _sightCheck = map ? map->GetClosestNode(point) : nullptr;
    const Vector3 eye = point + Vector3(0, EyeHeight, 0);
    Actor* best = EnemyWorld::NearestStandingPlayer(_sightCheck.get(), eye, EyeHeight, true);
    if (!best) return false;
    _activator = best;
    _activated = true;
    // The first enemy waits a full spawn interval after the sighting.
    _spawnTimer.Reset();
    return true;
}

void EnemySpawner::Update() {
    if (!_activated) return;
    if (!_activator) {
        _activated = false;
        return;
    }
    const float dt = GameTime::deltaTime();
    _spawnTimer.Update(dt);
    _reactivateTimer.Update(dt);
    Engine::Animation* door = _doorAnimation.get();
    if (door && _doorOpenTimer.running()) {
        _doorOpenTimer.Update(dt);
        if (_doorOpenTimer.hasFinished()) {
            door->Play("Door close");
            _doorOpenTimer.StopTimer();
        } else {
            // Held at zero while the door is open, so the interval starts only when it closes.
            // With a 3 s door and a 2 s interval, spawns come about 5 s apart.
            _spawnTimer.Reset();
        }
    }
    if (!_spawnTimer.hasFinished() || !_reactivateTimer.hasFinished() || _numToSpawn <= 0) return;
    if (door) {
        door->Play("Door open");
        _doorOpenTimer.Reset();
    }
    const Engine::Transform* spawnPoint = _spawnPosition.get();
    const Vector3 position = spawnPoint ? spawnPoint->position() : transform()->position();
    // A blocked spawn uses up nothing from the batch. Without a door the test repeats next frame;
    // with one, the door has already been told to open, so the next try waits for it to close and
    // for another interval.
    if (Engine::Physics::CheckSphere(position, BlockingRadius,
                                     LayerPresets::MonsterMask() | LayerPresets::PlayerMask()))
        return;
    Spawn();
}

void EnemySpawner::Spawn() {
    const Engine::Transform* spawnPoint = _spawnPosition.get();
    const Engine::Transform* at = spawnPoint ? spawnPoint : transform();
    ++_enemiesSpawned;
    Engine::SceneObject* spawned =
        ObjectTracker::TrackedInstantiate(_enemyTemplate.get(), at->position(), at->rotation());
    if (spawned) {
        if (Enemy* enemy = spawned->GetComponent<Enemy>()) enemy->spawnedFrom = this;
        if (EnemyAI* brain = spawned->GetComponent<EnemyAI>()) brain->Activate(_activator.get(), _sightCheck);
        // Called after the back reference and the brain are set, so a listener receives an enemy
        // that is already activated.
        if (onEnemySpawned) onEnemySpawned(spawned);
    }
    --_numToSpawn;
    _spawnTimer.Reset();
}

void EnemySpawner::OnRestartLevel() {
    _isLocked = _lockedAtStart;
    // TargetCheck ended when it activated the spawner, so a new one is needed here. Without this
    // condition, a restart during the wait would leave two routines polling.
    if (_activated) {
        _activated = false;
        _activator = nullptr;
        ResetSpawnCounter();
        StartCoroutine(TargetCheck());
    }
    _spawnTimer.Reset();
}

const Engine::TypeInfo& EnemySpawner::Type() {
    using S = EnemySpawner;
    // Built once, on the first call. Running state such as _activated and the timers is not
    // listed.
    static const auto info = Engine::TypeInfo::Define<S, Engine::Behaviour>("EnemySpawner")
                                 .Field("_numToSpawn", &S::_numToSpawn)
                                 .Field("_timeBetweenSpawns", &S::_timeBetweenSpawns)
                                 .Field("_timeBetweenReactivate", &S::_timeBetweenReactivate)
                                 .Field("_enemyTemplate", &S::_enemyTemplate)
                                 .Field("_activationTransform", &S::_activationTransform)
                                 .Field("_spawnPosition", &S::_spawnPosition)
                                 .Field("_isLocked", &S::_isLocked)
                                 .Field("_doorAnimation", &S::_doorAnimation)
                                 .Field("_doorOpenDuration", &S::_doorOpenDuration)
                                 .Message("OnRestartLevel", &S::OnRestartLevel);
    return info;
}
