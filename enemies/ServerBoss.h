// ServerBoss: the final boss, a spinning server with a forcefield, a face, lights and a hit box; a damage receiver
// whose health comes in stages, each with its waves of enemies sent through the level's turrets and spawners.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "framework/FSM.h"
#include "framework/GameTimer.h"
#include "framework/RoutineRunner.h"
#include "player/DamageReceiver.h"

class EnemySpawner;
class MultiAudioSource;
class MultiSoundBank;
class Player;
class Turret;

namespace Engine {
class Animation;
class AudioClip;
class Collider;
class Renderer;
class SceneObject;
class Transform;
class TypeInfo;
}  // namespace Engine

class ServerBoss : public DamageReceiver {
public:
    enum class State : std::int32_t { Inactive = 0, WakingUp = 1, Active = 2, Spawning = 3, Dying = 4, Dead = 5 };
    enum class EnemyType : std::int32_t { Crawler = 0, Flyer = 1, Turret = 2, Tank = 3, Walker = 4 };

    struct StageDetails {
        struct EnemySpawn {
            EnemyType type = EnemyType::Crawler;
            std::int32_t spawnerIndex = 0;
            std::int32_t numToSpawn = 1;

            static const Engine::TypeInfo& Type();
        };

        float health = 10;
        float idleRotationSpeed = 50;  // degrees per second while Active
        float idleRotationTime = 5;    // seconds of each Active phase
        std::vector<EnemySpawn> initialWave;
        std::vector<EnemySpawn> followUpWave;

        // Health left as a share of the stage's; 0 for a stage of no health.
        float GetCurrentHealthPercentage(float currentHealth) const;
        int GetNumEnemiesToSpawnInitialWave() const;
        int GetNumEnemiesToSpawnFollowUpWave() const;

        static const Engine::TypeInfo& Type();
    };

    static constexpr float SpawnSpinTolerance = 10;   // degrees per second: close enough to the spawning spin
    static constexpr float DyingSpinTolerance = 100;  // degrees per second: close enough to the dying spin
    static constexpr float FaceOpenDelay = 2;         // seconds into Active
    static constexpr float SpawnSettleTime = 2;       // seconds after the spin-up before the wave
    static constexpr float EnemyCountPollTime = 1;    // seconds between counts while too many enemies are left
    static constexpr float ExplosionSoundRange = 30;  // metres
    static constexpr float DeathKillInterval = 0.2f;  // seconds between the enemies killed at the boss's death
    static constexpr float BarEaseRate = 2;           // per second
    static constexpr float ForcefieldFadeRate = 2;    // per second
    static constexpr float ForcefieldSnap = 0.01f;
    static constexpr const char* RoutineHolderName = "Routine Holder";
    static constexpr const char* IlluminationProperty = "_Illum";
    static constexpr const char* FaceExpandClip = "Server face expand";
    static constexpr const char* FaceCollapseClip = "Server face collapse";

    Engine::Ref<Engine::Transform> _shellPiece;
    Engine::Ref<Engine::Collider> _hitBox;
    float _rotationSpeed = 0;
    float _targetRotationSpeed = 0;
    std::vector<StageDetails> _stageDetails{StageDetails{}};
    float _spawningRotationSpeed = 750;
    float _dyingRotationSpeed = 1000;
    float _spinUpSpeed = 1;
    float _spinDownSpeed = 0.5f;
    Engine::Ref<Engine::SceneObject> _sucessfulHitElectricityTemplate;
    std::vector<Engine::Ref<Engine::Transform>> _turretLocators, _wallSpawnerLocators, _flyerSpawnerLocators,
        _teleporterLocators;
    Engine::Ref<Engine::SceneObject> _tankTemplate, _walkerTemplate;
    std::int32_t _startDamageStage = 0;
    float _serverHeight = 6;
    Engine::Ref<Engine::SceneObject> _smallExplosionTemplate, _smallGibTemplate, _bigExplosionTemplate,
        _bigGibTemplate, _robotBloodTemplate, _explosionDistortionTemplate;
    Engine::Ref<Engine::Transform> _faceRoot;
    Engine::Ref<Engine::Animation> _faceAnimation;
    std::vector<Engine::Ref<Engine::Renderer>> _illuminatedRenderers;
    Engine::Ref<Engine::SceneObject> _forceField;
    Engine::Ref<Engine::SceneObject> _damagedStateMesh;
    Engine::Ref<Engine::SceneObject> _walkerTeleportParticles, _tankTeleportParticles;
    std::int32_t _maxNumberOfEnemiesAllowedForSpawn = 2;
    Engine::Ref<MultiAudioSource> _electricalSound, _forcefieldSound, _rotateSound;
    Engine::Ref<MultiSoundBank> _faceSound;
    Engine::Ref<Engine::AudioClip> _teleportSound;
    Engine::Ref<MultiSoundBank> _explosionSound;

    FSM<State> stateMachine{State::Inactive};

    State state() const { return stateMachine.state(); }
    bool vulnerable() const { return _vulnerable; }
    bool isFaceShowing() const { return _isFaceShowing; }
    bool doneInitialWave() const { return _doneInitialWave; }
    int currentDamageState() const { return _currentDamageState; }
    float currentHealth() const { return _currentHealth; }
    float healthBarPercentage() const { return _healthBarPercentage; }
    float tempHealthBarPercentage() const { return _tempHealthBarPercentage; }
    Engine::SceneObject* activatingPlayer() const { return _activatingPlayer.get(); }
    const std::vector<Engine::Ref<Turret>>& turrets() const { return _turrets; }
    const std::vector<Engine::Ref<EnemySpawner>>& wallSpawners() const { return _wallSpawners; }
    const std::vector<Engine::Ref<EnemySpawner>>& flyerSpawners() const { return _flyerSpawners; }
    const std::vector<Engine::Ref<EnemySpawner>>& teleporters() const { return _teleporters; }
    RoutineRunner* routineHolder() const { return _routineHolder.get(); }

    void StartServerUp(Engine::SceneObject* activatingPlayer);
    void InflictDamage(const std::shared_ptr<DamageInfo>& damageInfo) override;
    void KillServer();
    bool CanBeSeen();
    void Init();
    void OnRestartLevel() { Init(); }

    void FindTargetObjects();
    void SpawnEnemies(const std::vector<StageDetails::EnemySpawn>& wave);
    void EnemySpawned(Engine::SceneObject* objectRoot);
    // The active enemies the wave cap counts: a switched-off or dead turret does not count.
    int CountEnemies() const;

    // The transform of the list nearest the point, the earlier of equally near ones; null for an empty list.
    template <class T>
    static T* FindClosest(const Engine::Vector3& target, const std::vector<T*>& source);

    // What the boss shows on a player's HUD: the boss bar's show, value and hide. The HUD installs it; until then
    // the bar lives only in the boss's own values.
    struct HudLink {
        std::function<void(Player&)> showBar;
        std::function<void(Player&, float)> setHealth;
        std::function<void(Player&)> hideBar;
    };
    static void SetHudLink(HudLink link);

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void TurnOnIllumination(bool turnOn);
    void EnableForcefield(bool enable);
    Engine::Enumerator ForcefieldSoundRoutine(bool enable);
    void ShowFace(bool show);
    void TurnOnFace() { ShowFace(true); }
    void CreateSmallExplosion(const Engine::Vector3& position);
    void ProcessDamage(const Engine::Vector3& position, float damage);
    void StartNextStage();
    // Plays the collapse clip to its end, so the face stands in the shell; while the face has not woken (the boss's
    // own creation) only when its clips are there already.
    void StandFaceCollapsed(bool faceAwake);
    void OnStateEnter(State oldState, State newState);
    void DestroyRoutineHolder();
    void SayToPlayers(const char* key, bool useStatic);
    static void Spawn(const Engine::SceneObject* templateObject, const Engine::Vector3& position);

    Engine::Enumerator InactiveUpdate();
    Engine::Enumerator WakingUpUpdate();
    Engine::Enumerator ActiveUpdate();
    Engine::Enumerator SpawningUpdate();
    Engine::Enumerator DyingUpdate();
    Engine::Enumerator InitialSpawning();
    Engine::Enumerator FollowUpSpawning();

    bool _isFaceShowing = false;
    std::int32_t _currentDamageState = 0;
    float _currentHealth = 0;
    bool _vulnerable = true;
    bool _doneInitialWave = false;
    std::vector<Engine::Ref<Turret>> _turrets;
    std::vector<Engine::Ref<EnemySpawner>> _wallSpawners, _flyerSpawners, _teleporters;
    StageDetails _currentStageDetails;
    Framework::GameTimer _idleTimer{5};
    Engine::Ref<Engine::SceneObject> _activatingPlayer;
    Engine::Ref<RoutineRunner> _routineHolder;
    std::vector<Engine::Ref<Player>> _players;
    float _healthBarPercentage = 1;
    float _tempHealthBarPercentage = 1;
    Engine::Ref<Engine::SceneObject> _forcefieldSoundRoutine;
    bool _doneIntroDialog = false;
    bool _hasIllumination = false;
    // Without stages the boss cannot be fought: it stays asleep and takes no hits.
    bool _disabled = false;
};

template <class T>
T* ServerBoss::FindClosest(const Engine::Vector3& target, const std::vector<T*>& source) {
    T* best = nullptr;
    float bestDistance = 0;
    for (T* candidate : source) {
        if (!candidate) continue;
        const float d = Engine::SqrMagnitude(candidate->transform()->position() - target);
        if (!best || d < bestDistance) {
            best = candidate;
            bestDistance = d;
        }
    }
    return best;
}
