// DestructableProp: a level prop that takes hits: pushed by them, showing a damage effect, and at no health set off
// its explosions and gone until the level restarts.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "player/DamageReceiver.h"

namespace Engine {
class Rigidbody;
class SceneObject;
class Transform;
class TypeInfo;
}  // namespace Engine

class DestructableProp : public DamageReceiver {
public:
    static constexpr float ExplosionPushRadius = 50;
    static constexpr float HitPushFactor = 500;
    static constexpr int RigidbodyQualityLevel = 2;  // below it props keep no rigid body

    // Set on the template.
    bool _destroySceneObject = true;
    std::vector<Engine::Ref<Engine::SceneObject>> _explosionTemplates;  // made when destroyed
    Engine::Ref<Engine::SceneObject> _damageTemplate;                   // made by a hit that does not destroy
    Engine::Ref<Engine::Transform> _explosionTransform;                 // where both are made
    float _health = 1;
    bool _indestructableInDeathmatch = true;

    bool _destroyed = false;
    Engine::Vector3 _startingPosition{0, 0, 0};
    Engine::Quaternion _startingRotation{1, 0, 0, 0};
    float _startingHealth = 1;
    bool _madeDamageTemplateThisFrame = false;

    // In a multiplayer game a prop marked for it neither moves nor breaks.
    bool isIndestructable() const;
    void InflictDamage(const std::shared_ptr<DamageInfo>& damageInfo) override;
    void OnRestartLevel();

    static const Engine::TypeInfo& Type();

protected:
    // The first time: drops the rigid body at low quality or when indestructible, and records the pose and health.
    void OnEnable() override;

private:
    void Push(const DamageInfo& hit);
    Engine::Vector3 effectPosition() const;

    bool _initialised = false;
    Engine::Ref<Engine::Rigidbody> _rigidbody;
};
