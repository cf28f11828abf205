// SoundController: the scene's sound controller; so far the class-wide firing of named sound events.
#pragma once

#include <string>
#include <string_view>

#include "framework/SingletonBehaviour.h"

namespace Engine {
class TypeInfo;
}

class SoundController : public SingletonBehaviour<SoundController> {
public:
    // Fires the named event with a sound id (-1 for a new sound). With no controller in the scene it does nothing
    // and returns the id; until an event list is loaded every name is unknown: a warning, and the id back.
    static int FireEvent(std::string_view eventName, int id);

    static const Engine::TypeInfo& Type();
};
