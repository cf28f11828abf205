// Lightning: the strobes an energy-ball projectile throws at visible actors around it, each strike dealing a share
// of the projectile's damage, and at random nearby surfaces when no actor is free.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

class Actor;
class Projectile;

namespace Engine {
class LineRenderer;
class Material;
class SceneObject;
class TypeInfo;
}  // namespace Engine

class Lightning : public Engine::Behaviour {
public:
    struct Strobe {
        Engine::Ref<Engine::SceneObject> sceneObject;
        Engine::Ref<Engine::LineRenderer> lineRenderer;
        float timeToLive = 0;
        Engine::Ref<Actor> target;  // none for an idle strike or a dark strobe
    };

    Engine::Ref<Projectile> owner;  // the projectile it belongs to
    int _layerMask = 0;             // hit by idle strobes
    int _targetLayerMask = 0;       // searched for targets
    int _blockingMask = 0;          // blocks a strike
    Engine::Ref<Engine::SceneObject> _strobeTemplate;  // an object with a two-point line renderer
    int _numStrobes = 5;
    float _unscaledRadius = 3;  // times the projectile's scale
    float _strobeTimeToLive = 0.2f;
    float _damagePercentage = 0.1f;  // of the projectile's damage, per strike
    float _sphereCastPeriod = 0.3f;
    int _weaponIndex = 3;

    // The actors the last search found, in the order found, and those a strobe holds; each at most once.
    std::vector<Engine::Ref<Actor>> enemyHits;
    std::vector<Engine::Ref<Actor>> attacking;
    float sphereCastTime = 0;  // seconds until the next search

    const std::vector<Strobe>& strobes() const { return _strobes; }
    Engine::Material* strobeMaterial() const { return _strobeMaterial.get(); }

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;
    void Update() override;

private:
    float Reach() const;
    void Search();
    void FindNewTarget(Strobe& strobe);
    Actor* FreeTarget() const;
    void Strike(Actor& target);
    void Release(const Actor* target);

    std::vector<Strobe> _strobes;
    std::unique_ptr<Engine::Material> _strobeMaterial;
};
