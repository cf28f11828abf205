// GlRenderer: the render device on OpenGL 3.3 core. Each camera's render draws the renderers its culling mask takes
// (their meshes in their materials' colours, lit per pixel by the scene's lights and ambient), the toolkit's sprites
// as their colour and its texts from the engine's glyph layout, into the camera's viewport of the screen or into a
// render texture's framebuffer. The screen is a framebuffer of the engine's screen size, read back as RGB.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/rendering/ParticleSystem.h"
#include "engine/rendering/RenderDevice.h"

namespace Engine {

class GlBillboards;
class GlContext;
class GlReplacementPrograms;
class GlShaderPrograms;
class GlSurfacePrograms;
class GlyphAtlas;
class GuiText;
class Light;
class LineRenderer;
class Mesh;
class RenderTexture;
class Texture;

class GlRenderer : public RenderDevice {
public:
    // Most lights a draw takes; the strongest reach first.
    static constexpr int MaxLights = 8;
    // The largest framebuffer side the device makes; a larger request is clamped.
    static constexpr int MaxTargetSize = 8192;

    ~GlRenderer() override;

    // A renderer on a fresh offscreen context, or null with the reason in `error`.
    static std::unique_ptr<GlRenderer> Create(std::string& error);
    // A renderer on a shown window's context (GlContext::CreateWindowed), or null with the reason in `error`.
    static std::unique_ptr<GlRenderer> CreateWindowed(const std::string& title, int width, int height,
                                                      std::string& error);

    void DrawCamera(Camera& camera, RenderTexture* target, const Shader* replacement,
                    const std::string& replacementTag) override;
    void Blit(Texture* source, RenderTexture* destination, Material* material, int pass) override;
    void ReadPixels(Texture2D& into, RenderTexture* source, const Rect& rect, int x, int y) override;
    // Boxes and buttons as panels with their text centred, labels as text from their top left, on the screen.
    void DrawGui(const std::vector<GuiElement>& elements) override;

    // The screen as drawn so far, top row first, 3 bytes a pixel; its size is the engine's screen size.
    std::vector<std::uint8_t> ReadScreen(int& width, int& height);

    // Shows the screen as drawn so far in the window, scaled to its drawable size, and swaps; black before anything
    // was drawn. Nothing without a window.
    void Present(int drawableWidth, int drawableHeight);
    GlContext& context() { return *_context; }

    // A render texture as the device drew it, bottom row first, 4 bytes a pixel (RGBA); empty when the device drew
    // nothing there.
    std::vector<std::uint8_t> ReadTexture(const RenderTexture& texture, int& width, int& height);

    // The blit shaders' programs, built with the device.
    const GlShaderPrograms& programs() const { return *_programs; }
    // The surface shaders' programs (dissolve, mutant skin), built with the device.
    const GlSurfacePrograms& surfacePrograms() const { return *_surfaces; }
    // The replacement shaders' programs, built with the device.
    const GlReplacementPrograms& replacementPrograms() const { return *_replacements; }

    // Waits until every draw issued so far is done (for timing a frame).
    void Finish();

    // Draw calls issued since the last call to this (a frame's cost, for benchmarks and the log).
    int TakeDrawCalls();
    const std::string& deviceName() const;

private:
    struct GpuMesh;
    struct Target;
    GlRenderer() = default;

    bool Setup(std::string& error);
    void EnsureScreen();
    Target* TargetOf(RenderTexture* texture);
    // The mesh on the device, sent again when its sizes changed or `changed` says its points moved.
    GpuMesh* Upload(const Mesh& mesh, bool changed = false);
    // A line's strip of quads facing the eye, as a mesh of the renderer's own, remade every frame.
    const Mesh* LineMesh(const LineRenderer& line, const Vector3& eye);
    // The GL texture holding what the device drew or read into the texture, or 0 when it holds nothing.
    unsigned PictureOf(const Texture* texture) const;
    void DrawRenderers(Camera& camera, const Matrix4x4& view, const Matrix4x4& projection);
    // The renderers the camera's mask takes whose material's tag the replacement shader matches, each with the
    // program of its matched sub-shader.
    void DrawReplaced(Camera& camera, const Matrix4x4& viewProjection, const Shader& replacement,
                      const std::string& tag);
    void DrawTexts(Camera& camera, const Matrix4x4& viewProjection);
    void DrawText(const GuiText& text, const Matrix4x4& viewProjection);
    // One immediate-mode text in screen pixels from the top left, each line centred in `width` or from `x`.
    void AppendGuiText(std::vector<float>& quads, const std::string& text, float x, float y, float width, bool centred);

    std::unique_ptr<GlContext> _context;
    std::unique_ptr<GlyphAtlas> _atlas;
    // A lit program and the places of its uniforms, looked up once when it is linked (-1: not in the program, which
    // GL takes as a set that does nothing).
    struct LitProgram {
        unsigned program = 0;
        int model = -1, viewProjection = -1, uvRect = -1;
        int color = -1, textured = -1, mainTexture = -1, lit = -1;
        int reflection = -1, reflectionTexture = -1, viewportRect = -1, surroundings = -1;
        int ambient = -1, cameraPosition = -1, lightPosition = -1, lightColor = -1, lightSpot = -1;
    };
    LitProgram _litPrograms[MaxLights + 1];  // the lit program for each number of lights, 0 to MaxLights
    unsigned _textProgram = 0;
    unsigned _blitProgram = 0;
    unsigned _colorProgram = 0;  // a blit through a shader with no program: the material's main colour
    std::unique_ptr<GlShaderPrograms> _programs;
    std::unique_ptr<GlReplacementPrograms> _replacements;
    unsigned _quadVao = 0, _quadVbo = 0;  // a unit quad, for sprites and blits
    unsigned _textVao = 0, _textVbo = 0;  // streamed glyph quads
    std::unique_ptr<Target> _screen;
    std::unordered_map<int, std::unique_ptr<Target>> _targets;  // render textures by instance id
    std::unordered_map<int, std::unique_ptr<Target>> _stills;   // plain textures read back into, by instance id
    std::unordered_map<int, std::unique_ptr<GpuMesh>> _meshes;  // by mesh instance id
    struct LineStrip;
    std::unordered_map<int, std::unique_ptr<LineStrip>> _lines;  // by line renderer instance id
    std::vector<std::string> _unsupportedShaders;               // each said once in the log
    int _frame = -1;                                            // the frame the lists below were made in
    int _screenStarted = -1;                                    // the frame the screen was last cleared for
    std::vector<Ref<Light>> _lights;
    std::vector<Ref<GuiText>> _texts;
    int _drawCalls = 0;
    std::unique_ptr<GlSurfacePrograms> _surfaces;
    std::unique_ptr<GlBillboards> _billboards;  // the trails and particles of the camera being drawn
    std::vector<ParticleSystem::Particle> _particles;  // one system's, reused
};

}  // namespace Engine
