// The texture types' registration.
#include "engine/rendering/Texture.h"

#include "engine/core/TypeInfo.h"

namespace Engine {

const TypeInfo& Texture::Type() {
    static const auto info = TypeInfo::Define<Texture, DataAsset>("Texture")
                                 .Field("width", &Texture::width)
                                 .Field("height", &Texture::height);
    return info;
}

const TypeInfo& Texture2D::Type() {
    static const auto info = TypeInfo::Define<Texture2D, Texture>("Texture2D");
    return info;
}

const TypeInfo& RenderTexture::Type() {
    static const auto info = TypeInfo::Define<RenderTexture, Texture>("RenderTexture");
    return info;
}

}  // namespace Engine
