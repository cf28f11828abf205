// ActorEffects: the marks a hit leaves: a decal on the level behind the hit actor and a hit effect on it.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

struct DamageInfo;

namespace Engine {
class SceneObject;
class Transform;
class TypeInfo;
}  // namespace Engine

class ActorEffects : public Engine::Behaviour {
public:
    static constexpr float DecalRayLength = 10;

    // Set on the actor's template.
    std::vector<Engine::Ref<Engine::SceneObject>> _hitSplatDecals;  // one is picked at random per hit
    Engine::Ref<Engine::SceneObject> _hitSplatEffect;
    bool _attachSplatEffectToActor = true;
    Engine::Ref<Engine::Transform> _hitEffectPosition;  // a fixed place for the effect instead of the impact
    bool _limitEffectsPerFrame = true;                  // one reaction per frame: a shot's pellets leave one mark
    int _lastEffectFrame = 0;

    // A decal where the hit's line, carried on past the impact, meets the World within 10 units, and the hit
    // effect at the impact.
    void OnDamageInflicted(std::shared_ptr<DamageInfo> damageInfo);

    static const Engine::TypeInfo& Type();
};

// Registers the actor effects, sounds, props and decals.
