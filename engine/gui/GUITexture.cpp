// The screen texture's registration.
#include "engine/gui/GUITexture.h"

#include "engine/core/TypeInfo.h"
#include "engine/rendering/Texture.h"

namespace Engine {

// Registers texture, color and the private _pixelInset vector, the last under the name pixelInset,
// in a description built once, on the first call, and shared afterwards.
const TypeInfo& GUITexture::Type() {
    static const auto info = TypeInfo::Define<GUITexture, Behaviour>("GUITexture")
                                 .Field("texture", &GUITexture::texture)
                                 .Field("color", &GUITexture::color)
                                 .Field("pixelInset", &GUITexture::_pixelInset);
    return info;
}

}  // namespace Engine
