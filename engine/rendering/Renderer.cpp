// The renderer's materials, own copies and bounds.
#include "engine/rendering/Renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/MeshFilter.h"

namespace Engine {

namespace {
bool SameBox(const Bounds& a, const Bounds& b) { return a.center == b.center && a.extents == b.extents; }
}  // namespace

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
    // The box's centre moved by the object's matrix, and its half-sizes spread over the world's axes by the matrix's
    // absolute values: the same box as one drawn around the eight moved corners, for one walk up the hierarchy.
    const Matrix4x4 m = sceneObject()->transform()->localToWorldMatrix();
    const Vector3 e = localBounds.extents;
    Bounds world;
    world.center = Vector3(m * Vector4(localBounds.center, 1.0f));
    for (int axis = 0; axis < 3; ++axis)
        world.extents[axis] = std::abs(m[0][axis]) * e.x + std::abs(m[1][axis]) * e.y + std::abs(m[2][axis]) * e.z;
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

void MeshRenderer::Awake() {
    Renderer::Awake();
    RefreshLocalBounds();
}

void MeshRenderer::RefreshLocalBounds() {
    MeshFilter* filter = _filter.get();
    if (!filter) {
        filter = GetComponent<MeshFilter>();
        _filter = filter;
    }
    const Mesh* mesh = filter ? filter->sharedMesh() : nullptr;
    if (!mesh) return;
    if (mesh->handle() != _boxMesh || mesh->vertices.size() != _boxVertices || !SameBox(mesh->bounds, _boxGiven)) {
        // A mesh file gives no box; a built mesh (the joiner's chunks) or one widened on purpose (the sky) has one.
        const bool given = !SameBox(mesh->bounds, Bounds());
        const Bounds box = given ? mesh->bounds : mesh->VertexBounds();
        _boxMesh = mesh->handle();
        _boxVertices = mesh->vertices.size();
        _boxGiven = mesh->bounds;
        if (SameBox(localBounds, _box) || SameBox(localBounds, Bounds())) localBounds = box;
        _box = box;
    }
}

void SkinnedMeshRenderer::Awake() {
    Renderer::Awake();
    if (localBounds.extents == Vector3(0) && localBounds.center == Vector3(0)) RecalculateBounds();
}

void SkinnedMeshRenderer::RecalculateBounds() {
    const Mesh* mesh = sharedMesh.get();
    localBounds = mesh ? mesh->VertexBounds() : Bounds();
}

const TypeInfo& SkinnedMeshRenderer::Type() {
    static const auto info = TypeInfo::Define<SkinnedMeshRenderer, Renderer>("SkinnedMeshRenderer")
                                 .Field("updateWhenOffscreen", &SkinnedMeshRenderer::updateWhenOffscreen)
                                 .Field("sharedMesh", &SkinnedMeshRenderer::sharedMesh);
    return info;
}

}  // namespace Engine
