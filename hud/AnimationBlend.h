// AnimationBlend: plays the first clip of its object's clip player and lays every later one over it additively.
#pragma once

#include "engine/core/Behaviour.h"

namespace Engine {
class TypeInfo;
}

class AnimationBlend : public Engine::Behaviour {
public:
    static const Engine::TypeInfo& Type();

protected:
    void Start() override;
};
