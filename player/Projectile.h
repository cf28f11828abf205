// Projectile: an object fired by a projectile weapon: it flies, finds hits by a sphere cast ahead of it, bounces,
// damages what it hits or detonates into an explosion, by impact, by time or when an actor comes near.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "framework/GameTimer.h"

class Actor;
class MultiSoundBank;
class MultiplayerPlayer;
class MultiplayerView;

namespace Engine {
class Collision;
class SceneObject;
class TypeInfo;
struct RaycastHit;
}  // namespace Engine

// A projectile whose template carries a network view is made on every peer; only the owner's copy deals damage,
// detonates and removes it. A network copy of either kind never deals damage and never tells the other peers of an
// explosion; its own explosion is for show.
class Projectile : public Engine::Behaviour {
public:
    bool _propelled = true;
    float _speed = 1;
    float _minDamage = 1;
    float _maxDamage = 1;
    bool isNetworkClone = false;
    Engine::Ref<Actor> owner;
    Engine::Ref<Engine::SceneObject> _hitEffectTemplate;
    std::vector<Engine::Ref<Engine::SceneObject>> _decalTemplates;
    Engine::Ref<MultiSoundBank> _ricochetSound;  // of hits on World, Prop and Door
    float _ricochetProbability = 0.25f;
    float _bounceProbability = 0;
    float _bounceFactor = 1;
    Engine::Ref<MultiSoundBank> _bounceSound;  // a physical bounce off the World layer
    float _projectileRadius = 0.1f;
    float _detonationTime = 100;
    bool _detonateOnProximity = false;
    float _proximityDetonationDistance = 3;
    Engine::Ref<Engine::SceneObject> _explosionTemplate;
    bool _scaleToDamage = false;
    float _minScale = 0.2f;
    int _collisionMask = 0;
    Engine::Vector3 _startingAngularVelocity{0, 0, 0};
    bool _shouldInstaGib = false;
    int weaponIndex = -1;

    float maxDamage() const { return _maxDamage; }
    // The splash radius of the explosion template; 0 without one.
    float explosionRadius() const;
    float scale() const { return _scale; }
    float damage() const { return _damage; }
    // Stores the damage and, when the size follows it, rescales the object.
    void damage(float value);

    void Detonate();
    void CreateExplosion(Engine::Vector3 position);

    // Messages.
    void OnMultiplayerInstantiate(std::shared_ptr<MultiplayerPlayer> participant);
    void OnExplosion();

    // Remote calls, in wire order; all three come from the projectile's owner only.
    void OnRemoteSetProjectileValues(float damage);
    void OnRemoteDetonate(Engine::Vector3 position);
    void OnRemoteHitWall(Engine::Vector3 point, Engine::Vector3 normal);

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const Engine::Collision& collision) override;

private:
    void HitObject(const Engine::RaycastHit& hit);
    void DamageObject(Engine::SceneObject* hitObject);
    // A network copy's explosion is for show: it damages and pushes nothing.
    void MakeExplosion(const Engine::Vector3& position, bool forShow);
    bool isShared() const;
    // The ricochet sound by chance at the point, heard 20 to 39 units away.
    void PlayRicochet(const Engine::Vector3& position) const;

    float _scale = 1;
    float _damage = 1;
    std::optional<Framework::GameTimer> _detonationTimer;
    Engine::Ref<MultiplayerView> _multiplayerView;
    bool _detonated = false;
};
