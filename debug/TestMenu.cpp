// The developer menu placeholders.
#include "debug/TestMenu.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"

// Describes the two menu behaviours to the engine's type system; each Type() builds its info on
// the first call and reuses it, and TestMenu alone registers a field.
const Engine::TypeInfo& TestMenu::Type() {
    static const auto info = Engine::TypeInfo::Define<TestMenu, Engine::Behaviour>("TestMenu")
                                 .Field("_testObjectTemplate", &TestMenu::_testObjectTemplate);
    return info;
}

const Engine::TypeInfo& DebugSessionMenu::Type() {
    static const auto info = Engine::TypeInfo::Define<DebugSessionMenu, Engine::Behaviour>("DebugSessionMenu");
    return info;
}
