// The pose compositions and the per-sub-mesh queueing.
#include "rendering/GraphicsUtils.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/rendering/Graphics.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/MeshFilter.h"
#include "engine/rendering/Renderer.h"

// Turns a pose and a mesh filter into queued draws, one for each sub-mesh. The two object-level
// calls gather the mesh filters of the object and its descendants and pass each to the matching
// mesh-level call, which builds the world matrix. Every path ends in DrawMeshFilter, which checks
// the material and mesh and picks the texture. No state is kept between calls, and a null object,
// filter or material queues nothing.
void GraphicsUtils::DrawSceneObjectScaled(const Engine::SceneObject* object, const Engine::Vector3& scale,
                                          Engine::Material* material, Engine::Camera* camera, int layer) {
    if (!object) return;
    for (const Engine::MeshFilter* filter : object->GetComponentsInChildren<Engine::MeshFilter>(true))
        DrawMeshScaled(filter, scale, material, camera, layer);
}

void GraphicsUtils::DrawMeshScaled(const Engine::MeshFilter* filter, const Engine::Vector3& scale,
                                   Engine::Material* material, Engine::Camera* camera, int layer) {
    if (!filter) return;
    const Engine::Transform* t = filter->transform();
    // Position and rotation stay the filter's own and only the scale is multiplied, axis by axis:
    // a lossy scale of 3 with a given scale of 2 draws at 6.
    DrawMeshFilter(filter, Engine::TRS(t->position(), t->rotation(), scale * t->lossyScale()), material, camera, layer);
}

void GraphicsUtils::DrawSceneObject(const Engine::SceneObject* object, const Engine::Vector3& position,
                                    const Engine::Quaternion& rotation, const Engine::Vector3& scale,
                                    Engine::Material* material, Engine::Camera* camera, int layer) {
    if (!object) return;
    for (const Engine::MeshFilter* filter : object->GetComponentsInChildren<Engine::MeshFilter>(true))
        DrawMeshTransformed(filter, position, rotation, scale, material, camera, layer);
}

void GraphicsUtils::DrawMeshTransformed(const Engine::MeshFilter* filter, const Engine::Vector3& position,
                                        const Engine::Quaternion& rotation, const Engine::Vector3& scale,
                                        Engine::Material* material, Engine::Camera* camera, int layer) {
    if (!filter) return;
    const Engine::Transform* t = filter->transform();
    const Engine::Matrix4x4 own = Engine::TRS(t->position(), t->rotation(), t->lossyScale());
    // The order matters: the filter's own matrix acts first, the extra one on its result. With no
    // rotation, a filter at x = 5 under an extra scale of 2 and position of 10 lands at 2 * 5 + 10
    // = 20.
    DrawMeshFilter(filter, Engine::TRS(position, rotation, scale) * own, material, camera, layer);
}

void GraphicsUtils::DrawMesh(const Engine::MeshFilter* filter, const Engine::Vector3& position,
                             const Engine::Quaternion& rotation, const Engine::Vector3& scale,
                             Engine::Material* material, Engine::Camera* camera, int layer) {
    if (!filter) return;
    DrawMeshFilter(filter, Engine::TRS(position, rotation, scale), material, camera, layer);
}

void GraphicsUtils::DrawMeshFilter(const Engine::MeshFilter* filter, const Engine::Matrix4x4& matrix,
                                   Engine::Material* material, Engine::Camera* camera, int layer) {
    if (!filter || !material) return;
    Engine::Mesh* mesh = filter->sharedMesh();
    if (!mesh) return;
    const Engine::Renderer* renderer = filter->GetComponent<Engine::Renderer>();
    // The texture is chosen anew on each pass, so one sub-mesh's texture cannot carry over to the
    // next.
    for (int i = 0; i < mesh->subMeshCount(); ++i) {
        // A renderer short of materials draws the sub-mesh with the given material's own texture.
        Engine::Texture* texture = material->mainTexture();
        // The size test must come before the indexing; an empty slot, like a missing renderer,
        // leaves the fallback texture in place.
        if (renderer && static_cast<std::size_t>(i) < renderer->sharedMaterials.size())
            if (const Engine::Material* own = renderer->sharedMaterials[static_cast<std::size_t>(i)].get())
                texture = own->mainTexture();
        Engine::Graphics::DrawMesh(mesh, matrix, material, layer, camera, i, texture);
    }
}
