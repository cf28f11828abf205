// SingletonBehaviour: base of the managers placed in a scene. The first one to wake is the instance; a later one
// removes its whole scene object. It never creates itself.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

template <class T>
class SingletonBehaviour : public Engine::Behaviour {
public:
    // The registered manager, or null when none is awake. One whose destruction has been asked for counts as gone
    // already: it gets no more updates, and a manager woken in the same frame may take its place.
    static T* instance() {
        T* registered = _instance.get();
        if (!registered || registered->isDestroyed() || registered->sceneObject()->isDestroyed()) return nullptr;
        return registered;
    }
    static bool hasInstance() { return instance() != nullptr; }

protected:
    // A derived manager calls this first and sets itself up only when instance() is itself.
    void Awake() override {
        if (hasInstance()) {
            Engine::Object::Destroy(sceneObject());
            return;
        }
        _instance = static_cast<T*>(this);
    }

    // A derived manager calls this first.
    void OnDestroy() override {
        if (_instance.get() == this) _instance = nullptr;
    }

private:
    static inline Engine::Ref<T> _instance;
};
