// EndSwitch: the switch at the end of a level that sets the alarm off when a player presses it.
#pragma once

#include "engine/core/Behaviour.h"

namespace Engine {
class TypeInfo;
}

class EndSwitch : public Engine::Behaviour {
public:
    bool isPressed() const { return _isPressed; }
    // Once per level: the level manager's alarm goes off.
    void Press();
    void OnRestartLevel();

    static const Engine::TypeInfo& Type();

private:
    bool _isPressed = false;
};
