// The weapon dot.
#include "hud/GuiSpriteTickBox.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiSprite.h"
#include "engine/rendering/Renderer.h"

// Shows selection by switching the inner sprite's renderer and fades both sprites together; it
// keeps no copy of either, so the queries read back from the sprites.
const Engine::TypeInfo& GuiSpriteTickBox::Type() {
    static const auto info = Engine::TypeInfo::Define<GuiSpriteTickBox, Engine::Behaviour>("GuiSpriteTickBox")
                                 .Field("frame", &GuiSpriteTickBox::frame)
                                 .Field("inner", &GuiSpriteTickBox::inner);
    return info;
}

// Leaves the alpha alone, so a dot can be selected and still be fully transparent.
void GuiSpriteTickBox::SetSelected(bool selected) {
    if (Engine::GuiSprite* sprite = inner.get())
        if (Engine::Renderer* renderer = sprite->renderer()) renderer->enabled(selected);
}

void GuiSpriteTickBox::SetAlpha(float value) {
    if (Engine::GuiSprite* sprite = frame.get()) sprite->SetAlpha(value);
    if (Engine::GuiSprite* sprite = inner.get()) sprite->SetAlpha(value);
}

// A missing inner sprite or renderer reads as not selected.
bool GuiSpriteTickBox::isSelected() const {
    const Engine::GuiSprite* sprite = inner.get();
    const Engine::Renderer* renderer = sprite ? sprite->renderer() : nullptr;
    return renderer && renderer->enabled();
}

// The frame answers for both, because SetAlpha gives them one value.
float GuiSpriteTickBox::alpha() const {
    const Engine::GuiSprite* sprite = frame.get();
    return sprite ? sprite->color().a : 0;
}
