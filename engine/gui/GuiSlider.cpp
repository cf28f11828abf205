// The slider's value from the pointer's hit point along its width.
#include "engine/gui/GuiSlider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiSprite.h"

namespace Engine {

void GuiSlider::SetValue(float value) {
    const float clamped = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    if (clamped == _value) return;
    _value = clamped;
    ShowValue();
    _valueListeners.Invoke(this);
}

void GuiSlider::Start() { ShowValue(); }

void GuiSlider::ShowValue() {
    const float span = std::max(width, 0.0f);
    const float left = -span * 0.5f;
    if (GuiSprite* bar = fill.get()) {
        // The fill's sprite is centred on its object: the object sits at the middle of the filled part.
        bar->SetSize(span * _value, bar->height());
        Transform* t = bar->sceneObject()->transform();
        Vector3 at = t->localPosition();
        at.x = left + span * _value * 0.5f;
        t->localPosition(at);
    }
    if (Transform* t = handle.get()) {
        Vector3 at = t->localPosition();
        at.x = left + span * _value;
        t->localPosition(at);
    }
}

void GuiSlider::HandleInput(const PointerEvent& event) {
    if (event.kind != PointerEventKind::Press && event.kind != PointerEventKind::Drag) return;
    if (!event.hit.collider || width <= 0) return;  // a made-up event has no point to read
    const Vector3 local = sceneObject()->transform()->InverseTransformPoint(event.hit.point);
    SetValue(local.x / width + 0.5f);
}

const TypeInfo& GuiSlider::Type() {
    static const auto info = TypeInfo::Define<GuiSlider, GuiControl>("GuiSlider")
                                 .Field("width", &GuiSlider::width)
                                 .Field("fill", &GuiSlider::fill)
                                 .Field("handle", &GuiSlider::handle)
                                 .Field("_value", &GuiSlider::_value);
    return info;
}

}  // namespace Engine
