// GraphicsUtils: queues a mesh filter's mesh, or every mesh of an object, to be drawn for one frame with a given
// material, camera and layer.
#pragma once

#include "engine/math/Math.h"

namespace Engine {
class Camera;
class Material;
class MeshFilter;
class SceneObject;
}  // namespace Engine

class GraphicsUtils {
public:
    // Every mesh filter of the object and its descendants, inactive ones included, in place and scaled.
    static void DrawSceneObjectScaled(const Engine::SceneObject* object, const Engine::Vector3& scale,
                                      Engine::Material* material, Engine::Camera* camera, int layer);
    static void DrawMeshScaled(const Engine::MeshFilter* filter, const Engine::Vector3& scale,
                               Engine::Material* material, Engine::Camera* camera, int layer);
    // With an extra transform applied after each filter's own.
    static void DrawSceneObject(const Engine::SceneObject* object, const Engine::Vector3& position,
                                const Engine::Quaternion& rotation, const Engine::Vector3& scale,
                                Engine::Material* material, Engine::Camera* camera, int layer);
    static void DrawMeshTransformed(const Engine::MeshFilter* filter, const Engine::Vector3& position,
                                    const Engine::Quaternion& rotation, const Engine::Vector3& scale,
                                    Engine::Material* material, Engine::Camera* camera, int layer);
    // At the given pose only.
    static void DrawMesh(const Engine::MeshFilter* filter, const Engine::Vector3& position,
                         const Engine::Quaternion& rotation, const Engine::Vector3& scale, Engine::Material* material,
                         Engine::Camera* camera, int layer);
    // Each sub-mesh through the material, drawn with the main texture of the filter's renderer's material of that
    // sub-mesh. The texture travels with each queued draw: the shared material is left as it was.
    static void DrawMeshFilter(const Engine::MeshFilter* filter, const Engine::Matrix4x4& matrix,
                               Engine::Material* material, Engine::Camera* camera, int layer);
};
