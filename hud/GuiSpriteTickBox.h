// GuiSpriteTickBox: one weapon dot of the HUD, a frame with an inner mark shown while selected.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace Engine {
class GuiSprite;
class TypeInfo;
}  // namespace Engine

class GuiSpriteTickBox : public Engine::Behaviour {
public:
    Engine::Ref<Engine::GuiSprite> frame;
    Engine::Ref<Engine::GuiSprite> inner;

    void SetSelected(bool selected);
    // Both sprites keep their colour and take the alpha.
    void SetAlpha(float alpha);
    bool isSelected() const;
    float alpha() const;

    static const Engine::TypeInfo& Type();
};
