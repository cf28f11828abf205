// RoutineRunner: an empty component that hosts routines, so that destroying it stops exactly the routines on it.
#pragma once

#include "engine/core/Behaviour.h"

namespace Engine {
class TypeInfo;
}

class RoutineRunner : public Engine::Behaviour {
public:
    static const Engine::TypeInfo& Type();
};
