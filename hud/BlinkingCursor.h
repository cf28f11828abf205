// BlinkingCursor: a caret sprite that blinks at the end of a text, once every two seconds of game time.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace Engine {
class GuiSprite;
class GuiText;
class TypeInfo;
}  // namespace Engine

class BlinkingCursor : public Engine::Behaviour {
public:
    Engine::Ref<Engine::GuiText> text;

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Update() override;

private:
    Engine::Ref<Engine::GuiSprite> _sprite;
};
