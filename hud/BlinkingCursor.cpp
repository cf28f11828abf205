// The blinking caret.
#include "hud/BlinkingCursor.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiSprite.h"
#include "engine/gui/GuiText.h"

namespace {
constexpr float GapRight = 5;   // text units to the right of the text's end
constexpr float GapFront = 8;   // text units in front of the text
}  // namespace

const Engine::TypeInfo& BlinkingCursor::Type() {
    static const auto info = Engine::TypeInfo::Define<BlinkingCursor, Engine::Behaviour>("BlinkingCursor")
                                 .Field("text", &BlinkingCursor::text);
    return info;
}

void BlinkingCursor::Awake() { _sprite = GetComponent<Engine::GuiSprite>(); }

void BlinkingCursor::Update() {
    Engine::GuiSprite* sprite = _sprite.get();
    if (sprite) sprite->Hide(!(std::fmod(Engine::Time::time(), 2.0f) > 1));
    const Engine::GuiText* element = text.get();
    if (!element) return;
    // The box's x runs right from the start and its y up from the last baseline; bottom right is (xMax, yMin).
    const Engine::Rect box = element->bounds();
    const float right = box.x + box.width;
    const float top = box.y + box.height;
    const float bottom = box.y;
    transform()->localPosition({right + GapRight, (top + bottom) * 0.5f, -GapFront});
}
