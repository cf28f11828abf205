// EnergyBallDistortionEffect: sizes an energy projectile's distortion particles by the projectile's scale.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class Projectile;

class EnergyBallDistortionEffect : public Engine::Behaviour {
public:
    Engine::Ref<Projectile> owner;  // set in the projectile's template

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;
};
