// RenderDevice: what draws the frame's data into pixels, when a run asks for pictures. The render pipeline calls it
// where the render log records a camera's render or a blit, so a device draws exactly what the log holds; with no
// device installed nothing is drawn and nothing else changes.
#pragma once

#include <string>
#include <vector>

namespace Engine {

class Camera;
class Material;
class RenderTexture;
class Shader;
class Texture;
class Texture2D;
struct GuiElement;
struct Rect;

class RenderDevice {
public:
    virtual ~RenderDevice() = default;

    // The camera's view into the target (null: the screen), at the moment its render is logged. With a replacement
    // shader each renderer is drawn by the sub-shader its material's tag matches, or not at all.
    virtual void DrawCamera(Camera& camera, RenderTexture* target, const Shader* replacement,
                            const std::string& replacementTag) = 0;
    // The source drawn into the destination (null: the screen), through the material's pass when there is one.
    virtual void Blit(Texture* source, RenderTexture* destination, Material* material, int pass) = 0;
    // The rectangle of the source (null: the screen) read into the texture at (x, y), as ReadPixels logs it.
    virtual void ReadPixels(Texture2D& into, RenderTexture* source, const Rect& rect, int x, int y) = 0;
    // The immediate-mode GUI's elements over the screen, once every camera of the frame is drawn. A device that
    // shows no such GUI ignores them.
    virtual void DrawGui(const std::vector<GuiElement>& elements) { (void)elements; }

    // The installed device, or null (the default: headless).
    static RenderDevice* current() { return _current; }
    // Installs the device (null removes it); the caller keeps it alive while installed.
    static void Install(RenderDevice* device) { _current = device; }

private:
    static inline RenderDevice* _current = nullptr;
};

}  // namespace Engine
