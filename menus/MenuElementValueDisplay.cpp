// The value display's registration.
#include "menus/MenuElementValueDisplay.h"

#include "engine/core/TypeInfo.h"

// Defines the component's type info as a Behaviour without fields, once, on the first call.
const Engine::TypeInfo& MenuElementValueDisplay::Type() {
    static const auto info =
        Engine::TypeInfo::Define<MenuElementValueDisplay, Engine::Behaviour>("MenuElementValueDisplay");
    return info;
}
