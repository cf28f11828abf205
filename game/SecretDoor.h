// SecretDoor: a breakable wall hiding a secret area; the level counts them.
#pragma once

#include "engine/core/Behaviour.h"

namespace Engine {
class TypeInfo;
}

class SecretDoor : public Engine::Behaviour {
public:
    bool isFound() const { return _isFound; }
    // Whole and not found again.
    void OnRestartLevel();

    static const Engine::TypeInfo& Type();

private:
    bool _isFound = false;
};
