// BehaviourBase: a base for behaviour components with lookups of components by interface.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/SceneObject.h"

class BehaviourBase : public Engine::Behaviour {
public:
    // The own object's first component of type T, or null.
    template <class T>
    T* GetInterfaceComponent() const {
        return sceneObject()->GetComponent<T>();
    }

    // For every behaviour on an active object of the loaded scenes, in the engine's order, that behaviour's
    // object's first T: an object with several behaviours contributes its T once for each of them.
    template <class T>
    static std::vector<T*> FindObjectsOfInterface() {
        std::vector<T*> found;
        for (Engine::Behaviour* behaviour : Engine::FindObjectsOfType<Engine::Behaviour>())
            if (T* component = behaviour->sceneObject()->GetComponent<T>()) found.push_back(component);
        return found;
    }

    static const Engine::TypeInfo& Type();
};
