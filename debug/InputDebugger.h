// InputDebugger: logs every key that goes down, in the order of the key codes, in every build. Only the debug
// launcher's scene carries it.
#pragma once

#include "engine/core/Behaviour.h"

namespace Engine {
class TypeInfo;
}

class InputDebugger : public Engine::Behaviour {
public:
    static const Engine::TypeInfo& Type();

protected:
    void Update() override;
};
