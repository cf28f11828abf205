// FlatSprite: a textured quad lying in the world (decals, blob shadows): its width and height in world units and its
// colour.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

namespace Engine {

class TypeInfo;

class FlatSprite : public Behaviour {
public:
    float width = 1;
    float height = 1;
    Color color{1, 1, 1, 1};

    void SetSize(float w, float h) {
        width = w < 0 ? 0 : w;
        height = h < 0 ? 0 : h;
    }
    void SetColor(const Color& value) { color = value; }

    static const TypeInfo& Type();
};

}  // namespace Engine
