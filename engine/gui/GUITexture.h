// GUITexture: a texture drawn flat on the screen over the scene, placed by a rectangle of pixels (its pixel inset,
// from the bottom left of the screen) and tinted by a colour; as data, no pixels.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/math/Rect.h"

namespace Engine {

class Texture;
class TypeInfo;

class GUITexture : public Behaviour {
public:
    Ref<Texture> texture;
    Color color{0.5f, 0.5f, 0.5f, 0.5f};  // 0.5 draws the texture as it is

    Rect pixelInset() const { return Rect{_pixelInset.x, _pixelInset.y, _pixelInset.z, _pixelInset.w}; }
    void pixelInset(const Rect& value) { _pixelInset = Vector4{value.x, value.y, value.width, value.height}; }

    static const TypeInfo& Type();

private:
    Vector4 _pixelInset{0, 0, 0, 0};  // x, y, width, height in pixels: a vector, so scene files can set it
};

}  // namespace Engine
