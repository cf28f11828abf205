// DamageIndicator: the four red screen edges that light up on the side a hit came from and fade out.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace Engine {
class GuiSprite;
class TypeInfo;
}  // namespace Engine

class DamageIndicator : public Engine::Behaviour {
public:
    Engine::Ref<Engine::GuiSprite> _topIndicator;
    Engine::Ref<Engine::GuiSprite> _bottomIndicator;
    Engine::Ref<Engine::GuiSprite> _leftIndicator;
    Engine::Ref<Engine::GuiSprite> _rightIndicator;
    float _maxAlpha = 0.5f;
    float _fadeSpeed = 0.5f;  // alpha per second of game time

    // Lights the edges facing the hit. `look` is the eye's forward direction, `hit` the direction from the eye to
    // the damage's source. A hit from straight above or below has no side on the ground plane: it lights nothing.
    void Hit(Engine::Vector3 look, Engine::Vector3 hit, float damageAmount);
    // Shows the edge and raises its alpha by the step, never above `_maxAlpha`.
    void EnableIndicator(Engine::GuiSprite* indicator, float alphaStep);
    // Every edge fully lit (while the player is dead).
    void EnableAll();
    // Every edge pulsing on real time (while the player is downed).
    void FlashAll();
    // Every edge off.
    void Reset();

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    std::vector<Engine::GuiSprite*> Live() const;
    std::vector<Engine::Ref<Engine::GuiSprite>> _allIndicators;
};
