// GuiSprite: the toolkit's sprite as data: its size in its object's units, the point of it that sits at its object's
// position (its anchor), hidden or shown, its tint colour and alpha, the part of its texture it shows (UV rect, 0 to
// 1) and the renderer (with its material) on its object.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/gui/ScreenAnchor.h"
#include "engine/math/Math.h"
#include "engine/math/Rect.h"

namespace Engine {

class Material;
class Renderer;
class TypeInfo;

class GuiSprite : public Behaviour {
public:
    float width() const { return _width; }
    float height() const { return _height; }
    // Negative sizes read as 0.
    void SetSize(float width, float height);

    // The point of the sprite that sits at its object's position; the middle until set (a texture offset counts
    // as the middle).
    ScreenAnchor anchor() const { return _anchor; }
    void SetAnchor(ScreenAnchor value) { _anchor = value; }
    // The rectangle the sprite covers in its object's units (x to the right, y up), placed by its anchor.
    Rect localRect() const;

    // A hidden sprite keeps its state and turns its renderer off; showing it turns the renderer back on.
    bool IsHidden() const { return _hidden; }
    void Hide(bool hide);

    // Red, green, blue and alpha from 0 to 1; opaque white until set.
    Color color() const { return _color; }
    void SetColor(const Color& value) { _color = value; }
    void SetAlpha(float alpha) { _color.a = alpha; }

    Rect uvRect() const { return Rect{_uvRect.x, _uvRect.y, _uvRect.z, _uvRect.w}; }
    void SetUVs(const Rect& value) { _uvRect = Vector4{value.x, value.y, value.width, value.height}; }

    // The renderer on the sprite's own object and its first material, null when there is none.
    Renderer* renderer() const;
    Material* material() const;
    void SetMaterial(Material* value);

    static const TypeInfo& Type();

protected:
    void Awake() override;

private:
    float _width = 1;
    float _height = 1;
    ScreenAnchor _anchor = ScreenAnchor::MiddleCenter;
    bool _hidden = false;
    Color _color{1, 1, 1, 1};
    Vector4 _uvRect{0, 0, 1, 1};  // x, y, width, height
};

}  // namespace Engine
