// The text-table display.
#include "menus/StringValueDisplay.h"

#include <cstdint>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiText.h"
#include "hud/LocalizedText.h"
#include "menus/MenuElement.h"

// Picks a text by the value's distance from the holder's minimum and writes it to a GuiText,
// either through its LocalizedText component or directly.
const Engine::TypeInfo& StringValueDisplay::Type() {
    static const auto info = Engine::TypeInfo::Define<StringValueDisplay, MenuElementValueDisplay>("StringValueDisplay")
                                 .Field("_text", &StringValueDisplay::_text)
                                 .Field("_valueTextsFromMinValue", &StringValueDisplay::_valueTextsFromMinValue);
    return info;
}

void StringValueDisplay::OnDisplayValueChanged(MenuElement* element) {
    Engine::GuiText* text = _text.get();
    if (!text || !element) return;
    const MenuElement* holder = element->ValueHolder();
    // The value is widened to 64 bits before the subtraction, so extreme values do not overflow an
    // int. With a minimum of 2 and a value of 4 the index is 2, the third entry; a value of 1
    // gives -1 and takes the error branch.
    const std::int64_t index = static_cast<std::int64_t>(holder->intValue()) - holder->minValue();
    const auto count = static_cast<std::int64_t>(_valueTextsFromMinValue.size());
    if (index < 0 || index >= count) {
        text->Text("INDEX OUT OF RANGE! (" + std::to_string(index) + "/" + std::to_string(count) + ")");
        return;
    }
    const std::string& entry = _valueTextsFromMinValue[static_cast<std::size_t>(index)];
    auto* localized = text->GetComponent<LocalizedText>();
    if (localized && localized->localized()) localized->LocalizedTag(entry);  // localises the text at once
    else text->Text(entry);
}
