// Re-applying an animated sprite colour.
#include "hud/AnimatedAlpha.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiSprite.h"

const Engine::TypeInfo& AnimatedAlpha::Type() {
    static const auto info = Engine::TypeInfo::Define<AnimatedAlpha, Engine::Behaviour>("AnimatedAlpha");
    return info;
}

void AnimatedAlpha::Start() { thisSpriteBase = GetComponent<Engine::GuiSprite>(); }

void AnimatedAlpha::Update() {
    Engine::GuiSprite* sprite = thisSpriteBase.get();
    if (!sprite) return;
    // The colour field is what a clip animates; setting it again is what reaches the sprite's mesh.
    sprite->SetColor(sprite->color());
    _applied = sprite->color();
}
