// PlatformSpecific: hides or removes its object on the kinds of build that do not want it.
#pragma once

#include "engine/core/Behaviour.h"

// Tested each time it is enabled, from the build settings "isConsoleBuild" and "platform" ("OUYA" is the
// television console; any other value counts as Android). The web and iOS flags take no part.
class PlatformSpecific : public Engine::Behaviour {
public:
    static const Engine::TypeInfo& Type();

    bool _destroySceneObject = false;  // false: switch the object off rather than destroy it
    bool _webPlayer = true;
    bool _android = true;
    bool _iOS = true;
    bool _ouya = true;
    bool _console = true;

protected:
    void OnEnable() override;

private:
    void HideOrDestroy();
};
