// The lightning's target search, its strobes' targets and idle strikes, and the damage of a strike.
#include "player/Lightning.h"

#include <algorithm>
#include <string>

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/rendering/LineRenderer.h"
#include "engine/rendering/Material.h"
#include "player/Actor.h"
#include "player/CombatHelpers.h"
#include "player/DamageInfo.h"
#include "player/DamageReceiver.h"
#include "player/Projectile.h"

using Engine::Vector3;

namespace {

// Drives a set of lightning strobes around a projectile. Update runs Search on a timer to list the
// visible actors in enemyHits, and strobes take actors from that list that are not already in
// attacking, so two strobes do not share a target. Strike deals its damage when a strobe takes an
// actor, not on every frame it holds one. FindNewTarget ends a strobe's hold and picks again, or
// falls back to a harmless strike at the surroundings.
template <class List>
bool Holds(const List& list, const Actor* actor) {
    return std::find_if(list.begin(), list.end(), [actor](const auto& entry) { return entry.get() == actor; }) !=
           list.end();
}

}  // namespace

void Lightning::Start() {
    const Engine::SceneObject* strobeTemplate = _strobeTemplate.get();
    if (!strobeTemplate) return;
    // The strobes share a copy of the material, so the flicker in Update does not alter the
    // template's own.
    if (const auto* line = strobeTemplate->GetComponent<Engine::LineRenderer>(); line && line->sharedMaterial())
        _strobeMaterial = std::make_unique<Engine::Material>(*line->sharedMaterial());
    for (int i = 0; i < _numStrobes; ++i) {
        Engine::SceneObject* copy = Engine::Instantiate(strobeTemplate, transform(), false);
        copy->name(copy->name() + " " + std::to_string(i));
        Strobe strobe;
        strobe.sceneObject = copy;
        if (Engine::LineRenderer* line = copy->GetComponent<Engine::LineRenderer>()) {
            // Point 0 is the lightning's own position and point 1 the struck end.
            line->positionCount(2);
            line->sharedMaterial(_strobeMaterial.get());
            strobe.lineRenderer = line;
        }
        _strobes.push_back(strobe);
    }
}

float Lightning::Reach() const {
    const Projectile* projectile = owner.get();
    // Read on each call, so a change in the projectile's scale counts from the next search: scale
    // 2 with radius 3 reaches 6. Without a projectile the scale is 1.
    return (projectile ? projectile->scale() : 1.0f) * _unscaledRadius;
}

void Lightning::Update() {
    const float deltaTime = Engine::Time::deltaTime();
    // All strobes flicker together.
    if (Engine::Material* material = _strobeMaterial.get())
        material->mainTextureOffset({Engine::Random::value(), 0});
    sphereCastTime -= deltaTime;
    // Runs before the strobes are handled, so they choose from the fresh list. The timer restarts
    // at the full period, so a long frame causes one search and its overshoot is dropped.
    if (sphereCastTime <= 0) {
        Search();
        sphereCastTime = _sphereCastPeriod;
    }
    const Vector3 position = transform()->position();
    for (Strobe& strobe : _strobes) {
        Engine::LineRenderer* line = strobe.lineRenderer.get();
        if (!line) continue;
        // A disabled line marks a strobe with nothing to show; it tries again every frame, not
        // just after a search.
        if (!line->enabled()) {
            FindNewTarget(strobe);
            continue;
        }
        strobe.timeToLive -= deltaTime;
        if (strobe.timeToLive <= 0) FindNewTarget(strobe);
        // The target is followed and held until the strobe's time runs out, even if it leaves the
        // reach or goes behind cover.
        if (const Actor* target = strobe.target.get()) {
            line->SetPosition(1, Combat::AimPoint(*target));
        } else if (Actor* free = FreeTarget()) {
            // An idle strobe, or one whose target is gone, switches to an actor early and keeps
            // its remaining time.
            strobe.target = free;
            attacking.emplace_back(free);
            Strike(*free);
        }
        line->SetPosition(0, position);
        // With _strobeTimeToLive at 2, a strobe given 1 second starts at alpha 0.5 and fades
        // towards 0.
        const float alpha = _strobeTimeToLive > 0 ? strobe.timeToLive / _strobeTimeToLive : 0.0f;
        line->startColor = line->endColor = Engine::Color(1, 1, 1, alpha);
    }
}

void Lightning::Search() {
    enemyHits.clear();
    const Vector3 position = transform()->position();
    const Projectile* projectile = owner.get();
    const Actor* shooter = projectile ? projectile->owner.get() : nullptr;
    for (Engine::Collider* collider :
         Engine::Physics::OverlapSphere(position, Reach(), static_cast<std::uint32_t>(_targetLayerMask))) {
        Actor* actor = collider->GetComponent<Actor>();
        // Leaves out the shooter, and lists an actor with several colliders once.
        if (!actor || actor == shooter || Holds(enemyHits, actor)) continue;
        const Vector3 toAim = Combat::AimPoint(*actor) - position;
        // The ray ends at the aim point, so a wall behind the actor does not hide it.
        if (!Engine::Physics::Raycast(position, toAim, Engine::Magnitude(toAim),
                                      static_cast<std::uint32_t>(_blockingMask)))
            enemyHits.emplace_back(actor);
    }
}

Actor* Lightning::FreeTarget() const {
    // Takes the first free actor in search order. An actor can disappear between searches, hence
    // the null test.
    for (const auto& found : enemyHits)
        if (Actor* actor = found.get(); actor && !Holds(attacking, actor)) return actor;
    return nullptr;
}

// An idle strobe passes null, which clears out only the gone actors.
void Lightning::Release(const Actor* target) {
    // Gone actors read as null and are dropped with it.
    std::erase_if(attacking, [target](const Engine::Ref<Actor>& held) { return !held || held.get() == target; });
}

void Lightning::FindNewTarget(Strobe& strobe) {
    Engine::LineRenderer* line = strobe.lineRenderer.get();
    line->enabled(false);
    // Released before the new choice, so a lone enemy still in enemyHits can be taken and struck
    // again at once.
    Release(strobe.target.get());
    strobe.target = nullptr;
    if (Actor* free = FreeTarget()) {
        line->enabled(true);
        attacking.emplace_back(free);
        strobe.target = free;
        // A random life between half and full length keeps the strobes from all expiring together.
        strobe.timeToLive = Engine::Random::Range(0.5f * _strobeTimeToLive, _strobeTimeToLive);
        Strike(*free);
        return;
    }
    // An idle strike at the surroundings.
    Engine::RaycastHit hit;
    const Vector3 position = transform()->position();
    // One random direction per attempt. A miss leaves the line disabled, so the next frame tries
    // another; a hit is only drawn and hurts nothing.
    if (Engine::Physics::Raycast(position, Engine::Random::onUnitSphere(), hit, Reach(),
                                 static_cast<std::uint32_t>(_layerMask))) {
        line->enabled(true);
        strobe.timeToLive = Engine::Random::Range(0.5f * _strobeTimeToLive, _strobeTimeToLive);
        line->SetPosition(1, hit.point);
    }
}

void Lightning::Strike(Actor& target) {
    const Projectile* projectile = owner.get();
    // A network clone's lightning shows its strobes but deals no damage, and neither does
    // lightning without a projectile.
    if (!projectile || projectile->isNetworkClone) return;
    // The receiver may sit on an ancestor of the actor, while the positions in the record stay the
    // actor's own.
    DamageReceiver* receiver = DamageReceiver::GetDamageReceiver(target.sceneObject());
    if (!receiver) return;
    const Vector3 position = transform()->position();
    const Vector3 targetPosition = target.transform()->position();
    // The percentage is a plain factor: projectile damage 50 with 0.2 gives 10. The two flags mark
    // the hit as no explosion but one that leaves a killed body in pieces.
    receiver->InflictDamage(std::make_shared<DamageInfo>(
        target.GetComponent<Engine::Collider>(), projectile->owner.get(), projectile->damage() * _damagePercentage,
        position, targetPosition, Engine::Normalize(targetPosition - position), false, true, _weaponIndex));
}

const Engine::TypeInfo& Lightning::Type() {
    using Self = Lightning;
    // Only the owner and the settings are registered; the strobes, the search timer and the target
    // lists are left out.
    static const auto info = Engine::TypeInfo::Define<Self, Engine::Behaviour>("Lightning")
                                 .Field("owner", &Self::owner)
                                 .Field("_layerMask", &Self::_layerMask)
                                 .Field("_targetLayerMask", &Self::_targetLayerMask)
                                 .Field("_blockingMask", &Self::_blockingMask)
                                 .Field("_strobeTemplate", &Self::_strobeTemplate)
                                 .Field("_numStrobes", &Self::_numStrobes)
                                 .Field("_unscaledRadius", &Self::_unscaledRadius)
                                 .Field("_strobeTimeToLive", &Self::_strobeTimeToLive)
                                 .Field("_damagePercentage", &Self::_damagePercentage)
                                 .Field("_sphereCastPeriod", &Self::_sphereCastPeriod)
                                 .Field("_weaponIndex", &Self::_weaponIndex);
    return info;
}
