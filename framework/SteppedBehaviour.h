// Framework::SteppedBehaviour: a component base whose stepped operation runs through the stepped update manager.
#pragma once

#include "engine/core/Behaviour.h"

namespace Engine {
class TypeInfo;
}

namespace Framework {

// While enabled (and a manager exists) its SteppedUpdate is registered for its own run-time type in the update
// phase, every stepFrequency frames, on the engine's frame time. A derived class that overrides OnEnable or
// OnDisable calls the base's.
class SteppedBehaviour : public Engine::Behaviour {
public:
    virtual float stepFrequency() const { return _defaultStepFrequency; }
    // Re-registers at the new spacing when enabled.
    virtual void stepFrequency(float value);
    virtual void SteppedUpdate(float timeDelta) = 0;

    static const Engine::TypeInfo& Type();

protected:
    void OnEnable() override;
    void OnDisable() override;

    float _defaultStepFrequency = 1;  // frames between steps, set in the scene

private:
    void Register();
    void Unregister();
};

}  // namespace Framework
