// The flat world sprite's registration.
#include "engine/gui/FlatSprite.h"

#include "engine/core/TypeInfo.h"

namespace Engine {

// Registers the sprite's width, height and color as named fields of a Behaviour type, in a
// description built once, on the first call, and shared afterwards.
const TypeInfo& FlatSprite::Type() {
    static const auto info = TypeInfo::Define<FlatSprite, Behaviour>("FlatSprite")
                                 .Field("width", &FlatSprite::width)
                                 .Field("height", &FlatSprite::height)
                                 .Field("color", &FlatSprite::color);
    return info;
}

}  // namespace Engine
