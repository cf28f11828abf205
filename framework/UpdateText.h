// UpdateText: switches off the text-entry field on its own object when it starts, so the field shows its text but
// takes no input.
#pragma once

#include "engine/core/Behaviour.h"

namespace Engine {
class TypeInfo;
}

class UpdateText : public Engine::Behaviour {
public:
    static const Engine::TypeInfo& Type();

protected:
    void Start() override;
};
