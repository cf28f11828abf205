// GuiTextValueDisplay: shows an item's value as text: On or Off, or the number.
#pragma once

#include "engine/core/Ref.h"
#include "menus/MenuElementValueDisplay.h"

namespace Engine {
class GuiText;
}

class GuiTextValueDisplay : public MenuElementValueDisplay {
public:
    Engine::Ref<Engine::GuiText> _text;

    void OnDisplayValueChanged(MenuElement* element) override;

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;
};
