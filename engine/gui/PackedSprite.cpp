// The packed sprite's registration and its renderer look-up.
#include "engine/gui/PackedSprite.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/Renderer.h"

namespace Engine {

Renderer* PackedSprite::renderer() const {
    return sceneObject()->GetComponent<Renderer>();
}

const TypeInfo& PackedSprite::Type() {
    static const auto info =
        TypeInfo::Define<PackedSprite, Behaviour>("PackedSprite").Field("_color", &PackedSprite::_color);
    return info;
}

}  // namespace Engine
