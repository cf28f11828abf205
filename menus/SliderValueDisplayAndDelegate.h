// SliderValueDisplayAndDelegate: a slider display that also feeds the player's drags back into its item; while the
// slider is dragged it stays where the pointer put it.
#pragma once

#include "engine/gui/PointerEvent.h"
#include "menus/SliderValueDisplay.h"

class SliderValueDisplayAndDelegate : public SliderValueDisplay {
public:
    Engine::Ref<MenuElement> _element;  // the item it serves
    bool dragging = false;

    void OnDisplayValueChanged(MenuElement* element) override;
    void OnSliderInput(const Engine::PointerEvent& event);

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;
    void OnDestroy() override;
};
