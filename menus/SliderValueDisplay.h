// SliderValueDisplay: shows an item's value as the position of a GUI slider.
#pragma once

#include "engine/core/Ref.h"
#include "menus/MenuElementValueDisplay.h"

namespace Engine {
class GuiSlider;
}

class SliderValueDisplay : public MenuElementValueDisplay {
public:
    Engine::Ref<Engine::GuiSlider> _slider;

    // The slider takes the value holder's percentage.
    void OnDisplayValueChanged(MenuElement* element) override;

    static const Engine::TypeInfo& Type();
};
