// The two-dimensional slider: dragging its knob within its bounds.
#include "menus/TwoDimentionalSlider.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiControl.h"
#include "engine/gui/GuiSprite.h"

// Turns pointer drags on a control into knob positions and tells listeners when the knob has
// moved. Start hooks MoveKnob to the control; MoveKnob and the SliderPosition setter both end in
// OnValueChanged, and the knob's transform is the only store of the value. The bounds apply to
// drags only: the setter takes its value as given.
const Engine::TypeInfo& TwoDimentionalSlider::Type() {
    using S = TwoDimentionalSlider;
    static const auto info = Engine::TypeInfo::Define<S, Engine::Behaviour>("TwoDimentionalSlider")
                                 .Field("_control", &S::_control)
                                 .Field("_knob", &S::_knob)
                                 .Field("_minPosition", &S::_minPosition)
                                 .Field("_maxPosition", &S::_maxPosition);
    return info;
}

void TwoDimentionalSlider::Start() {
    if (Engine::GuiControl* control = _control.get())
        control->AddInputDelegate(Engine::GuiControl::InputDelegate(this, &TwoDimentionalSlider::MoveKnob));
}

Engine::Vector2 TwoDimentionalSlider::SliderPosition() const {
    const Engine::GuiSprite* knob = _knob.get();
    if (!knob) return {0, 0};
    const Engine::Vector3 local = knob->transform()->localPosition();
    return {local.x, local.y};
}

void TwoDimentionalSlider::SliderPosition(Engine::Vector2 value) {
    Engine::GuiSprite* knob = _knob.get();
    if (!knob || value == SliderPosition()) return;
    knob->transform()->localPosition({value.x, value.y, 0});
    OnValueChanged.Invoke(this);
}

void TwoDimentionalSlider::MoveKnob(const Engine::PointerEvent& event) {
    Engine::GuiControl* control = _control.get();
    Engine::GuiSprite* knob = _knob.get();
    if (event.kind != Engine::PointerEventKind::Drag || !control || !knob) return;
    // A ray that hits nothing, or another collider, has no point on this control and leaves the
    // knob where it is.
    if (!event.hit.collider || event.hit.collider != control->collider()) return;
    Engine::Transform* moved = knob->transform();
    const Engine::Vector3 before = moved->position();
    moved->position(event.hit.point);
    Engine::Vector3 local = moved->localPosition();
    // std::clamp needs its low bound first, so sorting the limits lets the two corners be given in
    // either order: with x limits 5 and 1 the range is 1 to 5, and a local x of 7 becomes 5.
    local.x = std::clamp(local.x, std::min(_minPosition.x, _maxPosition.x), std::max(_minPosition.x, _maxPosition.x));
    local.y = std::clamp(local.y, std::min(_minPosition.y, _maxPosition.y), std::max(_minPosition.y, _maxPosition.y));
    moved->localPosition(local);
    const Engine::Vector3 after = moved->position();
    // A drag that stays pinned at a corner moves nothing and raises no event.
    if (after.x != before.x || after.y != before.y) OnValueChanged.Invoke(this);
}
