// NonBakedOnly: an object that exists only in scenes without baked light maps; it removes itself otherwise.
#pragma once

#include "engine/core/Behaviour.h"

class NonBakedOnly : public Engine::Behaviour {
public:
    static const Engine::TypeInfo& Type();

protected:
    void Start() override;
};
