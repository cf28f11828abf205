// Destructible props: the push of a hit, the damage effect once a frame, the explosions at no health and the
// return on a level restart.
#include "player/DestructableProp.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "framework/GameInfo.h"
#include "framework/ObjectTracker.h"
#include "framework/RoutineUtils.h"
#include "game/GameSession.h"
#include "player/DamageInfo.h"
#include "player/Explosion.h"

namespace {

// Carries a prop through hits, destruction and restart. InflictDamage pushes the body, lowers the
// health and then makes either the damage effect or, at no health, the explosions. OnEnable
// records the pose and health that OnRestartLevel puts back. The _destroyed flag keeps the
// explosions to one set between restarts.
int QualityLevelNow() {
    const GameInfo* info = GameInfo::instance();
    return static_cast<int>(info ? info->qualityLevel : QualityLevel::Medium);
}

}  // namespace

const Engine::TypeInfo& DestructableProp::Type() {
    using P = DestructableProp;
    // OnRestartLevel overrides nothing, so this registration is what ties the message name to the
    // method.
    static const auto info = Engine::TypeInfo::Define<P, DamageReceiver>("DestructableProp")
                                 .Field("_destroySceneObject", &P::_destroySceneObject)
                                 .Field("_explosionTemplates", &P::_explosionTemplates)
                                 .Field("_damageTemplate", &P::_damageTemplate)
                                 .Field("_explosionTransform", &P::_explosionTransform)
                                 .Field("_health", &P::_health)
                                 .Field("_indestructableInDeathmatch", &P::_indestructableInDeathmatch)
                                 .Message("OnRestartLevel", &P::OnRestartLevel);
    return info;
}

bool DestructableProp::isIndestructable() const {
    // Asked afresh on each call; without a session the prop can be destroyed.
    const GameSession* session = GameSession::instance();
    return session && session->gameMode == GameSession::GameMode::Multiplayer && _indestructableInDeathmatch;
}

void DestructableProp::OnEnable() {
    // A second recording would take a moved, damaged prop's pose and health as its starting ones.
    if (_initialised) return;
    _initialised = true;
    _rigidbody = GetComponent<Engine::Rigidbody>();
    Engine::Rigidbody* body = _rigidbody.get();
    // With no GameInfo the quality counts as Medium.
    if (body && (QualityLevelNow() < RigidbodyQualityLevel || isIndestructable())) {
        Destroy(body);
        // Cleared at once so that Push does not reach for the body being destroyed.
        _rigidbody = nullptr;
    }
    _startingPosition = transform()->position();
    _startingRotation = transform()->rotation();
    _startingHealth = _health;
}

void DestructableProp::OnRestartLevel() {
    transform()->position(_startingPosition);
    transform()->rotation(_startingRotation);
    // Leftover speed would carry the prop away from the pose just restored.
    if (Engine::Rigidbody* body = _rigidbody.get(); body && !body->isKinematic()) {
        body->velocity({0, 0, 0});
        body->angularVelocity({0, 0, 0});
    }
    _health = _startingHealth;
    _destroyed = false;
    _madeDamageTemplateThisFrame = false;
}

Engine::Vector3 DestructableProp::effectPosition() const {
    const Engine::Transform* at = _explosionTransform.get();
    return at ? at->position() : transform()->position();
}

void DestructableProp::Push(const DamageInfo& hit) {
    Engine::Rigidbody* body = _rigidbody.get();
    // A prop without its own body can still be moved through the one its hit collider is attached
    // to.
    if (!body)
        if (const Engine::Collider* collider = hit.hitColider.get()) body = collider->attachedRigidbody();
    if (!body) return;
    // A blast pushes outward from its origin. A direct hit with a unit attack vector and 2 damage
    // applies a force of 1000 at the impact point, so an off-centre hit also turns the body.
    if (hit.isExplosion)
        body->AddExplosionForce(hit.damageAmount, hit.fromPosition, ExplosionPushRadius);
    else
        body->AddForceAtPosition(hit.attackVector * hit.damageAmount * HitPushFactor, hit.impactPosition);
}

void DestructableProp::InflictDamage(const std::shared_ptr<DamageInfo>& damageInfo) {
    if (!damageInfo || isIndestructable()) return;
    const DamageInfo& hit = *damageInfo;
    // Comes before the _destroyed check, so a destroyed prop that stays in the scene can still be
    // knocked about.
    Push(hit);
    if (_destroyed) return;
    _health -= hit.damageAmount;
    // Exactly zero destroys: from health 1, a hit of 0.75 leaves 0.25 and shows the damage effect,
    // and a further 0.25 sets off the explosions.
    if (_health <= 0) {
        // Set before the explosions are made, so their own blasts cannot set this prop off again.
        _destroyed = true;
        for (const auto& entry : _explosionTemplates) {
            const Engine::SceneObject* explosionTemplate = entry.get();
            if (!explosionTemplate) continue;
            Engine::SceneObject* made = ObjectTracker::TrackedInstantiate(explosionTemplate, effectPosition(),
                                                                          explosionTemplate->transform()->rotation());
            // The blast waits at least a frame after the explosion starts, so the owner set here
            // is in place when damage is dealt.
            if (Explosion* explosion = made ? made->GetComponent<Explosion>() : nullptr)
                explosion->owner = hit.attackingActor;
        }
        if (_destroySceneObject) ObjectTracker::TrackedDestroy(sceneObject());
        return;
    }
    const Engine::SceneObject* damageTemplate = _damageTemplate.get();
    if (!damageTemplate || _madeDamageTemplateThisFrame) return;
    ObjectTracker::TrackedInstantiate(damageTemplate, effectPosition(), damageTemplate->transform()->rotation());
    _madeDamageTemplateThisFrame = true;
    // The routine runs a frame later, when the prop may be gone; the reference then reads as null,
    // where a captured this would dangle.
    const Engine::Ref<DestructableProp> self(this);
    StartCoroutine(RoutineUtils::OnNextFrame([self] {
        if (DestructableProp* prop = self.get()) prop->_madeDamageTemplateThisFrame = false;
    }));
}
