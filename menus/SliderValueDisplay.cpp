// The slider display.
#include "menus/SliderValueDisplay.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiSlider.h"
#include "menus/MenuElement.h"

// Shows a menu element's value on a GUI slider: a display change copies the percentage held by the
// element's ValueHolder() to the slider, and nothing happens while the slider or the element is
// missing.
const Engine::TypeInfo& SliderValueDisplay::Type() {
    static const auto info = Engine::TypeInfo::Define<SliderValueDisplay, MenuElementValueDisplay>("SliderValueDisplay")
                                 .Field("_slider", &SliderValueDisplay::_slider);
    return info;
}

void SliderValueDisplay::OnDisplayValueChanged(MenuElement* element) {
    Engine::GuiSlider* slider = _slider.get();
    if (!slider || !element) return;
    slider->SetValue(element->ValueHolder()->percentageValue());
}
