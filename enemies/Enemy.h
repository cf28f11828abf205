// Enemy: the actor of an enemy: it arms its weapon and scales its rate of fire by the difficulty, and on death it
// explodes, leaves the level, scores for the player who killed it, tells its spawner, and on Nightmare comes back
// where it started.
#pragma once

#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "player/Actor.h"

class EnemySpawner;
class Weapon;
struct DeathInfo;

namespace Engine {
class SceneObject;
class TypeInfo;
}  // namespace Engine

class Enemy : public Actor {
public:
    static constexpr float ExplosionHeight = 1;  // metres above the enemy, without an explosion point

    Engine::Ref<Weapon> weapon;  // set in the template; may be absent
    std::vector<Engine::Ref<Engine::SceneObject>> _explosionTemplates;
    Engine::Ref<Engine::Transform> _explosionEffectTransform;
    bool _destroyObjectOnDeath = true;
    float nightmareRespawnTime = 20;  // seconds of game time
    bool usePathToFacePlayer = true;
    Engine::Ref<EnemySpawner> spawnedFrom;  // set by the spawner that made this enemy

    // Enables or disables the body animations, the mover and the actor's sounds; wakes the rigid body or puts it
    // to sleep.
    void SetComponentsEnabled(bool enabled);
    template <class T>
    void SetComponentEnabled(bool enabled);
    // The weapon's rate of fire from the one it had at start, times the difficulty's; repeated calls do not compound.
    void ResetDifficultyVariables();
    void CreateExplosions();
    // Two frames after the enemy first runs, turns a placed enemy toward the farthest node it sees on the level's
    // path to its entrance, snapped to the world x or z axis: toward where the players come from.
    Engine::Enumerator FindSuitableRotation();
    // The rotation looking along the horizontal direction's larger axis (z on a tie); identity for no direction.
    static Engine::Quaternion AxisRotationToward(Engine::Vector3 direction);
    // Fades the root's renderers in through the level metadata's dissolve shader, texture and speed, then gives each
    // material its own shader back. Uses nothing of an enemy: the boss runs it over what its teleporters bring in.
    static Engine::Enumerator DissolveEnemyIn(Engine::SceneObject* root);

    // Whoever sent the death (the enemy's health, the final boss's dying sweep), a killer that is a player scores the
    // kill; only the first death of a life scores.
    void OnDeath(const DeathInfo& info);
    void OnRestartLevel();
    // Whether this life has had its death, also one its health never saw (the boss's sweep leaves the health alone).
    bool hasDied() const { return _hasDied; }

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;
    void OnSceneLoaded(Engine::Scene scene) override;

private:
    void Respawn();

    float _startRateOfFire = -1;
    // This life has had its death: one sent again to a body that stays (a turret, a walker, the boss's repeated
    // sweep) scores nothing more. A restart, a respawn or a reused copy begins a new life.
    bool _hasDied = false;
    Engine::Vector3 _startingPosition{0, 0, 0};
    Engine::Quaternion _startingRotation = Engine::QuaternionIdentity;
};
