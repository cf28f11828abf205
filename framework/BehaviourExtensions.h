// BehaviourExtensions: the first component of a scene object that is of a given type, interfaces included.
#pragma once

#include "engine/core/SceneObject.h"

class BehaviourExtensions {
public:
    // Null for a missing object.
    template <class T>
    static T* GetInterfaceComponent(const Engine::SceneObject* go) {
        return go ? go->GetComponent<T>() : nullptr;
    }
};
