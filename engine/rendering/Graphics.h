// Graphics: drawing one texture into another, plainly or through a material's pass, and the frame's render of
// every enabled camera in depth order with their hooks.
#pragma once

namespace Engine {

class Camera;
class Material;
class RenderTexture;
class Texture;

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
};

// The engine's own: a camera going live or stopping drops the hook cache; the area's start empties the pipeline.
void InvalidateRenderHooks();
void ResetRenderPipeline();

}  // namespace Engine
