// The bias written to the shared material's main texture.
#include "rendering/MipmapBias.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/Texture.h"

// Follows renderer, shared material and main texture in turn, each step yielding null once one is
// absent, and writes the configured bias only if a texture is reached. It runs once, so later
// changes to the field have no effect.
void MipmapBias::Start() {
    Engine::Renderer* renderer = GetComponent<Engine::Renderer>();
    Engine::Material* material = renderer ? renderer->sharedMaterial() : nullptr;
    Engine::Texture* texture = material ? material->mainTexture() : nullptr;
    if (texture) texture->mipMapBias = _mipmapBias;
}

const Engine::TypeInfo& MipmapBias::Type() {
    static const auto info = Engine::TypeInfo::Define<MipmapBias, Engine::Behaviour>("MipmapBias")
                                 .Field("_mipmapBias", &MipmapBias::_mipmapBias);
    return info;
}
