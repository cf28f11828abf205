// Gathering static geometry into per-cell chunks, building their objects and undoing a join.
#include "rendering/MeshJoiner.h"

#include <cmath>
#include <cstdio>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/MeshCollider.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Mesh.h"
#include "engine/rendering/MeshFilter.h"
#include "engine/rendering/Renderer.h"
#include "framework/DebugUtils.h"

namespace {

// Merges static meshes below the joiner into chunks and can put the originals back. A join first
// resets its own kind, then walks the components: CellOf picks a cell from the object's position,
// ChunkFor finds or opens a chunk, and Append copies the geometry in. Each chunk then becomes an
// object under one named root, while the originals are disabled and remembered for the reset.
// Colliders and renderers follow the same path with separate lists, so either can be joined or
// reset alone.
std::string OneDecimal(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value + 0.0f));
    std::string s = text;
    // A small negative such as -0.04 rounds to "-0.0"; the sign is dropped so that zero has one
    // spelling in chunk names.
    return s == "-0.0" ? "0.0" : s;
}

}  // namespace

std::string MeshJoiner::Chunk::Name() const {
    std::string name = "Combined mesh-(" + OneDecimal(_position.x) + ", " + OneDecimal(_position.y) + ", " +
                       OneDecimal(_position.z) + ")/" + std::to_string(_layer);
    if (const Engine::Material* m = _material.get()) name += ":" + m->name();
    // The first chunk of a key has part 0 and no suffix; the next has part 1 and is named " (2)".
    if (_part > 0) name += " (" + std::to_string(_part + 1) + ")";
    return name;
}

Engine::SceneObject* MeshJoiner::Chunk::CreateSceneObject(Engine::Transform* parent) const {
    Engine::SceneObject* object = Engine::SceneObject::Create(Name());
    object->layer(_layer);
    object->transform()->SetParent(parent, false);
    // The chunk's vertices are stored relative to this position, so placing the object here puts
    // the geometry back where it belongs.
    object->transform()->localPosition(_position);
    object->transform()->localRotation(Engine::QuaternionIdentity);
    Engine::StaticObject::MarkStatic(object);
    return object;
}

std::unique_ptr<Engine::Mesh> MeshJoiner::Chunk::CreateMesh() const {
    auto mesh = std::make_unique<Engine::Mesh>(Name());
    mesh->vertices = vertices;
    mesh->normals = normals;
    mesh->triangles = triangles;
    mesh->uv = uv;
    mesh->uv2 = uv1;
    mesh->uv2 = uv2;
    // Has to follow the vertex copy, since the bounds come from the vertices; CreateRendererObject
    // copies them to the renderer.
    mesh->RecalculateBounds();
    return mesh;
}

Engine::SceneObject* MeshJoiner::Chunk::CreateColliderObject(Engine::Transform* parent,
                                                             std::vector<std::unique_ptr<Engine::Mesh>>& meshes) {
    Engine::SceneObject* object = CreateSceneObject(parent);
    // The list owns the mesh and the components are given a plain pointer. Growth of the list
    // moves the owning pointers, not the meshes, so earlier pointers stay valid.
    meshes.push_back(CreateMesh());
    Engine::Mesh* mesh = meshes.back().get();
    object->AddComponent<Engine::MeshCollider>()->sharedMesh(mesh);
    object->AddComponent<Engine::MeshFilter>()->sharedMesh(mesh);
    return object;
}

Engine::SceneObject* MeshJoiner::Chunk::CreateRendererObject(Engine::Transform* parent,
                                                             std::vector<std::unique_ptr<Engine::Mesh>>& meshes) {
    Engine::SceneObject* object = CreateSceneObject(parent);
    meshes.push_back(CreateMesh());
    Engine::Mesh* mesh = meshes.back().get();
    object->AddComponent<Engine::MeshFilter>()->sharedMesh(mesh);
    auto* renderer = object->AddComponent<Engine::MeshRenderer>();
    renderer->sharedMaterial(_material.get());
    renderer->localBounds = mesh->bounds;
    return object;
}

void MeshJoiner::Start() {
    if (!_joinOnStart) return;
    if (_joinColliders) JoinColliders();
    if (_joinRenderers) JoinRenderers();
}

Engine::Vector3 MeshJoiner::CellOf(const Engine::Vector3& p) const {
    // A grid size of zero or less falls back to 1, which avoids a division by zero.
    const float s = _chunkGridSize > 0 ? _chunkGridSize : 1.0f;
    // Rounds down, not towards zero, so cells on both sides of the origin are equally large. With
    // a size of 15, 20 falls in cell 15 and -0.5 in cell -15.
    return {std::floor(p.x / s) * s, std::floor(p.y / s) * s, std::floor(p.z / s) * s};
}

// Returns a reference into the list, which the next call may invalidate by adding a chunk, so
// callers must finish with it before asking again. Cells can be compared exactly because CellOf
// computes them the same way for each point.
MeshJoiner::Chunk& MeshJoiner::ChunkFor(std::vector<Chunk>& chunks, const Engine::Vector3& cell, int layer,
                                        Engine::Material* material, std::size_t incomingVertices) {
    // The last chunk of the key takes the mesh unless that would pass what 16-bit indices address; then a new
    // chunk of the same cell carries on.
    Chunk* last = nullptr;
    int parts = 0;
    for (Chunk& chunk : chunks)
        if (chunk.position() == cell && chunk.layer() == layer && chunk.material() == material) last = &chunk, ++parts;
    if (last && last->vertices.size() + incomingVertices <= Engine::Mesh::MaxVertices16) return *last;
    // An empty chunk takes even a mesh that passes the limit alone, as a new chunk would have no
    // more room.
    if (last && last->vertices.empty()) return *last;
    chunks.emplace_back(cell, layer, material, parts);
    return chunks.back();
}

void MeshJoiner::Append(Chunk& chunk, const Engine::Transform& object, const Engine::Mesh& mesh,
                        const std::vector<int>& indices, bool withTextureCoordinates) const {
    const Engine::Transform& joiner = *transform();
    // Read before any vertex is added, as the mesh's indices are shifted by it: with 100 vertices
    // already in the chunk, index 3 becomes 103. The whole vertex list is copied on each call, so
    // this one shift fits any sub-mesh.
    const int base = static_cast<int>(chunk.vertices.size());
    const std::size_t count = mesh.vertices.size();
    const Engine::Vector3 scale = object.lossyScale();
    const Engine::Vector3 joinerScale = joiner.lossyScale();
    for (std::size_t i = 0; i < count; ++i) {
        // Into the joiner's own space, so a moved or turned joiner keeps the geometry where it was.
        chunk.vertices.push_back(joiner.InverseTransformPoint(object.TransformPoint(mesh.vertices[i])) -
                                 chunk.position());
        Engine::Vector3 n = i < mesh.normals.size() ? mesh.normals[i] : Engine::Vector3(0);
        // A missing or zero normal stays zero, since a zero vector has no direction to normalise.
        if (Engine::SqrMagnitude(n) > 0) {
            // Normals take the inverse of each scale, then are made unit length again.
            const Engine::Vector3 world = object.rotation() * (n / scale);
            // Entering the joiner's space undoes its scale, so the normal is multiplied by that
            // scale where the object's own divided it.
            n = Engine::Normalize(Engine::Inverse(joiner.rotation()) * world * joinerScale);
        }
        chunk.normals.push_back(n);
        if (withTextureCoordinates) {
            // A mesh short of coordinates is padded, so every list stays as long as the vertex list.
            chunk.uv.push_back(i < mesh.uv.size() ? mesh.uv[i] : Engine::Vector2(0));
            const Engine::Vector2 second = i < mesh.uv2.size() ? mesh.uv2[i] : Engine::Vector2(0);
            chunk.uv1.push_back(second);
            chunk.uv2.push_back(second);
        }
    }
    for (int index : indices)
        if (index >= 0 && static_cast<std::size_t>(index) < count) chunk.triangles.push_back(index + base);
}

void MeshJoiner::ResetKind(const char* childName, std::vector<std::unique_ptr<Engine::Mesh>>& meshes) {
    for (Engine::Transform* child : transform()->children())
        if (child->sceneObject()->name() == childName) {
            // At once: a join right after must not gather the old combined geometry again.
            Engine::Object::DestroyImmediate(child->sceneObject());
            // Destroying the child changes the list being walked, so the loop must stop here; a
            // join creates just one root of this name.
            break;
        }
    // Freed only after the object is gone, because its components point at these meshes.
    meshes.clear();
}

void MeshJoiner::ResetColliders() {
    ResetKind(CombinedCollidersName, _colliderMeshes);
    // Only colliders that were enabled when joined are in this list, so one switched off
    // beforehand stays off. A reference whose collider no longer exists gives null and is skipped.
    for (const auto& collider : _originalColliders)
        if (Engine::Collider* c = collider.get()) c->enabled(true);
    _originalColliders.clear();
}

void MeshJoiner::ResetRenderers() {
    ResetKind(CombinedRenderersName, _rendererMeshes);
    for (const auto& renderer : _originalRenderers)
        if (Engine::Renderer* r = renderer.get()) r->enabled(true);
    _originalRenderers.clear();
}

void MeshJoiner::JoinColliders() {
    // Resetting first turns the originals of an earlier join back on; otherwise the enabled test
    // below would pass over them.
    ResetColliders();
    std::vector<Chunk> chunks;
    std::vector<Engine::Ref<Engine::Collider>> joined;
    for (Engine::MeshCollider* collider : GetComponentsInChildren<Engine::MeshCollider>()) {
        Engine::SceneObject* object = collider->sceneObject();
        if (collider->isTrigger() || !collider->enabled() || !Engine::StaticObject::IsStatic(object)) continue;
        if (const Engine::Mesh* mesh = collider->sharedMesh()) {
            // The object's position alone decides the cell, so a mesh is never cut at a cell
            // border and may reach beyond it.
            const Engine::Vector3 cell = CellOf(transform()->InverseTransformPoint(object->transform()->position()));
            Chunk& chunk = ChunkFor(chunks, cell, object->layer(), nullptr, mesh->vertices.size());
            Append(chunk, *object->transform(), *mesh, mesh->triangles, false);
        } else {
            DebugUtils::LogWarning("No mesh for object " + object->name());
        }
        // Also done for a collider without a mesh, which is recorded as well, so a reset enables
        // it again.
        collider->enabled(false);
        joined.emplace_back(collider);
    }
    Engine::SceneObject* root = Engine::SceneObject::Create(CombinedCollidersName);
    root->transform()->SetParent(transform(), false);
    // With no offset or turn of its own, the root shares the joiner's space, in which the chunk
    // positions are given.
    root->transform()->localPosition({0, 0, 0});
    root->transform()->localRotation(Engine::QuaternionIdentity);
    for (Chunk& chunk : chunks) chunk.CreateColliderObject(root->transform(), _colliderMeshes);
    _originalColliders = std::move(joined);
}

void MeshJoiner::JoinRenderers() {
    ResetRenderers();
    std::vector<Chunk> chunks;
    std::vector<Engine::Ref<Engine::Renderer>> joined;
    for (Engine::MeshRenderer* renderer : GetComponentsInChildren<Engine::MeshRenderer>()) {
        Engine::SceneObject* object = renderer->sceneObject();
        const Engine::MeshFilter* filter = object->GetComponent<Engine::MeshFilter>();
        if (!Engine::StaticObject::IsStatic(object) || !filter || !renderer->enabled()) continue;
        const Engine::Mesh* mesh = filter->sharedMesh();
        // Skipped before anything is recorded, so this renderer stays enabled and a reset has
        // nothing to undo.
        if (!mesh) continue;
        const Engine::Vector3 cell = CellOf(transform()->InverseTransformPoint(object->transform()->position()));
        // Each sub-mesh goes to the chunk of its own material, so a mesh with two materials adds
        // its vertices to two chunks.
        for (int j = 0; j < mesh->subMeshCount(); ++j) {
            if (static_cast<std::size_t>(j) >= renderer->sharedMaterials.size()) break;
            Engine::Material* material = renderer->sharedMaterials[static_cast<std::size_t>(j)].get();
            if (!material) continue;
            Chunk& chunk = ChunkFor(chunks, cell, object->layer(), material, mesh->vertices.size());
            Append(chunk, *object->transform(), *mesh, mesh->GetTriangles(j), true);
        }
        // Switched off once, after all its sub-meshes are gathered, so the originals are not drawn
        // over the combined copy.
        renderer->enabled(false);
        joined.emplace_back(renderer);
    }
    Engine::SceneObject* root = Engine::SceneObject::Create(CombinedRenderersName);
    root->transform()->SetParent(transform(), false);
    root->transform()->localPosition({0, 0, 0});
    root->transform()->localRotation(Engine::QuaternionIdentity);
    for (Chunk& chunk : chunks) chunk.CreateRendererObject(root->transform(), _rendererMeshes);
    _originalRenderers = std::move(joined);
}

const Engine::TypeInfo& MeshJoiner::Type() {
    static const auto info = Engine::TypeInfo::Define<MeshJoiner, Engine::Behaviour>("MeshJoiner")
                                 .Field("_joinOnStart", &MeshJoiner::_joinOnStart)
                                 .Field("_joinColliders", &MeshJoiner::_joinColliders)
                                 .Field("_joinRenderers", &MeshJoiner::_joinRenderers)
                                 .Field("_chunkGridSize", &MeshJoiner::_chunkGridSize);
    return info;
}
