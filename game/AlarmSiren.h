// AlarmSiren: a siren that comes out and sounds when the level's alarm goes off.
#pragma once

#include "engine/core/Behaviour.h"

namespace Engine {
class TypeInfo;
}

class AlarmSiren : public Engine::Behaviour {
public:
    bool isActive() const { return _isActive; }
    void Activate();
    // Retracted and silent again.
    void OnRestartLevel();

    static const Engine::TypeInfo& Type();

private:
    bool _isActive = false;
};
