// The text display.
#include "menus/GuiTextValueDisplay.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiText.h"
#include "menus/MenuElement.h"

// Writes a menu item's value into the text component that Start looks up on its own object, each
// time the item reports a change.
const Engine::TypeInfo& GuiTextValueDisplay::Type() {
    static const auto info =
        Engine::TypeInfo::Define<GuiTextValueDisplay, MenuElementValueDisplay>("GuiTextValueDisplay");
    return info;
}

void GuiTextValueDisplay::Start() { _text = GetComponent<Engine::GuiText>(); }

void GuiTextValueDisplay::OnDisplayValueChanged(MenuElement* element) {
    Engine::GuiText* text = _text.get();
    // Without a text or an item there is nothing to write. Items that are neither Boolean nor
    // Ranged leave the text unchanged.
    if (!text || !element) return;
    if (element->type() == MenuElementType::Boolean) text->Text(element->booleanValue() ? "On" : "Off");
    else if (element->type() == MenuElementType::Ranged) text->Text(std::to_string(element->intValue()));
}
