// The particles' start size, scaled once.
#include "rendering/EnergyBallDistortionEffect.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/ParticleSystem.h"
#include "player/Projectile.h"

// Multiplies the particle system's start size by the owning projectile's scale, so a multiplier of
// 1.5 at scale 2 becomes 3. It builds on the present value, so a repeat would compound; without
// particles or owner nothing changes.
void EnergyBallDistortionEffect::Start() {
    auto* particles = GetComponent<Engine::ParticleSystem>();
    const Projectile* projectile = owner.get();
    if (particles && projectile) particles->startSizeMultiplier *= projectile->scale();
}

const Engine::TypeInfo& EnergyBallDistortionEffect::Type() {
    static const auto info =
        Engine::TypeInfo::Define<EnergyBallDistortionEffect, Engine::Behaviour>("EnergyBallDistortionEffect")
            .Field("owner", &EnergyBallDistortionEffect::owner);
    return info;
}
