// PackedSprite: a GUI toolkit sprite taken from a packed texture, as data: its tint colour with alpha.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

namespace Engine {

class Renderer;
class TypeInfo;

class PackedSprite : public Behaviour {
public:
    // The sprite's tint, red, green, blue and alpha from 0 to 1; opaque white until set.
    Color color() const { return _color; }
    void SetColor(const Color& value) { _color = value; }

    // The renderer on the sprite's own object, null when it has none.
    Renderer* renderer() const;

    static const TypeInfo& Type();

private:
    Color _color{1, 1, 1, 1};
};

}  // namespace Engine
