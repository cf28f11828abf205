// Explosion: splash damage around a point after an optional delay, falling off with distance, blocked by walls,
// with a reduced share for its owner and a push for loose props; it lives while its effects play.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

class Actor;
class MultiSoundBank;

namespace Engine {
class ParticleSystem;
class TypeInfo;
}  // namespace Engine

// In a networked session every peer makes the same explosion and each damages only the receivers whose network
// view it owns (receivers without a view are damaged by every peer). Each receiver is hit at most once per blast.
class Explosion : public Engine::Behaviour {
public:
    static constexpr float OwnerShare = 0.2f;  // of the amount, for the owner caught in its own blast
    static constexpr float ShakeIntensity = 1;
    static constexpr float ShakeSeconds = 0.5f;
    static constexpr float ShakeReach = 5;  // times the splash radius, where the shake fades to nothing

    std::vector<Engine::Ref<Engine::ParticleSystem>> _effects;
    float _splashRadius = 3;
    float _delay = 0;  // seconds of game time after the first frame
    bool _shouldInstaGib = false;
    int weaponIndex = -1;
    float damage = 1;
    Engine::Ref<Actor> owner;
    Engine::Ref<MultiSoundBank> _detonationSound;  // played at the blast on the explosion's own positional source
    // Made for show by a network copy of a projectile: it blasts no damage and pushes nothing.
    bool isNetworkClone = false;

    float splashRadius() const { return _splashRadius; }
    bool shouldInstaGib() const { return _shouldInstaGib; }
    bool hasBlasted() const { return _hasBlasted; }
    // At least half the damage anywhere in the blast, all of it at the centre.
    float GetDamage(const Engine::Vector3& position) const;

    void OnRestartLevel();

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;
    void Update() override;

private:
    Engine::Enumerator BlastRoutine();
    void Blast();

    Engine::Coroutine _blastRoutine;
    bool _hasBlasted = false;
};
