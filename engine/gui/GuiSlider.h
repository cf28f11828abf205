// GuiSlider: a control whose value runs from 0 to 1 along its width (in its object's own units, centred on it); a
// press or drag on it sets the value from where the ray hit, and every change reaches its listeners.
#pragma once

#include "engine/core/Event.h"
#include "engine/gui/GuiControl.h"

namespace Engine {

class TypeInfo;

class GuiSlider : public GuiControl {
public:
    using ValueListener = Delegate<void(GuiSlider*)>;

    float width = 100;

    float value() const { return _value; }
    // Clamps to 0..1 (a value that is not a number reads 0); a change notifies the listeners.
    void SetValue(float value);

    void AddValueChangedDelegate(ValueListener listener) { _valueListeners.AddListener(std::move(listener)); }
    void RemoveValueChangedDelegate(const ValueListener& listener) { _valueListeners.RemoveListener(listener); }

    static const TypeInfo& Type();

protected:
    void HandleInput(const PointerEvent& event) override;

private:
    float _value = 0;
    Event<GuiSlider*> _valueListeners;
};

}  // namespace Engine
