// Door: a level door that opens and shuts; locked doors open only when the alarm goes off.
#pragma once

#include "engine/core/Behaviour.h"

namespace Engine {
class TypeInfo;
}

class Door : public Engine::Behaviour {
public:
    bool isLocked = false;  // set in the scene

    bool isOpen() const { return _isOpen; }
    // Opens the door; `silent` skips its sound.
    void Open(bool silent);
    void Close();
    // Shut again, as the level placed it.
    void OnRestartLevel();

    static const Engine::TypeInfo& Type();

private:
    bool _isOpen = false;
};
