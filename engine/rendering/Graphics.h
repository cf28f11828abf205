// Graphics: drawing one texture into another, plainly or through a material's pass, and the frame's render of
// every enabled camera in depth order with their hooks.
#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace Engine {

class Camera;
class Material;
class Mesh;
class RenderTexture;
class Texture;

// One mesh queued for this frame's render. The texture, when set, is drawn in place of the material's main texture
// for this draw alone, so several draws through one material keep their own pictures.
struct QueuedMeshDraw {
    Ref<Mesh> mesh;
    Matrix4x4 matrix{1};
    Ref<Material> material;
    int layer = 0;
    Ref<Camera> camera;  // null: every camera
    int subMesh = 0;
    Ref<Texture> mainTexture;
};

class Graphics {
public:
    // Copies source into destination (null: the screen), which becomes the active target.
    static void Blit(Texture* source, RenderTexture* destination);
    // Draws source into destination through the material's pass (-1: all passes); the material's "_MainTex" is the
    // source.
    static void Blit(Texture* source, RenderTexture* destination, Material* material, int pass = -1);

    // Renders every enabled camera on an active object, by depth ascending (equal depths in the order they went
    // live). The engine's render phase calls it once a frame.
    static void RenderFrame();

    // Queues a mesh for the next frame render only.
    static void DrawMesh(Mesh* mesh, const Matrix4x4& matrix, Material* material, int layer, Camera* camera = nullptr,
                         int subMesh = 0, Texture* mainTexture = nullptr);
    // The draws queued since the last frame render.
    static const std::vector<QueuedMeshDraw>& queuedDraws();
};

// The engine's own: a camera going live or stopping drops the hook cache; the area's start empties the pipeline.
void InvalidateRenderHooks();
void ResetRenderPipeline();

}  // namespace Engine
