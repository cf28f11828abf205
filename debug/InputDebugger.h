// InputDebugger: logs every key that goes down, in the order of the key codes. Key names can carry what a player
// types (names, room codes), so it logs in development builds only.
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
