// GuiSlider: a control whose value runs from 0 to 1 along its width (in its object's own units, centred on it); a
// press or drag on it sets the value from where the ray hit, and every change reaches its listeners.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/gui/GuiControl.h"

namespace Engine {

class GuiSprite;
class Transform;
class TypeInfo;

class GuiSlider : public GuiControl {
public:
    using ValueListener = Delegate<void(GuiSlider*)>;

    float width = 100;
    // What shows the value, when set: a fill that grows from the left end to the value, and a handle at the value.
    Ref<GuiSprite> fill;
    Ref<Transform> handle;

    float value() const { return _value; }
    // Clamps to 0..1 (a value that is not a number reads 0); a change notifies the listeners.
    void SetValue(float value);

    void AddValueChangedDelegate(ValueListener listener) { _valueListeners.AddListener(std::move(listener)); }
    void RemoveValueChangedDelegate(const ValueListener& listener) { _valueListeners.RemoveListener(listener); }

    static const TypeInfo& Type();

protected:
    void Start() override;
    void HandleInput(const PointerEvent& event) override;

private:
    void ShowValue();

    float _value = 0;
    Event<GuiSlider*> _valueListeners;
};

}  // namespace Engine
