// AnimatedAlpha: passes a sprite's animated colour on to what it draws, every frame.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace Engine {
class GuiSprite;
class TypeInfo;
}  // namespace Engine

class AnimatedAlpha : public Engine::Behaviour {
public:
    static const Engine::TypeInfo& Type();
    // The colour last passed on.
    Engine::Color appliedColor() const { return _applied; }

protected:
    void Start() override;
    void Update() override;

private:
    Engine::Ref<Engine::GuiSprite> thisSpriteBase;
    Engine::Color _applied{1, 1, 1, 1};
};
