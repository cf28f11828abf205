// Weapon: one weapon a player can select; so far what the inventory and the saved games read.
#pragma once

#include "engine/core/Behaviour.h"

namespace Engine {
class TypeInfo;
}

class Weapon : public Engine::Behaviour {
public:
    bool isHeld = false;  // the player has picked it up
    int ammoCount = 0;

    static const Engine::TypeInfo& Type();
};
