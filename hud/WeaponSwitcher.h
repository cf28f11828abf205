// WeaponSwitcher: the HUD's touch weapon switch: tap an arrow for the next or previous weapon, or swipe across.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

class HUD;

namespace Engine {
class GuiButton;
struct PointerEvent;
class TypeInfo;
}  // namespace Engine

class WeaponSwitcher : public Engine::Behaviour {
public:
    static constexpr float SwipeDistance = 10;  // screen units

    Engine::Ref<HUD> _playerHUD;
    Engine::Ref<Engine::GuiButton> _leftButton;
    Engine::Ref<Engine::GuiButton> _rightButton;

    void SelectNext(const Engine::PointerEvent& event);
    void SelectPrevious(const Engine::PointerEvent& event);
    // A press starts a swipe; a move far enough either way picks the next or previous weapon and ends it.
    void InputDelegate(const Engine::PointerEvent& event);

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;

private:
    void Step(int step);
    bool _isPressing = false;
    Engine::Vector2 _pressPosition{0, 0};
};
