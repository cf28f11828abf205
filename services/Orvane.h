// Orvane: the class-wide facade of the publisher's service kit, reached through its platform component on the
// persistent "OrvaneSDK" object.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "input/OVJoypadEvent.h"
#include "input/OVJoypadState.h"

class OVJoypadManager;

namespace Engine {
class SceneObject;
}

class Orvane {
public:
    // The kit's platform component.
    class Platform : public Engine::Behaviour {
    public:
        Engine::Ref<OVJoypadManager> joypadManager;  // on the same object

        static const Engine::TypeInfo& Type();
    };

    // The platform component, making the "OrvaneSDK" object first when it is absent. Null only while the engine
    // is not running its frames (start-up, shutdown), when nothing may be made.
    static Platform* instance();

    // ---- joypads ----
    // The joypad manager's pad states; one empty, not connected state when there are none.
    static const std::vector<OVJoypadState>& joypads();
    // A copy of the state of the pad that gave input last, or of the empty state.
    static OVJoypadState joypad();
    static void RegisterJoypadCallback(OVJoypadCallback callback, const std::string& name);
    static void UnregisterJoypadCallback(const std::string& name);
    // ---- end of joypads ----

private:
    static inline Engine::Ref<Platform> _platform;
    static inline Engine::Ref<Engine::SceneObject> _callbackReceiver;
};
