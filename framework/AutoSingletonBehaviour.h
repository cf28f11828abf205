// AutoSingletonBehaviour: a singleton component that makes itself on first use, as a child named after its type of
// the persistent "_Singletons" object.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Application.h"
#include "engine/core/Behaviour.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "framework/DebugUtils.h"

template <class T>
class AutoSingletonBehaviour : public Engine::Behaviour {
public:
    static constexpr std::string_view HolderName = "_Singletons";

    // The registered instance, made first when there is none. Null while the engine is not running or shuts down:
    // code that runs while objects are torn down tests hasInstance() first.
    static T* instance() {
        EnsureInstanceExists();
        return Registered();
    }
    // Never creates.
    static bool hasInstance() { return Registered() != nullptr; }

    static void EnsureInstanceExists() {
        if (!hasInstance()) CreateInstance();
    }

protected:
    // A derived class calls this first and sets itself up only when instance() is itself. One placed in a scene
    // registers itself where it stands.
    void Awake() override {
        if (hasInstance()) {
            Engine::Object::Destroy(sceneObject());
            return;
        }
        _instance = static_cast<T*>(this);
    }

    // A derived class calls this first. The registered instance takes its object along.
    void OnDestroy() override {
        if (_instance.get() != this) return;
        _instance = nullptr;
        Engine::Object::Destroy(sceneObject());
    }

private:
    // As for scene singletons, one whose destruction has been asked for counts as gone.
    static T* Registered() {
        T* registered = _instance.get();
        if (!registered || registered->isDestroyed() || registered->sceneObject()->isDestroyed()) return nullptr;
        return registered;
    }

    static void CreateInstance() {
        using namespace Engine;
        // A singleton made during shutdown would be torn down unfinished, or outlive the engine.
        if (Application::isQuitting() || !Application::isPlaying()) {
            WarnNotCreated();
            return;
        }
        SceneObject* holder = SceneObject::Find(HolderName);
        if (!holder || holder->isDestroyed()) {
            holder = SceneObject::Create(std::string(HolderName));
            Object::DontDestroyOnLoad(holder);
        }
        // A registered instance that is going takes its object along now; once replaced it no longer would.
        if (T* going = _instance.get()) Object::Destroy(going->sceneObject());
        SceneObject* object = SceneObject::Create(T::Type().name());
        object->transform()->SetParent(holder->transform());
        // Its waking step, inside the call, registers it.
        object->AddComponent<T>();
    }

    static void WarnNotCreated() {
        if (_notCreatedWarned) return;
        _notCreatedWarned = true;
        static const bool resetAdded = (Engine::EngineLoop::AddReset([] { _notCreatedWarned = false; }), true);
        (void)resetAdded;
        DebugUtils::LogWarning(T::Type().name(), " is not created while the engine is stopped or shutting down");
    }

    static inline Engine::Ref<T> _instance;
    static inline bool _notCreatedWarned = false;  // once per engine run
};
