// MeshJoiner: merges the level's static mesh colliders and mesh renderers below it into combined meshes, one per
// grid cell and layer (and material, for renderers), and can undo the join.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace Engine {
class Collider;
class Material;
class Mesh;
class MeshCollider;
class Renderer;
class SceneObject;
class Transform;
}  // namespace Engine

class MeshJoiner : public Engine::Behaviour {
public:
    static constexpr const char* CombinedCollidersName = "Combined collision meshes";
    static constexpr const char* CombinedRenderersName = "Combined renderer meshes";

    class Chunk {
    public:
        Chunk(Engine::Vector3 position, int layer, Engine::Material* material, int part)
            : _position(position), _layer(layer), _material(material), _part(part) {}

        std::vector<Engine::Vector3> vertices;  // in the joiner's space, relative to _position
        std::vector<Engine::Vector3> normals;   // unit directions in the joiner's space
        std::vector<int> triangles;
        std::vector<Engine::Vector2> uv;
        std::vector<Engine::Vector2> uv1, uv2;  // both the second channel

        const Engine::Vector3& position() const { return _position; }
        int layer() const { return _layer; }
        Engine::Material* material() const { return _material.get(); }

        // "Combined mesh-(x.x, y.y, z.z)/layer[:material]"; a chunk split off a full one adds " (n)".
        std::string Name() const;
        Engine::SceneObject* CreateColliderObject(Engine::Transform* parent, std::vector<std::unique_ptr<Engine::Mesh>>& meshes);
        Engine::SceneObject* CreateRendererObject(Engine::Transform* parent, std::vector<std::unique_ptr<Engine::Mesh>>& meshes);
        Engine::SceneObject* CreateSceneObject(Engine::Transform* parent) const;
        std::unique_ptr<Engine::Mesh> CreateMesh() const;

    private:
        Engine::Vector3 _position;  // the cell's corner in the joiner's space
        int _layer;
        Engine::Ref<Engine::Material> _material;  // none for a collider chunk
        int _part;                                // 0, or the count of full chunks of this key before it
    };

    bool _joinOnStart = false;
    bool _joinColliders = false;
    bool _joinRenderers = false;
    float _chunkGridSize = 15;  // edge of a cell, joiner's local units

    bool joinOnStart() const { return _joinOnStart; }
    bool joinColliders() const { return _joinColliders; }
    bool joinRenderers() const { return _joinRenderers; }

    void JoinColliders();
    void JoinRenderers();
    void ResetColliders();
    void ResetRenderers();

    const std::vector<Engine::Ref<Engine::Renderer>>& originalRenderers() const { return _originalRenderers; }
    const std::vector<Engine::Ref<Engine::Collider>>& originalColliders() const { return _originalColliders; }

    // The cell corner of a point in the joiner's space.
    Engine::Vector3 CellOf(const Engine::Vector3& localPoint) const;

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;

private:
    Chunk& ChunkFor(std::vector<Chunk>& chunks, const Engine::Vector3& cell, int layer, Engine::Material* material,
                    std::size_t incomingVertices);
    void Append(Chunk& chunk, const Engine::Transform& object, const Engine::Mesh& mesh, const std::vector<int>& indices,
                bool withTextureCoordinates) const;
    void ResetKind(const char* childName, std::vector<std::unique_ptr<Engine::Mesh>>& meshes);

    std::vector<Engine::Ref<Engine::Renderer>> _originalRenderers;
    std::vector<Engine::Ref<Engine::Collider>> _originalColliders;
    std::vector<std::unique_ptr<Engine::Mesh>> _colliderMeshes;  // the combined meshes, kept while joined
    std::vector<std::unique_ptr<Engine::Mesh>> _rendererMeshes;
};
