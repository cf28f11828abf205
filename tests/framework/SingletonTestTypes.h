// Small singleton types for the framework's tests: a scene manager and two self-creating ones that record their set-up.
#pragma once

#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "framework/AutoSingletonBehaviour.h"
#include "framework/SingletonBehaviour.h"

namespace Testing {

// The names of the objects whose manager ran its own set-up, in order.
inline std::vector<std::string>& SetUps() {
    // One list for the whole process, created on first use. Managers append to it from Awake, and
    // it keeps growing across tests until a caller clears it.
    static std::vector<std::string> setUps;
    return setUps;
}

class TestManager : public SingletonBehaviour<TestManager> {
public:
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<TestManager, Engine::Behaviour>("TestManager");
        return info;
    }

protected:
    void Awake() override {
        // Has to run first, as it settles which instance is registered; the check below relies on
        // that.
        SingletonBehaviour::Awake();
        // A duplicate stops here, so its name never enters the list.
        if (instance() != this) return;
        SetUps().push_back(sceneObject()->name());
    }
};

template <class Self>
class RecordingAuto : public AutoSingletonBehaviour<Self> {
protected:
    void Awake() override {
        AutoSingletonBehaviour<Self>::Awake();
        // Goes through Self because the concrete type holds the registration. The base Awake must
        // have run before this, since instance() on a self-creating type makes an object when none
        // is registered.
        if (Self::instance() != this) return;
        // The base depends on a template parameter, so the inherited member is found only through
        // this->.
        SetUps().push_back(this->sceneObject()->name());
    }
};

class AutoAlpha : public RecordingAuto<AutoAlpha> {
public:
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<AutoAlpha, Engine::Behaviour>("AutoAlpha");
        return info;
    }
};

class AutoBeta : public RecordingAuto<AutoBeta> {
public:
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<AutoBeta, Engine::Behaviour>("AutoBeta");
        return info;
    }
};

// Covers the three concrete types; a new test type with its own Type() belongs here too.
inline void RegisterSingletonTestTypes() {
    Engine::RegisterType<TestManager>();
    Engine::RegisterType<AutoAlpha>();
    Engine::RegisterType<AutoBeta>();
}

}  // namespace Testing
