// The OpenGL render device: framebuffers for the screen and the render textures, meshes uploaded once, a lit
// colour program for renderers, a glyph program for texts and a copy program for blits.
#include "engine/rendering/gl/GlRenderer.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GuiFont.h"
#include "engine/gui/GuiPanel.h"
#include "engine/gui/GuiSprite.h"
#include "engine/gui/GuiText.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Graphics.h"
#include "engine/rendering/GraphicsSettings.h"
#include "engine/rendering/Light.h"
#include "engine/rendering/LineRenderer.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Mesh.h"
#include "engine/rendering/MeshFilter.h"
#include "engine/rendering/ParticleSystem.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/Shader.h"
#include "engine/rendering/Texture.h"
#include "engine/rendering/TrailRenderer.h"
#include "engine/rendering/gl/GlBillboards.h"
#include "engine/rendering/gl/GlContext.h"
#include "engine/rendering/gl/GlProgram.h"
#include "engine/rendering/gl/GlReplacementPrograms.h"
#include "engine/rendering/gl/GlShaderPrograms.h"
#include "engine/rendering/gl/GlSurfacePrograms.h"
#include "engine/rendering/gl/GlyphAtlas.h"

namespace Engine {

// An off-screen framebuffer with a colour texture and a depth buffer. The same type serves the
// screen, the render textures in `_targets` and the captured pictures in `_stills`. The destructor
// makes GL calls, so a Target has to be destroyed while the context still exists.
struct GlRenderer::Target {
    Ref<Texture> texture;  // null for the screen
    int width = 0;
    int height = 0;
    GLuint framebuffer = 0;
    GLuint color = 0;
    GLuint depth = 0;

    // Frees the old objects first, so a change of size discards the picture instead of scaling it.
    // The new framebuffer is left bound, which is why callers bind the one they want afterwards.
    // Sizes come in through ClampSize and are therefore at least 1.
    void Make(int w, int h) {
        Free();
        width = w;
        height = h;
        glGenTextures(1, &color);
        glBindTexture(GL_TEXTURE_2D, color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // GL's default minifying filter expects mipmaps. None are made here, so without this
        // setting the texture would be incomplete and could not be sampled. Clamping at the edges
        // keeps a linear sample at the border from mixing in the opposite side.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        // A fresh target reads as opaque black, not as whatever the driver left there.
        glClearColor(0, 0, 0, 1);
        glClearDepth(1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // The handles go back to zero so that a second call does nothing. Make relies on this when it
    // calls Free before anything exists, and so does the destructor. The width and height keep
    // their old values.
    void Free() {
        if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
        if (color) glDeleteTextures(1, &color);
        if (depth) glDeleteRenderbuffers(1, &depth);
        framebuffer = color = depth = 0;
    }
    ~Target() { Free(); }
};

// The CPU side of one line's strip. It is kept between frames so that its mesh keeps one instance
// id, the key under which Upload files the buffers; a new Mesh each time would leave an entry
// behind for every camera and frame.
struct GlRenderer::LineStrip {
    Ref<LineRenderer> line;  // the strip goes with its renderer
    Mesh mesh;
};

// The buffers of one uploaded mesh. The two counts are those of the source mesh at the time of the
// upload, not of the triangles kept, because Upload compares them with the mesh to see whether its
// copy is out of date.
struct GlRenderer::GpuMesh {
    Ref<Mesh> mesh;
    std::size_t vertexCount = 0;
    std::size_t indexCount = 0;
    GLuint vao = 0, vbo = 0, ebo = 0;
    std::vector<std::pair<int, int>> subMeshes;  // first index and index count of each sub-mesh's kept triangles

    ~GpuMesh() {
        if (ebo) glDeleteBuffers(1, &ebo);
        if (vbo) glDeleteBuffers(1, &vbo);
        if (vao) glDeleteVertexArrays(1, &vao);
    }
};

namespace {

// The plain surface: the material's colour and texture, lit per pixel, with the planar mirror's image or the
// surroundings' colour mixed in for a reflective one.
constexpr const char* LitDeclarations = R"(
in vec3 worldPosition;
in vec3 worldNormal;
in vec2 uv;
uniform vec4 color;
uniform bool textured;
uniform sampler2D mainTexture;
uniform bool lit;
uniform int reflection;          // 0: none; 1: the planar mirror image; 2: the surroundings' colour
uniform sampler2D reflectionTexture;
uniform vec4 viewportRect;       // the target's pixels the view covers: x, y, width, height
uniform vec3 surroundings;
const float Reflectivity = 0.25;
out vec4 fragment;
)";
// The zero-normal test comes before `Lighting`, which would otherwise normalize a vector without
// length. The reflection is mixed in after the lighting, so shadowed parts still reflect: a base
// of 0.8 under light 0.5 gives 0.4, and a mirror image of 1.0 mixed in at 0.25 raises that to
// 0.55. Alpha passes through unchanged.
constexpr const char* LitBody = R"(
void main() {
    vec4 base = textured ? color * texture(mainTexture, uv) : color;
    if (!lit || dot(worldNormal, worldNormal) < 1e-8) { fragment = base; return; }
    vec3 light = Lighting(worldPosition, worldNormal);
    vec3 shaded = base.rgb * light;
    // The mirror camera shares this view's projection, so its image lines up with this view pixel for pixel.
    if (reflection == 1)
        shaded = mix(shaded, texture(reflectionTexture, (gl_FragCoord.xy - viewportRect.xy) / viewportRect.zw).rgb,
                     Reflectivity);
    else if (reflection == 2)
        shaded = mix(shaded, surroundings, Reflectivity);
    fragment = vec4(shaded, base.a);
}
)";

// Used both for texts in the scene and for the immediate-mode GUI. The matrix alone decides what
// the positions mean: the text's own units in DrawText, screen pixels in DrawGui.
constexpr const char* TextVertex = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 tint;
uniform mat4 modelViewProjection;
out vec2 atlasUv;
out vec4 glyphColor;
void main() {
    atlasUv = uv;
    glyphColor = tint;
    gl_Position = modelViewProjection * vec4(position, 0.0, 1.0);
}
)";

// The atlas keeps a glyph's coverage in its red channel. It scales alpha and not colour, so glyph
// edges come out smooth only while alpha blending is on; DrawTexts and DrawGui both enable it
// first.
constexpr const char* TextFragment = R"(#version 330 core
in vec2 atlasUv;
in vec4 glyphColor;
uniform sampler2D atlas;
out vec4 fragment;
void main() {
    float coverage = texture(atlas, atlasUv).r;
    fragment = vec4(glyphColor.rgb, glyphColor.a * coverage);
}
)";

constexpr const char* BlitFragment = R"(#version 330 core
in vec2 uv;
uniform sampler2D source;
out vec4 fragment;
void main() { fragment = texture(source, uv); }
)";

// Paired with the blit's vertex stage, this fills whatever the viewport and scissor allow. DrawGui
// draws its panels with it, and Blit falls back on it for a shader that has no program.
constexpr const char* ColorFragment = R"(#version 330 core
uniform vec4 color;
out vec4 fragment;
void main() { fragment = color; }
)";

// Gives -1 for a name the linked program does not use. GL ignores uniform calls at location -1, so
// callers do not have to check whether a uniform survived linking.
GLint At(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

// Writes to the program in use, so `glUseProgram(program)` must come before it. The matrix is
// stored column by column as GL expects, hence no transposing.
void SetMatrix(GLuint program, const char* name, const Matrix4x4& m) {
    glUniformMatrix4fv(At(program, name), 1, GL_FALSE, &m[0][0]);
}

// A framebuffer attachment needs at least one pixel each way, so a size of 0, as a minimised
// window may report, becomes 1.
int ClampSize(int value) { return std::clamp(value, 1, GlRenderer::MaxTargetSize); }

// A colour never set reads as transparent black; such a material draws in a neutral grey so its shape still shows.
constexpr Color UnsetColor{0.62f, 0.62f, 0.62f, 1};

// With no material the grey is returned untinted; with an unset main colour the grey stands in and
// the tint still applies. A main value of 0.8 under a tint of 0.5 stays 0.8, and under 0.25 it
// becomes 0.4. An all-zero tint counts as unset, since multiplying by it would make the material
// vanish.
Color MaterialColor(const Material* material) {
    if (!material) return UnsetColor;
    Color color = material->GetColor(Material::MainColor);
    if (color == Color{0, 0, 0, 0}) color = UnsetColor;
    // A tint multiplies by twice its value, so its grey middle leaves the colour as it is.
    const Color tint = material->GetColor("_TintColor");
    if (tint != Color{0, 0, 0, 0}) color *= tint * 2.0f;
    return color;
}

// `rfind` with position 0 can match only at the start, so a prefix further along the name does not
// count. No material means lit. DrawRenderers overrides the answer for a material whose shader has
// a surface program.
bool IsUnlit(const Material* material) {
    if (!material) return false;
    const std::string& shader = material->shaderName;
    return shader.rfind("Unlit/", 0) == 0 || shader.rfind("GUI", 0) == 0 || shader.rfind("Gui", 0) == 0 ||
           shader.rfind("Effects/", 0) == 0 || shader.rfind("Hidden/", 0) == 0 || shader == "Level/Sky" ||
           shader.rfind("Particles/", 0) == 0;
}

// Masking with 31 keeps the shift within the 32 bits of the mask, as a longer shift is undefined;
// layer 33 is thus tested as bit 1. The object must not be null.
bool InMask(std::uint32_t mask, const SceneObject* object) {
    return (mask & (1u << (static_cast<unsigned>(object->layer()) & 31u))) != 0;
}

// The fade the toolkit's panels give an object: the product of the alphas of the panels on it and its parents.
float PanelAlpha(const SceneObject* object) {
    // Each panel's alpha is clamped before it is multiplied in, so one above 1 cannot undo a
    // parent's fade. Panels at 0.5 on the object and 0.5 on its parent give 0.25; with no panels,
    // or a null object, the result is 1.
    float alpha = 1;
    for (const Transform* t = object ? object->transform() : nullptr; t; t = t->parent())
        if (const GuiPanel* panel = t->sceneObject()->GetComponent<GuiPanel>()) alpha *= std::clamp(panel->alpha(), 0.0f, 1.0f);
    return alpha;
}

// A light packed as the `Lighting` shader reads it: `position.w` tells a direction (0) from a
// place (1), `color.a` holds the range and `spot.w` the cone's cosine. The culling mask stays on
// the CPU, where it selects the lights for each layer.
struct SceneLight {
    Vector4 position;
    Vector4 color;
    Vector4 spot;
    std::uint32_t cullingMask = 0;
};

// One draw, recorded while the scene is gathered and issued after sorting. A `batch` of 0 or more
// means billboards, a `surface` means that program, and otherwise the lit program draws the mesh
// or the sprite quad. The pointers are borrowed, so what they point to must stay put until
// DrawRenderers ends.
struct DrawItem {
    const void* mesh = nullptr;  // GpuMesh, or null for a sprite's quad
    int first = 0;
    int count = 0;
    Matrix4x4 model{1};
    Color color;
    bool lit = true;
    std::uint32_t lightMask = ~0u;
    int layerBit = 0;
    GLuint texture = 0;  // a sprite's picture: a render texture the device drew
    Vector4 uvRect{0, 0, 1, 1};
    int reflection = 0;  // as the lit program's uniform
    float distance = 0;  // from the camera, for back-to-front order of transparent draws
    int batch = -1;           // a trail's or particle system's batch of billboards
    unsigned distortion = 0;  // the frame's copy such a batch bends, for a distortion material
    const GlSurfacePrograms::Program* surface = nullptr;  // a surface shader's program, with its material
    const Material* material = nullptr;
    bool blended = false;  // drawn over what is behind whatever its colour's alpha
};

// A reflective material (one that takes the mirror image "_ReflectionPlaneTex") shows the planar image while the
// "PLANAR_REFLECTION" keyword is on, the surroundings' colour in place of a cube map while "CUBEMAP_REFLECTION" is,
// on the material or globally; otherwise nothing.
int ReflectionOf(const Material* material, bool hasPlanarImage) {
    // The planar keyword wins over the cube map's. With it on but no image at hand the result is
    // 0, not a fall back to the surroundings' colour; this is also what surfaces get while the
    // mirror image itself is being drawn.
    if (!material || !material->HasProperty("_ReflectionPlaneTex")) return 0;
    const auto on = [material](const char* keyword) {
        return material->IsKeywordEnabled(keyword) || Shader::IsKeywordEnabled(keyword);
    };
    if (on("PLANAR_REFLECTION")) return hasPlanarImage ? 1 : 0;
    if (on("CUBEMAP_REFLECTION")) return 2;
    return 0;
}

}  // namespace

// The context has to exist before Setup, whose first step already compiles shaders. On failure the
// half-built renderer is destroyed by its unique_ptr, `error` says why and the caller gets null.
std::unique_ptr<GlRenderer> GlRenderer::Create(std::string& error) {
    std::unique_ptr<GlRenderer> renderer(new GlRenderer());
    renderer->_context = GlContext::Create(error);
    if (!renderer->_context) return nullptr;
    if (!renderer->Setup(error)) return nullptr;
    return renderer;
}

// Differs from Create only in the context it asks for. Drawing still goes to the off-screen
// `_screen` target and reaches the window when Present copies it there.
std::unique_ptr<GlRenderer> GlRenderer::CreateWindowed(const std::string& title, int width, int height,
                                                       std::string& error) {
    std::unique_ptr<GlRenderer> renderer(new GlRenderer());
    renderer->_context = GlContext::CreateWindowed(title, width, height, error);
    if (!renderer->_context) return nullptr;
    if (!renderer->Setup(error)) return nullptr;
    return renderer;
}

// Stretches the screen target over the window's drawable, so the two may differ in size, as on a
// high-density display. Proportions are not kept. Without a window it does nothing, and the
// picture can still be had through ReadScreen.
void GlRenderer::Present(int drawableWidth, int drawableHeight) {
    if (!_context->windowed()) return;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, drawableWidth, drawableHeight);
    // The scissor test cuts both the clear and the framebuffer copy, so a rectangle left enabled
    // would let only part of the picture through.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (_screen && _screen->framebuffer) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, _screen->framebuffer);
        glBlitFramebuffer(0, 0, _screen->width, _screen->height, 0, 0, drawableWidth, drawableHeight,
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    _context->Swap();
}

// Builds all that the draw methods take for granted: programs, atlas and the two vertex arrays. It
// stops at the first failure with the reason in `error`, and what was made by then is left to the
// destructor.
bool GlRenderer::Setup(std::string& error) {
    // One program for each number of lights from 0 to MaxLights, so that entry `count` loops over
    // exactly that many. The uniform locations are looked up once here because DrawRenderers sets
    // many of them for each draw, and a lookup by name each time would be costly.
    for (int count = 0; count <= MaxLights; ++count) {
        LitProgram& lit = _litPrograms[count];
        if (!(lit.program = GlProgram::Link(
                  GlProgram::MeshVertex, GlProgram::LitFragment(std::to_string(count), LitDeclarations, LitBody).c_str(),
                  error)))
            return false;
        const GLuint program = lit.program;
        lit.model = At(program, "model");
        lit.viewProjection = At(program, "viewProjection");
        lit.uvRect = At(program, "uvRect");
        lit.color = At(program, "color");
        lit.textured = At(program, "textured");
        lit.mainTexture = At(program, "mainTexture");
        lit.lit = At(program, "lit");
        lit.reflection = At(program, "reflection");
        lit.reflectionTexture = At(program, "reflectionTexture");
        lit.viewportRect = At(program, "viewportRect");
        lit.surroundings = At(program, "surroundings");
        lit.ambient = At(program, "ambient");
        lit.cameraPosition = At(program, "cameraPosition");
        lit.lightPosition = At(program, "lightPosition");
        lit.lightColor = At(program, "lightColor");
        lit.lightSpot = At(program, "lightSpot");
    }
    if (!(_textProgram = GlProgram::Link(TextVertex, TextFragment, error))) return false;
    if (!(_blitProgram = GlProgram::Link(GlProgram::BlitVertex, BlitFragment, error))) return false;
    if (!(_colorProgram = GlProgram::Link(GlProgram::BlitVertex, ColorFragment, error))) return false;
    _programs = std::make_unique<GlShaderPrograms>();
    if (!_programs->Build(error)) return false;
    _surfaces = std::make_unique<GlSurfacePrograms>();
    if (!_surfaces->Build(error)) return false;
    _billboards = std::make_unique<GlBillboards>();
    if (!_billboards->Build(error)) return false;
    _replacements = std::make_unique<GlReplacementPrograms>();
    if (!_replacements->Build(error)) return false;
    _atlas = GlyphAtlas::Create({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                 "/usr/share/fonts/TTF/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf"},
                                error);
    // Both text paths use the atlas without checking it, so the device does not come up without
    // one.
    if (!_atlas) return false;

    // A unit quad from (0, 0) to (1, 1), two triangles: sprites centre it, blits stretch it over the target.
    const float quad[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
    // This vertex array enables attribute 0 alone. With attribute 1 off, the lit program reads the
    // constant normal that the sprite draw sets, and the same quad serves blits and panels, whose
    // vertex stage needs corners only.
    glGenVertexArrays(1, &_quadVao);
    glBindVertexArray(_quadVao);
    glGenBuffers(1, &_quadVbo);
    glBindBuffer(GL_ARRAY_BUFFER, _quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);

    glGenVertexArrays(1, &_textVao);
    glBindVertexArray(_textVao);
    glGenBuffers(1, &_textVbo);
    glBindBuffer(GL_ARRAY_BUFFER, _textVbo);
    // Eight floats, 32 bytes, make a vertex: position at byte 0, atlas coordinate at 8, tint at
    // 16. DrawText and AppendGuiText write their floats in this order and the draws divide by 8,
    // so a change here has to be made in all of them. The buffer is filled later; refilling it
    // keeps these pointers valid.
    constexpr GLsizei Stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, Stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, Stride, reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, Stride, reinterpret_cast<void*>(4 * sizeof(float)));
    glBindVertexArray(0);
    EnsureScreen();
    return true;
}

// Runs while `_context` is still alive, since members are destroyed only after this body; that is
// why the GL objects are released by hand here. The device is uninstalled first so that
// `RenderDevice::current()` no longer gives out one that is being taken apart.
GlRenderer::~GlRenderer() {
    if (RenderDevice::current() == this) RenderDevice::Install(nullptr);
    _meshes.clear();
    _lines.clear();
    _targets.clear();
    _stills.clear();
    _screen.reset();
    _atlas.reset();
    for (LitProgram& lit : _litPrograms)
        if (lit.program) glDeleteProgram(std::exchange(lit.program, 0));
    if (_textProgram) glDeleteProgram(_textProgram);
    if (_blitProgram) glDeleteProgram(_blitProgram);
    if (_colorProgram) glDeleteProgram(_colorProgram);
    _programs.reset();
    _surfaces.reset();
    _billboards.reset();
    _replacements.reset();
    if (_quadVbo) glDeleteBuffers(1, &_quadVbo);
    if (_quadVao) glDeleteVertexArrays(1, &_quadVao);
    if (_textVbo) glDeleteBuffers(1, &_textVbo);
    if (_textVao) glDeleteVertexArrays(1, &_textVao);
}

const std::string& GlRenderer::deviceName() const { return _context->rendererName(); }

// Waits until GL has completed the commands issued so far, where a flush would merely send them
// on.
void GlRenderer::Finish() { glFinish(); }

// Reading the count also resets it, so two readers would each see only part of the draws. Clears
// and framebuffer copies are not counted.
int GlRenderer::TakeDrawCalls() {
    const int calls = _drawCalls;
    _drawCalls = 0;
    return calls;
}

// Called first by the methods that use the screen target, so the target exists and has the current
// size from there on. The size is checked at each call, the sweep below runs once a frame. A
// change of size blanks the screen, because Make starts it afresh.
void GlRenderer::EnsureScreen() {
    const int w = ClampSize(Screen::width());
    const int h = ClampSize(Screen::height());
    if (!_screen) _screen = std::make_unique<Target>();
    if (_screen->width != w || _screen->height != h) _screen->Make(w, h);
    // Once a frame: framebuffers and meshes of objects destroyed since are let go, and the frame's lights and
    // texts are listed (nothing is destroyed before the frame ends, so the lists hold for all its cameras).
    if (Time::frameCount() != _frame) {
        _frame = Time::frameCount();
        std::erase_if(_targets, [](const auto& entry) { return !entry.second->texture; });
        std::erase_if(_stills, [](const auto& entry) { return !entry.second->texture; });
        std::erase_if(_meshes, [](const auto& entry) { return !entry.second->mesh; });
        std::erase_if(_lines, [](const auto& entry) { return !entry.second->line; });
        const std::vector<Light*> lights = FindObjectsOfType<Light>();
        // What is fixed for the frame is the list alone. Whether a light is enabled, where it
        // stands and how strong it is are read again for each camera in DrawRenderers.
        _lights.assign(lights.begin(), lights.end());
        const std::vector<GuiText*> texts = FindObjectsOfType<GuiText>();
        _texts.assign(texts.begin(), texts.end());
    }
}

// Null stands for the screen, which EnsureScreen must have made already. For a render texture the
// target is created on first use, unlike in PictureOf, which just looks. The map holds
// unique_ptrs, so the returned pointer survives later insertions, until the texture is destroyed
// and the frame's sweep drops the entry.
GlRenderer::Target* GlRenderer::TargetOf(RenderTexture* texture) {
    if (!texture) return _screen.get();
    std::unique_ptr<Target>& target = _targets[texture->GetInstanceID()];
    if (!target) {
        target = std::make_unique<Target>();
        target->texture = texture;
    }
    const int w = ClampSize(texture->width);
    const int h = ClampSize(texture->height);
    // A new Target has size 0 and ClampSize gives at least 1, so this comparison also triggers the
    // first allocation.
    if (target->width != w || target->height != h) target->Make(w, h);
    return target.get();
}

// Rebuilds the strip for one eye position, hence once per camera. The vertices are in world space
// whatever space the line's points use, so it is drawn with an identity model matrix. The mesh
// belongs to `_lines` and the next call for the same line overwrites it. Fewer than two points
// leave it empty.
const Mesh* GlRenderer::LineMesh(const LineRenderer& line, const Vector3& eye) {
    std::unique_ptr<LineStrip>& strip = _lines[line.GetInstanceID()];
    if (!strip) {
        strip = std::make_unique<LineStrip>();
        strip->line = const_cast<LineRenderer*>(&line);
    }
    Mesh* mesh = &strip->mesh;
    mesh->vertices.clear();
    mesh->triangles.clear();
    const std::vector<Vector3>& points = line.positions();
    const Matrix4x4 toWorld = line.sceneObject()->transform()->localToWorldMatrix();
    std::vector<Vector3> world;
    for (const Vector3& p : points) world.push_back(line.useWorldSpace ? p : Vector3(toWorld * Vector4(p, 1)));
    // Closing the loop repeats the first point: three points become four, and so three segments.
    // Two points are left open, as closing them would only retrace the one segment.
    if (line.loop && world.size() > 2) world.push_back(world.front());
    const std::size_t segments = world.size() < 2 ? 0 : world.size() - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        const Vector3 a = world[i], b = world[i + 1];
        // The width follows the segment's index, not the length travelled. With a start width of
        // 0.4, an end width of 0.2 and two segments, the middle point has t = 0.5 and width 0.3,
        // so the strip reaches 0.15 to either side of it.
        const float t0 = static_cast<float>(i) / static_cast<float>(segments);
        const float t1 = static_cast<float>(i + 1) / static_cast<float>(segments);
        const float w0 = (line.startWidth + (line.endWidth - line.startWidth) * t0) * 0.5f;
        const float w1 = (line.startWidth + (line.endWidth - line.startWidth) * t1) * 0.5f;
        // Across the segment, square to the way to the eye, so the strip faces it.
        Vector3 across = Cross(b - a, eye - (a + b) * 0.5f);
        // A segment without length, or one that points straight at the eye, has no sideways
        // direction, and normalizing its near-zero cross product would spoil the vertices. It is
        // left out.
        if (glm::length(across) < 1e-6f) continue;
        across = glm::normalize(across);
        // Each segment brings its own four vertices, so neighbouring segments are not joined at
        // their corners. `first` is taken before the insertion and numbers the new vertices
        // `first` to `first + 3`.
        const int first = static_cast<int>(mesh->vertices.size());
        mesh->vertices.insert(mesh->vertices.end(), {a - across * w0, a + across * w0, b + across * w1, b - across * w1});
        mesh->triangles.insert(mesh->triangles.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
    return mesh;
}

// Reuses the GPU copy while the vertex and index counts match. An edit that keeps both counts is
// not noticed, so whoever makes one must pass `changed`, as the line path does. A new upload
// destroys the old GpuMesh, and pointers from an earlier call for the same mesh die with it.
GlRenderer::GpuMesh* GlRenderer::Upload(const Mesh& mesh, bool changed) {
    std::unique_ptr<GpuMesh>& gpu = _meshes[mesh.GetInstanceID()];
    if (gpu && !changed && gpu->vertexCount == mesh.vertices.size() && gpu->indexCount == mesh.triangles.size())
        return gpu.get();
    gpu = std::make_unique<GpuMesh>();
    gpu->mesh = const_cast<Mesh*>(&mesh);
    gpu->vertexCount = mesh.vertices.size();
    gpu->indexCount = mesh.triangles.size();
    const std::size_t n = mesh.vertices.size();
    // Normals are used only when there is one per vertex. A list of another length is treated as
    // absent, and the zeros written here are then replaced by face normals below.
    const bool hasNormals = mesh.normals.size() == n;
    std::vector<float> vertices;
    vertices.reserve(n * 6);
    for (std::size_t i = 0; i < n; ++i) {
        const Vector3& p = mesh.vertices[i];
        const Vector3 normal = hasNormals ? mesh.normals[i] : Vector3{0, 0, 0};
        vertices.insert(vertices.end(), {p.x, p.y, p.z, normal.x, normal.y, normal.z});
    }
    // Only whole triangles whose indices name vertices of the mesh are kept.
    std::vector<GLuint> indices;
    indices.reserve(mesh.triangles.size());
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        const std::vector<int>& list = mesh.GetTriangles(s);
        const int first = static_cast<int>(indices.size());
        for (std::size_t t = 0; t + 2 < list.size(); t += 3) {
            const int a = list[t], b = list[t + 1], c = list[t + 2];
            // An index outside the vertices would make the GPU read beyond the buffer. In a mesh
            // of 4 vertices a triangle naming index 4 is dropped whole. The loop's `t + 2` test
            // drops leftovers in the same way: 7 indices make two triangles.
            if (a < 0 || b < 0 || c < 0 || static_cast<std::size_t>(std::max({a, b, c})) >= n) continue;
            if (!hasNormals) {
                // Without normals each vertex takes its triangle's face normal, so the shape still shades.
                const Vector3 face = Normalize(Cross(mesh.vertices[b] - mesh.vertices[a], mesh.vertices[c] - mesh.vertices[a]));
                // Six floats make a vertex and its normal begins at the fourth, so vertex 2's
                // normal lies at 15 to 17. A vertex shared by several triangles keeps the normal
                // of the last one in the list.
                for (int v : {a, b, c})
                    for (int k = 0; k < 3; ++k) vertices[static_cast<std::size_t>(v) * 6 + 3 + k] = face[k];
            }
            indices.insert(indices.end(), {static_cast<GLuint>(a), static_cast<GLuint>(b), static_cast<GLuint>(c)});
        }
        // A range is recorded even when no triangle was kept, with count 0. That keeps sub-mesh
        // numbers in step with the material slots; callers skip the empty ones.
        gpu->subMeshes.emplace_back(first, static_cast<int>(indices.size()) - first);
    }
    glGenVertexArrays(1, &gpu->vao);
    glBindVertexArray(gpu->vao);
    glGenBuffers(1, &gpu->vbo);
    glBindBuffer(GL_ARRAY_BUFFER, gpu->vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glGenBuffers(1, &gpu->ebo);
    // The element buffer binding is stored in the vertex array, so it has to be made while this
    // one is bound. Unbinding the array afterwards keeps later buffer bindings from changing it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu->ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    return gpu.get();
}

// Answers 0 for a texture the device has neither drawn to nor captured into, and callers take 0 to
// mean there is no picture. It creates nothing, so asking about an unknown texture leaves the maps
// as they are.
unsigned GlRenderer::PictureOf(const Texture* texture) const {
    if (!texture) return 0;
    const int id = texture->GetInstanceID();
    if (const auto found = _targets.find(id); found != _targets.end()) return found->second->color;
    if (const auto found = _stills.find(id); found != _stills.end()) return found->second->color;
    return 0;
}

// The copy stays on the GPU: it lands in a still filed under the texture's id, where PictureOf
// finds it, and `into` itself gets no pixel data. Parts of the still outside the copied rectangle
// keep what an earlier capture left there, or the black of a fresh target.
void GlRenderer::ReadPixels(Texture2D& into, RenderTexture* source, const Rect& rect, int x, int y) {
    EnsureScreen();
    const Target* from = _screen.get();
    if (source) {
        const auto found = _targets.find(source->GetInstanceID());
        if (found == _targets.end()) return;  // nothing was drawn there to read
        from = found->second.get();
    }
    std::unique_ptr<Target>& still = _stills[into.GetInstanceID()];
    if (!still) {
        still = std::make_unique<Target>();
        still->texture = &into;
    }
    const int w = ClampSize(into.width);
    const int h = ClampSize(into.height);
    if (still->width != w || still->height != h) still->Make(w, h);
    // Only the part of the rectangle inside both the source and the texture is copied.
    const int sx = std::clamp(static_cast<int>(std::lround(rect.x)), 0, from->width);
    const int sy = std::clamp(static_cast<int>(std::lround(rect.y)), 0, from->height);
    const int dx = std::clamp(x, 0, w);
    const int dy = std::clamp(y, 0, h);
    // The narrowest of three limits: the width asked for, what is left of the source, and what is
    // left of the texture. Asking for 200 pixels from x 700 of an 800-wide source, into a 256-wide
    // texture at 0, copies 100.
    const int cw = std::min({static_cast<int>(std::lround(rect.width)), from->width - sx, w - dx});
    const int ch = std::min({static_cast<int>(std::lround(rect.height)), from->height - sy, h - dy});
    if (cw <= 0 || ch <= 0) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from->framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, still->framebuffer);
    glDisable(GL_SCISSOR_TEST);
    // Source and destination rectangles have the same size, so nearest filtering copies pixel for
    // pixel.
    glBlitFramebuffer(sx, sy, sx + cw, sy + ch, dx, dy, dx + cw, dy + ch, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Picks the target and viewport, clears as the camera asks, then draws either the replacement pass
// or the renderers with the texts over them. On the screen a camera keeps to its pixel rectangle;
// on a render texture it fills the whole target. The framebuffer and viewport set here are what
// the draw methods work in.
void GlRenderer::DrawCamera(Camera& camera, RenderTexture* target, const Shader* replacement,
                            const std::string& replacementTag) {
    EnsureScreen();
    Target* into = TargetOf(target);
    int x = 0, y = 0, w = into->width, h = into->height;
    if (!target) {
        const Rect r = camera.pixelRect();
        x = std::clamp(static_cast<int>(std::lround(r.x)), 0, into->width);
        y = std::clamp(static_cast<int>(std::lround(r.y)), 0, into->height);
        w = std::clamp(static_cast<int>(std::lround(r.width)), 0, into->width - x);
        h = std::clamp(static_cast<int>(std::lround(r.height)), 0, into->height - y);
        // A camera with no area on the screen leaves before anything is touched, even its clear.
        if (w == 0 || h == 0) return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, into->framebuffer);
    if (!target && _screenStarted != _frame) {
        // The first camera of a frame on the screen starts from black, as a display's fresh buffer does: where no
        // camera clears colour (the title's menu camera clears depth only), the last frame's picture would stay
        // under this one's, a dismissed menu's words still showing beneath the next.
        _screenStarted = _frame;
        // `glClear` heeds the scissor but not the viewport. It is off here so that the whole
        // screen goes black, and on again below so that the camera's own clear stays inside its
        // rectangle.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glViewport(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    GLbitfield clear = 0;
    // A skybox camera is cleared to its background colour, just like a solid one.
    switch (camera.clearFlags) {
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor:
            clear = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
            break;
        case CameraClearFlags::Depth:
            clear = GL_DEPTH_BUFFER_BIT;
            break;
        case CameraClearFlags::Nothing:
            break;
    }
    const Color background = camera.backgroundColor;
    glClearColor(background.r, background.g, background.b, 1);
    glClearDepth(1);
    // Clearing depth has no effect while depth writes are off, so the mask must be on before the
    // clear.
    glDepthMask(GL_TRUE);
    if (clear) glClear(clear);

    const Matrix4x4 view = camera.worldToCameraMatrix();
    const Matrix4x4 projection = camera.projectionMatrix();
    glDisable(GL_CULL_FACE);
    // A flat view keeps what lies on its clip planes (the toolkit puts its sprites and texts there), with the depth
    // clamped, rather than cutting it away.
    if (camera.orthographic) glEnable(GL_DEPTH_CLAMP);
    else glDisable(GL_DEPTH_CLAMP);
    if (replacement) {
        DrawReplaced(camera, projection * view, *replacement, replacementTag);
    } else {
        DrawRenderers(camera, view, projection);
        DrawTexts(camera, projection * view);
    }
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

// Works in three steps: gather lights and draw items, sort them, issue the draws. Nothing is drawn
// while gathering, because the order depends on all the items and the billboards must be uploaded
// first. The bound framebuffer and viewport are read back from GL, so the caller must have set
// them.
void GlRenderer::DrawRenderers(Camera& camera, const Matrix4x4& view, const Matrix4x4& projection) {
    const std::uint32_t mask = camera.cullingMask;
    const Vector3 eye = camera.sceneObject()->transform()->position();

    std::vector<SceneLight> lights;
    for (const Ref<Light>& held : _lights) {
        const Light* light = held.get();
        if (!light || !light->isActiveAndEnabled() || light->intensity <= 0) continue;
        const Transform* t = light->sceneObject()->transform();
        SceneLight l;
        const Color c = light->color;
        // Intensity is folded into the colour, as the shader has no separate factor for it: colour
        // 0.5 at intensity 2 is sent as 1.0. The fourth component is free for the range.
        l.color = Vector4{c.r * light->intensity, c.g * light->intensity, c.b * light->intensity, light->range};
        if (light->type == LightType::Directional) {
            const Vector3 along = t->forward();
            l.position = Vector4{along.x, along.y, along.z, 0};
        } else {
            const Vector3 at = t->position();
            l.position = Vector4{at.x, at.y, at.z, 1};
        }
        const Vector3 axis = t->forward();
        // The shader compares cosines, and the angle spans the whole cone, so half of it is used:
        // 60 degrees gives cos 30, about 0.866. The -2 lies below the shader's threshold of -1.5,
        // which switches the cone test off for other lights.
        const float cone =
            light->type == LightType::Spot ? std::cos(glm::radians(std::clamp(light->spotAngle, 1.0f, 179.0f)) * 0.5f) : -2.0f;
        l.spot = Vector4{axis.x, axis.y, axis.z, cone};
        l.cullingMask = light->cullingMask;
        lights.push_back(l);
    }
    // Directional lights first: they reach everything, so they are the last to be dropped past the limit.
    std::stable_sort(lights.begin(), lights.end(),
                     [](const SceneLight& a, const SceneLight& b) { return a.position.w < b.position.w; });

    GLuint planarImage = PictureOf(Shader::GetGlobalTexture("_ReflectionPlaneTex"));
    // The mirror image is never read while it is being drawn.
    GLint drawingInto = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                          &drawingInto);
    // Sampling a texture attached to the framebuffer being drawn is undefined in GL. With the
    // image set to 0, ReflectionOf returns no planar reflection for this view.
    if (static_cast<GLuint>(drawingInto) == planarImage) planarImage = 0;
    std::vector<DrawItem> opaque;
    std::vector<DrawItem> transparent;
    // Column 3 of the model matrix is its translation, so distance is measured to the item's
    // origin and not to its nearest point. An alpha just short of 1 still counts as opaque;
    // `blended` sends trails and particles to the transparent list whatever `color` holds.
    const auto add = [&](DrawItem item) {
        item.distance = glm::length(Vector3(item.model[3]) - eye);
        (item.blended || item.color.a < 0.999f ? transparent : opaque).push_back(item);
    };
    // The first two rows of the view's rotation are the camera's right and up axes in the world.
    // Matrices are indexed column first, so a row is picked by varying the first index.
    _billboards->Begin(eye, Vector3{view[0][0], view[1][0], view[2][0]}, Vector3{view[0][1], view[1][1], view[2][1]});
    // A renderer is drawn in the first form that fits: sprite, line, trail, particles, then mesh.
    // The earlier branches leave the loop body with `continue`, so their order decides when an
    // object could be drawn in more than one way.
    for (Renderer* renderer : Renderer::live()) {
        SceneObject* object = renderer->sceneObject();
        // A flat view's sprites lie on its camera's plane, which the frustum test places outside its near plane;
        // they are drawn with the depth clamped, as its texts are.
        const bool flatSprite = camera.orthographic && object && object->GetComponent<GuiSprite>();
        if (!object || (!renderer->isVisible() && !flatSprite) || !InMask(mask, object)) continue;
        const Matrix4x4 model = object->transform()->localToWorldMatrix();
        const int layerBit = static_cast<int>(static_cast<unsigned>(object->layer()) & 31u);
        if (const GuiSprite* sprite = object->GetComponent<GuiSprite>()) {
            if (sprite->IsHidden() || sprite->width() <= 0 || sprite->height() <= 0) continue;
            // The sprite's quad is centred on its object; with no picture it shows its colour.
            DrawItem item;
            // Read from right to left: the unit quad is scaled to the sprite's size, moved back by
            // half of it, then placed by the object. At width 100 its x runs 0 to 1, then 0 to
            // 100, then -50 to 50.
            item.model = model * glm::translate(Matrix4x4{1}, Vector3{-sprite->width() / 2, -sprite->height() / 2, 0}) *
                         glm::scale(Matrix4x4{1}, Vector3{sprite->width(), sprite->height(), 1});
            Color color = sprite->color();
            const Material* material = renderer->sharedMaterial();
            if (material && material->HasProperty(Material::MainColor)) {
                const Color own = material->GetColor(Material::MainColor);
                if (own != Color{0, 0, 0, 0}) color *= own;
            }
            // A picture the device drew (a captured still) shows; a texture without pixels leaves the colour.
            if (const GLuint picture = material ? PictureOf(material->mainTexture()) : 0) {
                item.texture = picture;
                const Rect uv = sprite->uvRect();
                item.uvRect = Vector4{uv.x, uv.y, uv.width, uv.height};
            }
            // The fade goes into alpha before the item is added, so a sprite that is fading moves
            // to the transparent list by itself, and one that has faded out costs no draw.
            color.a *= PanelAlpha(object);
            if (color.a <= 0) continue;
            item.color = color;
            item.lit = false;
            item.layerBit = layerBit;
            item.count = 6;
            add(item);
            continue;
        }
        if (const auto* line = dynamic_cast<const LineRenderer*>(renderer)) {
            // A line is a flat strip in its colours' middle, drawn unlit (a tracer glows).
            const Mesh* strip = LineMesh(*line, eye);
            if (strip->triangles.empty()) continue;
            // The strip was just rebuilt for this eye and often has the same counts as before, so
            // the upload has to be forced or the last camera's strip would be drawn.
            GpuMesh* gpu = Upload(*strip, true);
            DrawItem item;
            item.mesh = gpu;
            item.first = 0;
            item.count = gpu->subMeshes.empty() ? 0 : gpu->subMeshes[0].second;
            item.color = (line->startColor + line->endColor) * 0.5f;
            // MaterialColor answers grey for an unset colour. Asking for the property first keeps
            // a material without a main colour from dulling the line.
            if (const Material* material = renderer->sharedMaterial(); material && material->HasProperty(Material::MainColor))
                item.color *= MaterialColor(material);
            item.lit = false;
            item.layerBit = layerBit;
            add(item);
            continue;
        }
        if (const auto* trail = dynamic_cast<const TrailRenderer*>(renderer)) {
            // A trail glows unlit in its own colours, fading along its length.
            DrawItem item;
            item.batch = _billboards->AddTrail(*trail);
            if (item.batch < 0) continue;
            item.model = model;
            item.blended = true;
            add(item);
            continue;
        }
        const MeshFilter* filter = object->GetComponent<MeshFilter>();
        // A mesh filter takes precedence: with one on the object, its particle system is not
        // looked at here.
        const ParticleSystem* system = filter ? nullptr : object->GetComponent<ParticleSystem>();
        if (system && system->isActiveAndEnabled()) {
            // The renderer beside a particle system draws its live particles, one quad each, in one call.
            const Material* material = renderer->sharedMaterial();
            DrawItem item;
            if (material && material->shaderName == GlBillboards::DistortionShader) {
                // A lens over the frame's copy; with no copy published there is nothing behind it to bend.
                item.distortion = PictureOf(Shader::GetGlobalTexture("_FrameBuffer"));
                if (!item.distortion) continue;
            }
            // The buffer is a member so that its memory is reused from one system and frame to the
            // next. The material's colour is multiplied into these copies, which leaves the
            // system's own particles as they were.
            _particles.clear();
            system->GetParticles(_particles);
            if (material && material->HasProperty(Material::MainColor) && !item.distortion)
                for (ParticleSystem::Particle& p : _particles) p.color *= MaterialColor(material);
            item.batch = _billboards->AddParticles(_particles);
            if (item.batch < 0) continue;
            item.model = model;
            item.blended = true;
            add(item);
            continue;
        }
        const Mesh* mesh = filter ? filter->sharedMesh() : nullptr;
        // A skinned mesh is drawn in its object's current pose (the bones move the objects it hangs from).
        if (!mesh)
            if (const auto* skinned = dynamic_cast<const SkinnedMeshRenderer*>(renderer)) mesh = skinned->sharedMesh.get();
        if (!mesh || mesh->vertices.empty()) continue;
        GpuMesh* gpu = Upload(*mesh);
        // One item per sub-mesh, so an object with a solid and a see-through part has them in
        // different lists, each with its own material.
        for (std::size_t s = 0; s < gpu->subMeshes.size(); ++s) {
            if (gpu->subMeshes[s].second == 0) continue;
            // A sub-mesh beyond the material list takes the renderer's `sharedMaterial`. An empty
            // slot inside the list does not: its material stays null, and it is drawn lit in
            // neutral grey.
            const Material* material =
                s < renderer->sharedMaterials.size() ? renderer->sharedMaterials[s].get() : renderer->sharedMaterial();
            DrawItem item;
            item.mesh = gpu;
            item.first = gpu->subMeshes[s].first;
            item.count = gpu->subMeshes[s].second;
            item.model = model;
            item.color = MaterialColor(material);
            item.lit = !IsUnlit(material);
            item.reflection = ReflectionOf(material, planarImage != 0);
            item.layerBit = layerBit;
            // A surface program takes the place of the lit one. Finding it sets `lit` even where
            // IsUnlit matched the shader's name, and the material is kept because the program
            // reads it at draw time.
            if (material) item.surface = _surfaces->Find(material->shaderName);
            if (item.surface) {
                item.material = material;
                item.lit = true;
            }
            add(item);
        }
    }
    // Meshes queued for this frame go through the same lists. They take the lit program without
    // looking for a surface program or a reflection. One queued for a particular camera is skipped
    // by the others, and one with no camera is drawn by each whose mask admits its layer.
    for (const QueuedMeshDraw& queued : Graphics::queuedDraws()) {
        const Mesh* mesh = queued.mesh.get();
        if (!mesh || mesh->vertices.empty() || !(mask & (1u << (static_cast<unsigned>(queued.layer) & 31u)))) continue;
        if (queued.camera && queued.camera.get() != &camera) continue;
        GpuMesh* gpu = Upload(*mesh);
        // A negative sub-mesh number means the first, while one past the end is skipped.
        const std::size_t s = static_cast<std::size_t>(std::max(queued.subMesh, 0));
        if (s >= gpu->subMeshes.size() || gpu->subMeshes[s].second == 0) continue;
        DrawItem item;
        item.mesh = gpu;
        item.first = gpu->subMeshes[s].first;
        item.count = gpu->subMeshes[s].second;
        item.model = queued.matrix;
        item.color = MaterialColor(queued.material.get());
        item.lit = !IsUnlit(queued.material.get());
        item.layerBit = queued.layer & 31;
        add(item);
    }
    // Near opaque things first, so the depth test spares the pixels they hide from the far ones' shading.
    std::stable_sort(opaque.begin(), opaque.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.distance < b.distance; });
    // Blending needs what lies behind to be in the picture already, so these go farthest first.
    // The sort is stable, so items at equal distance keep the order they were gathered in and do
    // not swap between runs.
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
    // Has to follow the last AddTrail or AddParticles and precede the first Draw, since the
    // batches were only collected until now.
    _billboards->Upload();

    const Color ambient = RenderSettings::ambientLight();
    GLint viewport[4] = {0, 0, 1, 1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The lit program of the lights that reach a layer; each program used gets this view's settings once.
    const LitProgram* lit = nullptr;
    // -1 equals no layer, so the first lit draw loads its lights. `prepared` has one bit per light
    // count: bit 3 is set once the program for three lights has had this view's settings.
    int loadedLayer = -1;
    unsigned prepared = 0;
    // Draws that follow one another on the same layer skip all of this. On a change of layer the
    // lights are sent again even if the program stays the same: two layers with two lights each
    // share one program but may be lit by different lights.
    const auto loadLights = [&](int layerBit) {
        if (loadedLayer == layerBit) return;
        loadedLayer = layerBit;
        std::vector<Vector4> position, color, spot;
        for (const SceneLight& l : lights) {
            if (!(l.cullingMask & (1u << layerBit))) continue;
            // Directional lights were sorted to the front, so it is the later point and spot
            // lights that fall away. This also keeps the count within the shader's arrays and the
            // table of programs.
            if (position.size() == MaxLights) break;
            position.push_back(l.position);
            color.push_back(l.color);
            spot.push_back(l.spot);
        }
        const auto count = static_cast<GLsizei>(position.size());
        lit = &_litPrograms[count];
        glUseProgram(lit->program);
        // These values are the same for the whole view, and a GL program keeps its uniforms while
        // others are in use, so one load per program and DrawRenderers call is enough.
        if (!(prepared & (1u << count))) {
            prepared |= 1u << count;
            const Matrix4x4 viewProjection = projection * view;
            glUniformMatrix4fv(lit->viewProjection, 1, GL_FALSE, &viewProjection[0][0]);
            glUniform3f(lit->ambient, ambient.r, ambient.g, ambient.b);
            glUniform3f(lit->cameraPosition, eye.x, eye.y, eye.z);
            glUniform1i(lit->mainTexture, 0);
            glUniform1i(lit->reflectionTexture, 1);
            // The shader divides the pixel's position by this size to find its place in the mirror
            // image, hence at least 1. In a view starting at x 400 and 400 wide, pixel 600 reads
            // the image at 0.5.
            glUniform4f(lit->viewportRect, static_cast<float>(viewport[0]), static_cast<float>(viewport[1]),
                        static_cast<float>(std::max(viewport[2], 1)), static_cast<float>(std::max(viewport[3], 1)));
            glUniform3f(lit->surroundings, ambient.r, ambient.g, ambient.b);
        }
        // With no lights the vectors are empty and have no first element to point at; the program
        // for zero lights needs none of these arrays.
        if (count) {
            glUniform4fv(lit->lightPosition, count, &position[0][0]);
            glUniform4fv(lit->lightColor, count, &color[0][0]);
            glUniform4fv(lit->lightSpot, count, &spot[0][0]);
        }
    };
    // The mirror image goes on unit 1, where the lit programs' `reflectionTexture` looks for it.
    // Unit 0 is made active again because the sprites' pictures are bound there.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, planarImage);
    glActiveTexture(GL_TEXTURE0);
    const Matrix4x4 viewProjection = projection * view;
    // Draws what the lit program cannot: billboard batches and surface programs. For a surface the
    // lights are chosen by the same mask and limit as in `loadLights`, so it is lit by the same
    // lights as a plain mesh on its layer.
    const auto drawOwn = [&](const DrawItem& item) {
        if (item.batch >= 0) {
            if (item.distortion) _billboards->DrawDistortion(item.batch, viewProjection, item.distortion);
            else _billboards->Draw(item.batch, viewProjection);
        } else {
            std::vector<Vector4> position, color, spot;
            for (const SceneLight& l : lights) {
                if (!(l.cullingMask & (1u << item.layerBit))) continue;
                if (position.size() == MaxLights) break;
                position.push_back(l.position);
                color.push_back(l.color);
                spot.push_back(l.spot);
            }
            // `packed` points into the vectors above, so it is good only until this block ends and
            // must be rebuilt for the next item.
            GlSurfacePrograms::Lights packed;
            packed.count = static_cast<int>(position.size());
            packed.position = position.empty() ? nullptr : &position[0][0];
            packed.color = color.empty() ? nullptr : &color[0][0];
            packed.spot = spot.empty() ? nullptr : &spot[0][0];
            packed.ambient = ambient;
            packed.eye = eye;
            _surfaces->Use(*item.surface, *item.material, item.model, viewProjection, item.color, item.lit, packed);
            glBindVertexArray(static_cast<const GpuMesh*>(item.mesh)->vao);
            // With an element buffer bound, the last argument is an offset in bytes and not a
            // pointer: a sub-mesh starting at index 36 begins at byte 144, four bytes to an index.
            glDrawElements(GL_TRIANGLES, item.count, GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<std::uintptr_t>(item.first) * sizeof(GLuint)));
        }
        ++_drawCalls;
        loadedLayer = -1;  // the next lit draw takes its program again
    };
    // Each uniform a mesh or sprite can change is set again for each item. Items with different
    // layers may share a program, so a value left out here would linger from the draw before.
    const auto draw = [&](const DrawItem& item) {
        if (item.batch >= 0 || item.surface) return drawOwn(item);
        loadLights(item.layerBit);
        glUniformMatrix4fv(lit->model, 1, GL_FALSE, &item.model[0][0]);
        glUniform4f(lit->color, item.color.r, item.color.g, item.color.b, item.color.a);
        glUniform1i(lit->lit, item.lit ? 1 : 0);
        glUniform1i(lit->textured, item.texture ? 1 : 0);
        glUniform4f(lit->uvRect, item.uvRect.x, item.uvRect.y, item.uvRect.z, item.uvRect.w);
        glUniform1i(lit->reflection, item.reflection);
        if (item.texture) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, item.texture);
        }
        if (item.mesh) {
            glBindVertexArray(static_cast<const GpuMesh*>(item.mesh)->vao);
            glDrawElements(GL_TRIANGLES, item.count, GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<std::uintptr_t>(item.first) * sizeof(GLuint)));
        } else {
            // The quad's positions feed the position attribute; its normal attribute reads as zero: unlit.
            glBindVertexArray(_quadVao);
            glVertexAttrib3f(1, 0, 0, 0);
            glDrawArrays(GL_TRIANGLES, 0, 6);
        }
        ++_drawCalls;
    };
    glEnable(GL_DEPTH_TEST);
    // Less-or-equal lets a later draw at the same depth show, as for coplanar things; plain less
    // would keep the earlier one.
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    for (const DrawItem& item : opaque) draw(item);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent items are still tested against the opaque ones' depth but do not write their
    // own, so they cannot hide one another. Writing is turned on again at the end, or the next
    // depth clear would do nothing.
    glDepthMask(GL_FALSE);
    for (const DrawItem& item : transparent) draw(item);
    glDepthMask(GL_TRUE);
}

// Draws the scene's meshes with programs chosen by the replacement shader, without lights or
// texts. Masks, visibility and queued draws follow the same rules as in DrawRenderers. The draws
// are collected first so that the blended ones can be put last; within each group they keep their
// order, with no sorting by distance.
void GlRenderer::DrawReplaced(Camera& camera, const Matrix4x4& viewProjection, const Shader& replacement,
                              const std::string& tag) {
    struct Draw {
        const GpuMesh* mesh;
        int first, count;
        Matrix4x4 model;
        const Material* material;
        const GlReplacementPrograms::Program* program;
    };
    const std::uint32_t mask = camera.cullingMask;
    const Vector3 eye = camera.sceneObject()->transform()->position();
    std::vector<Draw> draws;
    // The material's matched sub-shader names the program; a sub-shader with no program draws nothing.
    const auto add = [&](const Mesh& mesh, int subMesh, const Material* material, const Matrix4x4& model) {
        // A negative answer means no sub-shader matches this material, and such a mesh is absent
        // from the picture. The upload comes after both lookups, so meshes that will not be drawn
        // cost none.
        const int sub = replacement.SubShaderFor(material, tag);
        if (sub < 0) return;
        const GlReplacementPrograms::Program* program =
            _replacements->Find(replacement.name(), replacement.subShaders[static_cast<std::size_t>(sub)]);
        if (!program) return;
        GpuMesh* gpu = Upload(mesh);
        const auto s = static_cast<std::size_t>(subMesh);
        if (s >= gpu->subMeshes.size() || gpu->subMeshes[s].second == 0) return;
        draws.push_back({gpu, gpu->subMeshes[s].first, gpu->subMeshes[s].second, model, material, program});
    };
    // Meshes only: sprites, lines and texts have no replacement form.
    for (Renderer* renderer : Renderer::live()) {
        SceneObject* object = renderer->sceneObject();
        if (!object || !renderer->isVisible() || !InMask(mask, object) || object->GetComponent<GuiSprite>() ||
            dynamic_cast<const LineRenderer*>(renderer))
            continue;
        const MeshFilter* filter = object->GetComponent<MeshFilter>();
        const Mesh* mesh = filter ? filter->sharedMesh() : nullptr;
        if (!mesh)
            if (const auto* skinned = dynamic_cast<const SkinnedMeshRenderer*>(renderer)) mesh = skinned->sharedMesh.get();
        if (!mesh || mesh->vertices.empty()) continue;
        const Matrix4x4 model = object->transform()->localToWorldMatrix();
        for (int s = 0; s < mesh->subMeshCount(); ++s) {
            const auto slot = static_cast<std::size_t>(s);
            add(*mesh, s,
                slot < renderer->sharedMaterials.size() ? renderer->sharedMaterials[slot].get() : renderer->sharedMaterial(),
                model);
        }
    }
    for (const QueuedMeshDraw& queued : Graphics::queuedDraws()) {
        const Mesh* mesh = queued.mesh.get();
        if (!mesh || mesh->vertices.empty() || !(mask & (1u << (static_cast<unsigned>(queued.layer) & 31u)))) continue;
        if (queued.camera && queued.camera.get() != &camera) continue;
        add(*mesh, std::max(queued.subMesh, 0), queued.material.get(), queued.matrix);
    }
    // What covers the picture first, then what is drawn over it by its alpha.
    std::stable_partition(draws.begin(), draws.end(), [](const Draw& d) { return !d.program->blend; });
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
    for (const Draw& d : draws) {
        _replacements->Use(*d.program, d.material, d.model, viewProjection, eye);
        glBindVertexArray(d.mesh->vao);
        // A plain mesh goes through this once, a blended one twice, and each time counts as a draw
        // call.
        const auto drawMesh = [&] {
            glDrawElements(GL_TRIANGLES, d.count, GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<std::uintptr_t>(d.first) * sizeof(GLuint)));
            ++_drawCalls;
        };
        if (d.program->blend) {
            // Its depth first, so only its nearest surface glows: a body's far side adds nothing over its near one.
            glDisable(GL_BLEND);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            drawMesh();
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glEnable(GL_BLEND);
            // The second pass runs the same vertices through the same program and matrices, so its
            // nearest fragments come out at exactly the depth the first pass stored, and only they
            // pass the equality test. The comparison has to be put back afterwards, or the next
            // mesh would find no equal depth to match.
            glDepthFunc(GL_EQUAL);
            drawMesh();
            glDepthFunc(GL_LEQUAL);
        } else {
            glDisable(GL_BLEND);
            drawMesh();
        }
    }
    glDisable(GL_BLEND);
}

// Drawn after the renderers with the depth test off, so texts lie over the camera's whole picture,
// in list order and not by distance. The program, atlas, blending and vertex array set here stay
// in force for the DrawText calls. With no text to draw it returns before changing any GL state.
void GlRenderer::DrawTexts(Camera& camera, const Matrix4x4& viewProjection) {
    std::vector<GuiText*> texts;
    for (const Ref<GuiText>& held : _texts)
        if (GuiText* text = held.get();
            text && text->isActiveAndEnabled() && text->font && InMask(camera.cullingMask, text->sceneObject()))
            texts.push_back(text);
    if (texts.empty()) return;
    glUseProgram(_textProgram);
    glUniform1i(At(_textProgram, "atlas"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _atlas->texture());
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(_textVao);
    for (const GuiText* text : texts) DrawText(*text, viewProjection);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

// Turns a text's layout into quads in its own units and draws them in one call. It relies on
// DrawTexts for the GL state and uploads its own matrix and vertices. A text without characters,
// or faded out by its panels, is skipped.
void GlRenderer::DrawText(const GuiText& text, const Matrix4x4& viewProjection) {
    const GuiTextLayout& layout = text.layout();
    const GuiFont* font = text.font.get();
    if (layout.characters.empty() || !font) return;
    const float fade = PanelAlpha(text.sceneObject());
    if (fade <= 0) return;
    // Glyph pixels to the text's units: the font's em is its size, scaled by the text's character size.
    const float scale = font->size * text.characterSize / static_cast<float>(GlyphAtlas::PixelSize);
    std::vector<float> quads;
    // Six corners of eight floats each make 48 per character. Blanks add none, so this is an upper
    // bound.
    quads.reserve(layout.characters.size() * 48);
    const auto drawn = [this](const GuiTextCharacter& c) {
        const AtlasGlyph& glyph = _atlas->Glyph(c.character);
        return glyph.present && glyph.width > 0;
    };
    // The font table's advances are not the atlas font's: some narrow letters get a far wider cell (a capital I),
    // and a glyph centred in each cell would float apart from its neighbours. So each line (from its first drawn
    // character to its last, blanks within it included) is set with the atlas's own advances in the span the layout
    // gives it, placed there as the text is aligned: its letters and its words keep the atlas font's spacing. A line
    // the atlas sets wider than its span is fitted to it, half by narrowing its glyphs and half by drawing its
    // letters closer together, evenly, so neither shows much.
    const float slack = text.alignment == TextAlignment::Left     ? 0.0f
                        : text.alignment == TextAlignment::Center ? 0.5f
                                                                  : 1.0f;
    const std::vector<GuiTextCharacter>& characters = layout.characters;
    // Each round sets one line, a run of characters with equal `y`. `end` then serves as the next
    // start; the trailing blanks cut from the span are not drawn and so are stepped over by the
    // test below.
    for (std::size_t first = 0; first < characters.size();) {
        if (!drawn(characters[first])) {
            ++first;
            continue;
        }
        std::size_t end = first + 1;
        while (end < characters.size() && characters[end].y == characters[first].y) ++end;
        while (end - first > 1 && !drawn(characters[end - 1])) --end;  // trailing blanks are no part of the span
        const float spanStart = characters[first].x;
        // Measured from the left of the first drawn character to the end of the last one's
        // advance: a line starting at 0 whose last letter sits at 30 with advance 10 spans 40.
        const float span = characters[end - 1].x + characters[end - 1].advance - spanStart;
        float natural = 0;
        for (std::size_t i = first; i < end; ++i)
            natural += _atlas->Glyph(characters[i].character).advance * scale * text.characterSpacing;
        // A single character is never fitted, since it has no gaps to tighten and the division by
        // their number would be by zero.
        const bool fitted = natural > span && end - first > 1;
        // For a natural width of 120, a span of 100 and six characters, the glyphs are narrowed by
        // 110/120 to take 110, and each of the five gaps loses 2, which brings the line to 100.
        const float narrow = fitted ? (natural + span) * 0.5f / natural : 1.0f;
        const float tighten = fitted ? (natural - span) * 0.5f / static_cast<float>(end - first - 1) : 0.0f;
        // A fitted line fills its span and starts at its left. Otherwise the spare room is shared
        // out by the alignment: 80 in a span of 100 starts 10 in when centred and 20 in when set
        // to the right.
        float pen = fitted ? spanStart : spanStart + (span - natural) * slack;
        for (std::size_t i = first; i < end; ++i) {
            const GuiTextCharacter& c = characters[i];
            const AtlasGlyph& glyph = _atlas->Glyph(c.character);
            const float left = pen + static_cast<float>(glyph.left) * scale * narrow;
            // Here y grows upwards, so the bottom is the top minus the height. AppendGuiText works
            // in screen pixels with y growing downwards, and its signs are the other way round.
            const float top = c.y + static_cast<float>(glyph.top) * scale;
            const float right = left + static_cast<float>(glyph.width) * scale * narrow;
            const float bottom = top - static_cast<float>(glyph.height) * scale;
            // The pen moves before the test for blanks, so a space inside a line still takes its
            // room.
            pen += glyph.advance * scale * text.characterSpacing * narrow - tighten;
            if (!glyph.present || glyph.width == 0) continue;  // a blank: its advance alone
            const float corners[6][4] = {{left, bottom, glyph.u0, glyph.v1}, {right, bottom, glyph.u1, glyph.v1},
                                         {right, top, glyph.u1, glyph.v0},   {left, bottom, glyph.u0, glyph.v1},
                                         {right, top, glyph.u1, glyph.v0},   {left, top, glyph.u0, glyph.v0}};
            for (const auto& corner : corners)
                quads.insert(quads.end(), {corner[0], corner[1], corner[2], corner[3], c.color.r, c.color.g,
                                           c.color.b, c.color.a * fade});
        }
        first = end;
    }
    if (quads.empty()) return;
    const Matrix4x4 model = text.sceneObject()->transform()->localToWorldMatrix();
    // Each text has its own transform, so the matrix is set per text and texts are not merged into
    // one draw.
    SetMatrix(_textProgram, "modelViewProjection", viewProjection * model);
    glBindBuffer(GL_ARRAY_BUFFER, _textVbo);
    // Giving the buffer new storage each time, instead of writing into the old, lets the driver
    // keep the previous text's vertices for a draw that has not run yet.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(float)), quads.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads.size() / 8));
    ++_drawCalls;
}

namespace {
// The immediate-mode GUI's look: its text's em in screen pixels, and the panels behind boxes and buttons.
constexpr float GuiTextPixels = 16;
constexpr Color GuiBoxColor{0.12f, 0.12f, 0.14f, 0.85f};
constexpr Color GuiButtonColor{0.28f, 0.28f, 0.32f, 0.92f};
constexpr Color GuiTextColor{0.95f, 0.95f, 0.95f, 1};
}  // namespace

// Appends vertices and draws nothing, so DrawGui can collect all its texts into one call. `y` is
// the top of the first line. The text breaks at newlines alone: `width` serves for centring and
// does not wrap or clip.
void GlRenderer::AppendGuiText(std::vector<float>& quads, const std::string& text, float x, float y, float width,
                               bool centred) {
    const float scale = GuiTextPixels / static_cast<float>(GlyphAtlas::PixelSize);
    const float lineHeight = GuiTextPixels * 1.25f;
    // Starts with one empty line so that `back()` is valid before the first newline.
    std::vector<std::u32string> lines(1);
    std::size_t position = 0;
    char32_t c = 0;
    while (GuiFont::NextCharacter(text, position, c)) {
        if (c == U'\n') lines.emplace_back();
        else lines.back().push_back(c);
    }
    // The first baseline lies one em below the top and further ones follow at 1.25 em: from y 100
    // with a 16-pixel em they are at 116, 136 and 156.
    float baseline = y + GuiTextPixels;
    for (const std::u32string& line : lines) {
        float lineWidth = 0;
        for (const char32_t c : line) lineWidth += _atlas->Glyph(c).advance * scale;
        // Each line is centred by its own width: 80 in a width of 200 starts 60 in. A line wider
        // than the space gets a negative offset and sticks out equally on both sides.
        float pen = centred ? x + (width - lineWidth) * 0.5f : x;
        for (const char32_t c : line) {
            const AtlasGlyph& glyph = _atlas->Glyph(c);
            if (glyph.present && glyph.width > 0) {
                // Pixels from the top: the bitmap's top row stands `top` above the baseline.
                const float left = pen + static_cast<float>(glyph.left) * scale;
                const float top = baseline - static_cast<float>(glyph.top) * scale;
                const float right = left + static_cast<float>(glyph.width) * scale;
                const float bottom = top + static_cast<float>(glyph.height) * scale;
                const float corners[6][4] = {{left, bottom, glyph.u0, glyph.v1}, {right, bottom, glyph.u1, glyph.v1},
                                             {right, top, glyph.u1, glyph.v0},   {left, bottom, glyph.u0, glyph.v1},
                                             {right, top, glyph.u1, glyph.v0},   {left, top, glyph.u0, glyph.v0}};
                for (const auto& corner : corners)
                    quads.insert(quads.end(), {corner[0], corner[1], corner[2], corner[3], GuiTextColor.r,
                                               GuiTextColor.g, GuiTextColor.b, GuiTextColor.a});
            }
            pen += glyph.advance * scale;
        }
        baseline += lineHeight;
    }
}

// Fills the panels while walking the elements and gathers their texts, then draws all the texts in
// one call. Texts therefore lie over every panel, also one that comes later in the list. It draws
// over the whole screen target, whatever viewport the cameras used.
void GlRenderer::DrawGui(const std::vector<GuiElement>& elements) {
    EnsureScreen();
    const int w = _screen->width, h = _screen->height;
    glBindFramebuffer(GL_FRAMEBUFFER, _screen->framebuffer);
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The panels, in the order drawn, each a scissored fill of the whole-screen quad.
    glEnable(GL_SCISSOR_TEST);
    glUseProgram(_colorProgram);
    glBindVertexArray(_quadVao);
    std::vector<float> quads;
    for (const GuiElement& element : elements) {
        const Rect& r = element.rect;
        const bool panel = element.kind == GuiElement::Kind::Box || element.kind == GuiElement::Kind::Button;
        if (panel && r.width > 0 && r.height > 0) {
            const Color& color = element.kind == GuiElement::Kind::Button ? GuiButtonColor : GuiBoxColor;
            // GUI rectangles run from the top left; GL's scissor from the bottom left.
            glScissor(static_cast<GLint>(r.x), static_cast<GLint>(static_cast<float>(h) - r.y - r.height),
                      static_cast<GLsizei>(r.width), static_cast<GLsizei>(r.height));
            glUniform4f(At(_colorProgram, "color"), color.r, color.g, color.b, color.a);
            glDrawArrays(GL_TRIANGLES, 0, 6);
            ++_drawCalls;
        }
        if (element.text.empty() || element.kind == GuiElement::Kind::Area) continue;
        if (element.kind == GuiElement::Kind::Button) {
            // A button's lines sit in the middle of it.
            const float lines = 1.0f + static_cast<float>(std::count(element.text.begin(), element.text.end(), '\n'));
            // The height of the lines, counting 1.25 em between them and one em for the last. Two
            // lines take 36 pixels, so in a button 60 high they start 12 below its top.
            const float block = GuiTextPixels * (1.25f * (lines - 1) + 1);
            AppendGuiText(quads, element.text, r.x, r.y + (r.height - block) * 0.5f, r.width, true);
        } else {
            AppendGuiText(quads, element.text, r.x, r.y, r.width, element.kind == GuiElement::Kind::Box);
        }
    }
    // The scissor still holds the last panel's rectangle and would cut the texts to it.
    glDisable(GL_SCISSOR_TEST);
    if (!quads.empty()) {
        glUseProgram(_textProgram);
        glUniform1i(At(_textProgram, "atlas"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, _atlas->texture());
        // Top 0 and bottom `h` turn the y axis over, so the quads can be given in pixels from the
        // top left, as the GUI's rectangles are.
        SetMatrix(_textProgram, "modelViewProjection",
                  glm::ortho(0.0f, static_cast<float>(w), static_cast<float>(h), 0.0f, -1.0f, 1.0f));
        glBindVertexArray(_textVao);
        glBindBuffer(GL_ARRAY_BUFFER, _textVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(float)), quads.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads.size() / 8));
        ++_drawCalls;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

// There are three ways through: without a material the source is copied as it is, with one its
// shader's passes are drawn, and if none is known the target is filled with the material's main
// colour. A material may come without a source picture. Afterwards blending is off and the depth
// test on.
void GlRenderer::Blit(Texture* source, RenderTexture* destination, Material* material, int pass) {
    EnsureScreen();
    if (source && source == destination) return;  // a draw onto itself reads what it writes
    const unsigned picture = PictureOf(source);
    if (!material && !picture) return;  // nothing drawn to copy
    // With no picture behind the source the size stays 1 by 1, so the passes do not receive a
    // zero.
    int sourceWidth = 1, sourceHeight = 1;
    // The id 0 merely fills in for a null source, which the `source` test in the condition then
    // rules out. The size is the target's own, after clamping, so it matches the picture that is
    // sampled.
    if (const auto found = _targets.find(source ? source->GetInstanceID() : 0); source && found != _targets.end()) {
        sourceWidth = found->second->width;
        sourceHeight = found->second->height;
    } else if (const auto still = _stills.find(source ? source->GetInstanceID() : 0); source && still != _stills.end()) {
        sourceWidth = still->second->width;
        sourceHeight = still->second->height;
    }
    // The passes to draw: the one asked for, or every pass of the shader in turn (-1).
    std::vector<const GlShaderPrograms::Pass*> passes;
    if (material) {
        const std::string& shader = material->shaderName;
        const int count = _programs->PassCount(shader);
        if (pass < 0)
            for (int p = 0; p < count; ++p) passes.push_back(_programs->Find(shader, p));
        else if (const GlShaderPrograms::Pass* found = _programs->Find(shader, pass))
            passes.push_back(found);
        // Serves as both the message and the key that keeps it from repeating, since a blit often
        // runs each frame. A shader with some passes is named with the missing one, so each
        // missing pass is reported once; a shader with none is reported by name alone.
        const std::string said = count ? shader + " pass " + std::to_string(pass) : shader;
        if (passes.empty() &&
            std::find(_unsupportedShaders.begin(), _unsupportedShaders.end(), said) == _unsupportedShaders.end()) {
            _unsupportedShaders.push_back(said);
            Debug::Log("GL renderer: no program for shader '" + said + "'; its blits draw its main colour");
        }
    }
    // A destination that was not drawn to before is created here, so a blit can be the first thing
    // to touch a render texture.
    Target* out = TargetOf(destination);
    int x = 0, y = 0, w = out->width, h = out->height;
    // Onto the screen inside a camera's render, the copy fills that camera's viewport.
    if (!destination) {
        if (const Camera* camera = Camera::current(); camera && !camera->targetTexture) {
            const Rect r = camera->pixelRect();
            x = std::clamp(static_cast<int>(std::lround(r.x)), 0, out->width);
            y = std::clamp(static_cast<int>(std::lround(r.y)), 0, out->height);
            w = std::clamp(static_cast<int>(std::lround(r.width)), 0, out->width - x);
            h = std::clamp(static_cast<int>(std::lround(r.height)), 0, out->height - y);
        }
    }
    if (w == 0 || h == 0) return;
    glBindFramebuffer(GL_FRAMEBUFFER, out->framebuffer);
    glViewport(x, y, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(_quadVao);
    // Lets a pass find the pictures of further textures its material names, beside the source,
    // without access to the device's maps.
    const auto lookUp = [this](const Texture* texture) { return PictureOf(texture); };
    if (!material) {
        // With blending on, the source's alpha would mix it with the old contents; off, the colour
        // and alpha arrive unchanged.
        glDisable(GL_BLEND);
        glUseProgram(_blitProgram);
        glUniform1i(At(_blitProgram, "source"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, picture);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        ++_drawCalls;
    } else if (passes.empty()) {
        glDisable(GL_BLEND);
        glUseProgram(_colorProgram);
        const Color color = material->GetColor(Material::MainColor);
        glUniform4f(At(_colorProgram, "color"), color.r, color.g, color.b, color.a);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        ++_drawCalls;
    } else {
        // Every pass reads the same source picture and draws onto the same target. A later pass
        // sees the earlier one's result only by blending over it, and a pass that does not blend
        // replaces it.
        for (const GlShaderPrograms::Pass* each : passes) {
            if (each->blend) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            } else {
                glDisable(GL_BLEND);
            }
            _programs->Use(*each, *material, picture, sourceWidth, sourceHeight, lookUp);
            glDrawArrays(GL_TRIANGLES, 0, 6);
            ++_drawCalls;
        }
    }
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    glEnable(GL_DEPTH_TEST);
}

// Gives four bytes a pixel with the bottom row first, as GL stores them; ReadScreen gives three
// and turns the rows over. A texture that was not drawn to yields an empty result and a size of 0
// by 0. Reading back waits for the GPU to finish the picture.
std::vector<std::uint8_t> GlRenderer::ReadTexture(const RenderTexture& texture, int& width, int& height) {
    width = height = 0;
    const auto found = _targets.find(texture.GetInstanceID());
    if (found == _targets.end()) return {};
    width = found->second->width;
    height = found->second->height;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, found->second->framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Reads the off-screen target and not the window, so it works without one and does not depend on
// Present. The result is tightly packed RGB, top row first, at the target's clamped size.
std::vector<std::uint8_t> GlRenderer::ReadScreen(int& width, int& height) {
    EnsureScreen();
    width = _screen->width;
    height = _screen->height;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * height * 3);
    glBindFramebuffer(GL_FRAMEBUFFER, _screen->framebuffer);
    // GL pads rows to four bytes by default. At width 5 a row is 15 bytes and would be padded to
    // 16, which would shift the rows and run past the end of the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    // GL's rows run from the bottom; a picture's from the top.
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    // Swaps rows from both ends towards the middle. At height 5 rows 0 and 4 change places, then 1
    // and 3, and the middle row stays where it is.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(rows.begin() + static_cast<std::ptrdiff_t>(y * stride),
                         rows.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride),
                         rows.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * stride));
    return rows;
}

}  // namespace Engine
