// The slider display that writes drags back into its item.
#include "menus/SliderValueDisplayAndDelegate.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiSlider.h"
#include "menus/MenuElement.h"

// Links a slider and one menu element in both directions. Start subscribes OnSliderInput to the
// slider and OnDestroy takes the same pair of object and method off again; the dragging flag, set
// from pointer events, keeps value changes from moving the slider meanwhile.
const Engine::TypeInfo& SliderValueDisplayAndDelegate::Type() {
    static const auto info =
        Engine::TypeInfo::Define<SliderValueDisplayAndDelegate, SliderValueDisplay>("SliderValueDisplayAndDelegate")
            .Field("_element", &SliderValueDisplayAndDelegate::_element);
    return info;
}

void SliderValueDisplayAndDelegate::Start() {
    if (Engine::GuiSlider* slider = _slider.get())
        slider->AddInputDelegate(Engine::GuiControl::InputDelegate(this, &SliderValueDisplayAndDelegate::OnSliderInput));
}

void SliderValueDisplayAndDelegate::OnDestroy() {
    if (Engine::GuiSlider* slider = _slider.get())
        slider->RemoveInputDelegate(
            Engine::GuiControl::InputDelegate(this, &SliderValueDisplayAndDelegate::OnSliderInput));
}

void SliderValueDisplayAndDelegate::OnDisplayValueChanged(MenuElement* element) {
    if (!dragging) SliderValueDisplay::OnDisplayValueChanged(element);
}

void SliderValueDisplayAndDelegate::OnSliderInput(const Engine::PointerEvent& event) {
    using K = Engine::PointerEventKind;
    // Any other kind of event ends the drag, so the flag is already false when a release writes
    // the final value and the display may follow it.
    dragging = event.kind == K::Drag;
    if (event.kind != K::Drag && event.kind != K::Release && event.kind != K::ReleaseOff) return;
    MenuElement* element = _element.get();
    const Engine::GuiSlider* slider = _slider.get();
    if (element && slider) element->ValueHolder()->SetIntValueFromPrecentage(slider->value());
}
