// AudioListener: the one ear of the scene; its class-wide volume is the master volume of everything heard.
#pragma once

#include "engine/core/Behaviour.h"

namespace Engine {

class TypeInfo;

class AudioListener : public Behaviour {
public:
    // The master volume, 0 to 1; 1 at every engine start.
    static float volume();
    static void volume(float value);

    static const TypeInfo& Type();
};

}  // namespace Engine
