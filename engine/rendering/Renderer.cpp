// The renderer's materials, own copies and bounds.
#include "engine/rendering/Renderer.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"

namespace Engine {

Material* Renderer::sharedMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials[0].get(); }

void Renderer::sharedMaterial(Material* value) {
    if (sharedMaterials.empty())
        sharedMaterials.emplace_back(value);
    else
        sharedMaterials[0] = value;
}

Material* Renderer::OwnCopy(std::size_t index) {
    Material* current = sharedMaterials[index].get();
    if (!current) return nullptr;
    for (const OwnMaterial& own : _ownMaterials)
        if (own.copy.get() == current) return current;
    // A slot given back its shared material (a swap that restores what it found) gets a fresh copy of it in the
    // object it had before, so a renderer holds one copy per material it copied, however often it swaps.
    for (OwnMaterial& own : _ownMaterials)
        if (own.source == current && !std::any_of(sharedMaterials.begin(), sharedMaterials.end(),
                                                  [&own](const auto& slot) { return slot.get() == own.copy.get(); })) {
            own.copy->CopyPropertiesFromMaterial(*current);
            own.copy->name(current->name() + " (Instance)");
            sharedMaterials[index] = own.copy.get();
            return own.copy.get();
        }
    auto copy = std::make_unique<Material>(*current);
    copy->name(current->name() + " (Instance)");
    Material* made = copy.get();
    _ownMaterials.push_back({current, std::move(copy)});
    sharedMaterials[index] = made;
    return made;
}

Material* Renderer::material() { return sharedMaterials.empty() ? nullptr : OwnCopy(0); }

std::vector<Material*> Renderer::materials() {
    std::vector<Material*> result;
    for (std::size_t i = 0; i < sharedMaterials.size(); ++i)
        result.push_back(OwnCopy(i));
    return result;
}

Bounds Renderer::bounds() const {
    const Transform* t = sceneObject()->transform();
    const Vector3 low = localBounds.min(), high = localBounds.max();
    Bounds world(t->TransformPoint(localBounds.center), Vector3(0));
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 local((corner & 1) ? high.x : low.x, (corner & 2) ? high.y : low.y,
                            (corner & 4) ? high.z : low.z);
        world.Encapsulate(t->TransformPoint(local));
    }
    return world;
}

const TypeInfo& Renderer::Type() {
    static const auto info = TypeInfo::Define<Renderer, Behaviour>("Renderer")
                                 .Field("sharedMaterials", &Renderer::sharedMaterials)
                                 .Field("_isVisible", &Renderer::_isVisible)
                                 .Field("useLightProbes", &Renderer::useLightProbes);
    return info;
}

const TypeInfo& MeshRenderer::Type() {
    static const auto info = TypeInfo::Define<MeshRenderer, Renderer>("MeshRenderer");
    return info;
}

const TypeInfo& SkinnedMeshRenderer::Type() {
    static const auto info = TypeInfo::Define<SkinnedMeshRenderer, Renderer>("SkinnedMeshRenderer")
                                 .Field("updateWhenOffscreen", &SkinnedMeshRenderer::updateWhenOffscreen);
    return info;
}

}  // namespace Engine
