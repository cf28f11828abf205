// StringValueDisplay: shows an item's value as one entry of a table of texts (or localisation keys), counted from
// the item's lowest value; a value outside the table says so instead of reading past it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "menus/MenuElementValueDisplay.h"

namespace Engine {
class GuiText;
}

class StringValueDisplay : public MenuElementValueDisplay {
public:
    Engine::Ref<Engine::GuiText> _text;
    std::vector<std::string> _valueTextsFromMinValue;

    void OnDisplayValueChanged(MenuElement* element) override;

    static const Engine::TypeInfo& Type();
};
