// LifetimeTracker: writes its object's life events (wake, start, enable, disable, destruction) to the engine's log.
#pragma once

#include "engine/core/Behaviour.h"

namespace Engine {
class TypeInfo;
}

class LifetimeTracker : public Engine::Behaviour {
public:
    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Write(const char* text) const;
};
