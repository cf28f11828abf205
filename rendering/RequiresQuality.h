// RequiresQuality: deactivates its object when enabled below the quality level it needs.
#pragma once

#include "engine/core/Behaviour.h"

class RequiresQuality : public Engine::Behaviour {
public:
    int requiredQualityLevel = 0;

    static const Engine::TypeInfo& Type();

protected:
    void OnEnable() override;
};
