// EnforceUnique: keeps a scene object unique by name across scene loads, optionally persistent, with child objects
// made from templates.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace Engine {
class TypeInfo;
}

class EnforceUnique : public Engine::Behaviour {
public:
    // Appended to the first copy's name; a copy that wakes while an active object bears that name removes itself.
    static constexpr const char* nameSuffix = " (Unique)";

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;

private:
    // Set in the scene, through the registered fields.
    bool _dontDestroyOnLoad = false;
    std::vector<Engine::Ref<Engine::SceneObject>> _templatesToLoad;  // copied in order as children of the first copy
};
