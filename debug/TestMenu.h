// TestMenu and DebugSessionMenu: placeholders of developer menus, with no behaviour of their own.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace Engine {
class SceneObject;
class TypeInfo;
}  // namespace Engine

class TestMenu : public Engine::Behaviour {
public:
    Engine::Ref<Engine::SceneObject> _testObjectTemplate;

    static const Engine::TypeInfo& Type();
};

class DebugSessionMenu : public Engine::Behaviour {
public:
    static const Engine::TypeInfo& Type();
};
