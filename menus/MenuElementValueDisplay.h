// MenuElementValueDisplay: a component that shows a menu item's value for it; the item hands itself over after
// every change.
#pragma once

#include "engine/core/Behaviour.h"

class MenuElement;

namespace Engine {
class TypeInfo;
}

class MenuElementValueDisplay : public Engine::Behaviour {
public:
    virtual void OnDisplayValueChanged(MenuElement* element) = 0;

    static const Engine::TypeInfo& Type();
};
