// DebugDisplay: in development builds, lists the build's platform setting and every attached joystick with its
// name and kind on screen.
#pragma once

#include "engine/core/Behaviour.h"

namespace Engine {
class TypeInfo;
}

class DebugDisplay : public Engine::Behaviour {
public:
    // Labels for joysticks 1 and 2: the held buttons among 0 to 19 and the axes beyond half their travel.
    void DisplayMappings();

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnGUI();
};
