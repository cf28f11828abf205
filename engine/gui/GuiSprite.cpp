// The sprite's size, visibility, tint, texture rectangle and material.
#include "engine/gui/GuiSprite.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/Renderer.h"

namespace Engine {

// Keeps a sprite's size, anchor, tint and texture rectangle as plain values and passes its
// visibility and material on to the Renderer on the same object. That renderer is looked up at
// each use, and every path copes with there being none. The hidden flag is kept apart from the
// renderer's own state, which lets Awake apply it when the sprite wakes.
void GuiSprite::SetSize(float width, float height) {
    _width = std::max(0.0f, width);
    _height = std::max(0.0f, height);
}

Rect GuiSprite::localRect() const {
    float x = -_width * 0.5f;  // the middle column
    float y = -_height * 0.5f;  // the middle row
    // The anchor's column and row are settled by two separate switches over the same value. A 40
    // by 10 sprite anchored UpperRight gets x = -40 and y = -10, so it reaches left and down from
    // its origin.
    switch (_anchor) {
        case ScreenAnchor::UpperLeft:
        case ScreenAnchor::MiddleLeft:
        case ScreenAnchor::BottomLeft:
            x = 0;
            break;
        case ScreenAnchor::UpperRight:
        case ScreenAnchor::MiddleRight:
        case ScreenAnchor::BottomRight:
            x = -_width;
            break;
        default:
            break;
    }
    switch (_anchor) {
        case ScreenAnchor::UpperLeft:
        case ScreenAnchor::UpperCenter:
        case ScreenAnchor::UpperRight:
            y = -_height;
            break;
        case ScreenAnchor::BottomLeft:
        case ScreenAnchor::BottomCenter:
        case ScreenAnchor::BottomRight:
            y = 0;
            break;
        default:
            break;
    }
    return Rect{x, y, _width, _height};
}

void GuiSprite::Hide(bool hide) {
    // Stored even without a renderer, so IsHidden still answers correctly.
    _hidden = hide;
    if (Renderer* r = renderer()) r->enabled(!hide);
}

void GuiSprite::Awake() {
    // A sprite that is not hidden leaves its renderer's enabled state as it found it.
    if (_hidden) Hide(true);  // a sprite placed hidden starts with its renderer off
}

Renderer* GuiSprite::renderer() const {
    return sceneObject()->GetComponent<Renderer>();
}

Material* GuiSprite::material() const {
    const Renderer* r = renderer();
    return r ? r->sharedMaterial() : nullptr;
}

void GuiSprite::SetMaterial(Material* value) {
    // Without a renderer the material is not kept anywhere, and material() goes on returning null.
    if (Renderer* r = renderer()) r->sharedMaterial(value);
}

const TypeInfo& GuiSprite::Type() {
    // A member function may take pointers to the private fields registered here.
    static const auto info = TypeInfo::Define<GuiSprite, Behaviour>("GuiSprite")
                                 .Enum<ScreenAnchor>()
                                 .Field("_width", &GuiSprite::_width)
                                 .Field("_height", &GuiSprite::_height)
                                 .Field("_anchor", &GuiSprite::_anchor)
                                 .Field("_hidden", &GuiSprite::_hidden)
                                 .Field("_color", &GuiSprite::_color)
                                 .Field("_uvRect", &GuiSprite::_uvRect);
    return info;
}

}  // namespace Engine
