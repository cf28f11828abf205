// LevelBounds: a marker whose object's box collider is the box players have to stay inside in networked matches.
#pragma once

#include "engine/core/Behaviour.h"

namespace Engine {
class TypeInfo;
}

class LevelBounds : public Engine::Behaviour {
public:
    static const Engine::TypeInfo& Type();
};
