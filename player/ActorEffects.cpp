// Hit reactions of an actor: one decal and one hit effect per frame, and the registration of the effect types.
#include "player/ActorEffects.h"

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Physics.h"
#include "framework/LayerPresets.h"
#include "framework/ObjectTracker.h"
#include "player/ActorSound.h"
#include "player/DamageInfo.h"
#include "player/DestructableProp.h"
#include "rendering/DecalManager.h"

// Turns a damage message into two visible marks, a decal on the level and an effect at the hit.
// The table built here binds the template's fields and the message name through which the health
// component reaches the handler. A hit passes the frame limit, then tries the decal, then the
// effect; neither mark depends on the other.
const Engine::TypeInfo& ActorEffects::Type() {
    using A = ActorEffects;
    static const auto info = Engine::TypeInfo::Define<A, Engine::Behaviour>("ActorEffects")
                                 .Field("_hitSplatDecals", &A::_hitSplatDecals)
                                 .Field("_hitSplatEffect", &A::_hitSplatEffect)
                                 .Field("_attachSplatEffectToActor", &A::_attachSplatEffectToActor)
                                 .Field("_hitEffectPosition", &A::_hitEffectPosition)
                                 .Field("_limitEffectsPerFrame", &A::_limitEffectsPerFrame)
                                 .Field("_lastEffectFrame", &A::_lastEffectFrame)
                                 .Message("OnDamageInflicted", &A::OnDamageInflicted);
    return info;
}

void ActorEffects::OnDamageInflicted(std::shared_ptr<DamageInfo> damageInfo) {
    if (!damageInfo) return;
    const int frame = Engine::Time::frameCount();
    if (_limitEffectsPerFrame && frame == _lastEffectFrame) return;
    // Recorded before either mark is tried, so a hit that leaves nothing still uses up the frame.
    // Of eight pellets landing in frame 500, the first stores 500 and the other seven return
    // above.
    _lastEffectFrame = frame;

    if (!_hitSplatDecals.empty()) {
        Engine::RaycastHit hit;
        const auto mask = static_cast<std::uint32_t>(LayerPresets::WorldMask());
        // A zero attack vector has no direction to normalize, so such a hit leaves no decal but
        // can still show the effect.
        if (Engine::SqrMagnitude(damageInfo->attackVector) > 0 &&
            Engine::Physics::Raycast(damageInfo->impactPosition, Engine::Normalize(damageInfo->attackVector), hit,
                                     DecalRayLength, mask)) {
            // The upper bound is exclusive: three decals give 0, 1 or 2.
            const int picked = Engine::Random::Range(0, static_cast<int>(_hitSplatDecals.size()));
            DecalManager::CreateDecal(_hitSplatDecals[static_cast<std::size_t>(picked)].get(), hit);
        }
    }

    const Engine::SceneObject* effect = _hitSplatEffect.get();
    if (!effect) return;
    const Engine::Transform* fixed = _hitEffectPosition.get();
    Engine::SceneObject* made = ObjectTracker::TrackedInstantiate(
        effect, fixed ? fixed->position() : damageInfo->impactPosition, effect->transform()->rotation());
    if (made && _attachSplatEffectToActor) made->transform()->SetParent(transform(), true);
}

