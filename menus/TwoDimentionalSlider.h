// TwoDimentionalSlider: a knob the player drags inside a rectangle; its value is the knob's local x and y.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/gui/PointerEvent.h"
#include "engine/math/Math.h"

namespace Engine {
class GuiControl;
class GuiSprite;
class TypeInfo;
}  // namespace Engine

class TwoDimentionalSlider : public Engine::Behaviour {
public:
    Engine::Ref<Engine::GuiControl> _control;  // the area the knob is dragged in; its collider takes the rays
    Engine::Ref<Engine::GuiSprite> _knob;
    Engine::Vector2 _minPosition{0, 0};  // knob-local units
    Engine::Vector2 _maxPosition{0, 0};
    Engine::Event<TwoDimentionalSlider*> OnValueChanged;

    Engine::Vector2 SliderPosition() const;
    // A new position puts the knob there (local z 0) and tells the listeners; the same position does nothing.
    void SliderPosition(Engine::Vector2 value);
    void MoveKnob(const Engine::PointerEvent& event);

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;
};
