// PlayerBot: a bot's brain as the player controls read it: the look, movement and trigger it asks for this frame.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

namespace Engine {
class TypeInfo;
}

class PlayerBot : public Engine::Behaviour {
public:
    Engine::Vector2 lookDelta{0, 0};  // radians gathered since the last physics step
    Engine::Vector2 movement{0, 0};
    bool isTriggerPulled = false;

    static const Engine::TypeInfo& Type();
};
