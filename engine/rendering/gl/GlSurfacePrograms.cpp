// The surface shaders' GLSL: a shared vertex stage that keeps the object's own position (the noise sticks to the
// surface as the object moves), the per-pixel lighting of the device's plain surfaces, and the two thresholds.
#include "engine/rendering/gl/GlSurfacePrograms.h"

#include <epoxy/gl.h>

#include <cmath>
#include <cstdint>

#include "engine/rendering/Material.h"
#include "engine/rendering/gl/GlProgram.h"

namespace Engine {

namespace {

constexpr const char* SurfaceDeclarations = R"(
in vec3 worldPosition;
in vec3 worldNormal;
in vec3 objectPosition;
uniform vec4 color;
uniform bool lit;
uniform int lightCount;
uniform float _Dissolve;
uniform vec2 _DissolveTexScale;
uniform vec4 _EdgeColor;
out vec4 fragment;
)";

// The noise is one value per cell of the object's space, hashed from the cell's integer corner, so the device and
// the engine's own check agree bit for bit.
constexpr const char* SurfaceFunctions = R"(

float Noise(vec3 p) {
    vec3 scale = vec3(_DissolveTexScale, 0.5 * (_DissolveTexScale.x + _DissolveTexScale.y)) * CellsPerMetre;
    ivec3 cell = ivec3(floor(p * scale));
    uint h = uint(cell.x) * 73856093u ^ uint(cell.y) * 19349663u ^ uint(cell.z) * 83492791u;
    h ^= h >> 16u;
    h *= 0x7feb352du;
    h ^= h >> 15u;
    h *= 0x846ca68bu;
    h ^= h >> 16u;
    return float(h >> 8u) / 16777216.0;
}

bool OnEdge(float n) { return _Dissolve < 1.0 && n >= _Dissolve - EdgeWidth; }

vec4 Lit(vec4 base) {
    if (!lit || dot(worldNormal, worldNormal) < 1e-8) return base;
    return vec4(base.rgb * Lighting(worldPosition, worldNormal), base.a);
}
)";

// Below the threshold the surface shows; just below it the edge glows unlit; above it the surface is cut away. At 1
// every point shows and no edge is left; at 0 nothing shows.
constexpr const char* Dissolve = R"(
void main() {
    float n = Noise(objectPosition);
    if (n >= _Dissolve) discard;
    fragment = OnEdge(n) ? vec4(_EdgeColor.rgb, 1.0) : Lit(color);
}
)";

// Below the threshold the mutant's skin has grown over the normal look, with the same glowing edge; at 1 it covers
// the whole body, at 0 none of it.
const std::string MutantSkin = std::string(R"(
const vec3 MutantSkin = vec3()") + std::to_string(GlSurfacePrograms::MutantSkinColor.r) + ", " +
                               std::to_string(GlSurfacePrograms::MutantSkinColor.g) + ", " +
                               std::to_string(GlSurfacePrograms::MutantSkinColor.b) + R"();
void main() {
    float n = Noise(objectPosition);
    if (n >= _Dissolve) { fragment = Lit(color); return; }
    fragment = OnEdge(n) ? vec4(_EdgeColor.rgb, 1.0) : Lit(vec4(MutantSkin, color.a));
}
)";

struct Source {
    const char* name;
    std::string fragment;
};

const std::vector<Source>& Sources() {
    static const std::vector<Source> sources = {{"Dissolve", Dissolve}, {"MutantSkin", MutantSkin}};
    return sources;
}

std::string_view Bare(std::string_view shader) {
    constexpr std::string_view Folder = "Shaders/";
    if (shader.substr(0, Folder.size()) == Folder) shader.remove_prefix(Folder.size());
    return shader;
}

}  // namespace

GlSurfacePrograms::~GlSurfacePrograms() {
    for (const Program& program : _programs)
        if (program.program) glDeleteProgram(program.program);
}

std::vector<std::string> GlSurfacePrograms::ShaderNames() {
    std::vector<std::string> names;
    for (const Source& source : Sources()) names.emplace_back(source.name);
    return names;
}

bool GlSurfacePrograms::Build(std::string& error) {
    for (const Source& source : Sources()) {
        // The surfaces cover little of a view, so one program each takes any number of lights.
        const std::string fragment = GlProgram::LitFragment(
            "lightCount", SurfaceDeclarations,
            "const float EdgeWidth = " + std::to_string(EdgeWidth) + ";\nconst float CellsPerMetre = " +
                std::to_string(CellsPerMetre) + ";\n" + SurfaceFunctions + source.fragment);
        Program p;
        p.name = source.name;
        p.program = GlProgram::Link(GlProgram::MeshVertex, fragment.c_str(), error);
        if (!p.program) {
            error = std::string(source.name) + ": " + error;
            return false;
        }
        const auto at = [&](const char* name) { return glGetUniformLocation(p.program, name); };
        p.model = at("model");
        p.viewProjection = at("viewProjection");
        p.color = at("color");
        p.lit = at("lit");
        p.ambient = at("ambient");
        p.cameraPosition = at("cameraPosition");
        p.lightCount = at("lightCount");
        p.lightPosition = at("lightPosition");
        p.lightColor = at("lightColor");
        p.lightSpot = at("lightSpot");
        p.dissolve = at("_Dissolve");
        p.dissolveScale = at("_DissolveTexScale");
        p.edgeColor = at("_EdgeColor");
        _programs.push_back(std::move(p));
    }
    return true;
}

const GlSurfacePrograms::Program* GlSurfacePrograms::Find(std::string_view shader) const {
    const std::string_view bare = Bare(shader);
    for (const Program& program : _programs)
        if (program.name == bare) return &program;
    return nullptr;
}

void GlSurfacePrograms::Use(const Program& program, const Material& material, const Matrix4x4& model,
                            const Matrix4x4& viewProjection, const Color& color, bool lit, const Lights& lights) const {
    glUseProgram(program.program);
    glUniformMatrix4fv(program.model, 1, GL_FALSE, &model[0][0]);
    glUniformMatrix4fv(program.viewProjection, 1, GL_FALSE, &viewProjection[0][0]);
    glUniform4f(program.color, color.r, color.g, color.b, color.a);
    glUniform1i(program.lit, lit ? 1 : 0);
    glUniform3f(program.ambient, lights.ambient.r, lights.ambient.g, lights.ambient.b);
    glUniform3f(program.cameraPosition, lights.eye.x, lights.eye.y, lights.eye.z);
    glUniform1i(program.lightCount, lights.count);
    if (lights.count > 0) {
        glUniform4fv(program.lightPosition, lights.count, lights.position);
        glUniform4fv(program.lightColor, lights.count, lights.color);
        glUniform4fv(program.lightSpot, lights.count, lights.spot);
    }
    glUniform1f(program.dissolve, material.GetFloat("_Dissolve"));
    const Vector2 scale = material.GetTextureScale("_DissolveTex");
    glUniform2f(program.dissolveScale, scale.x, scale.y);
    Color edge = material.GetColor("_EdgeColor");
    if (edge == Color{0, 0, 0, 0}) edge = DefaultEdgeColor;
    glUniform4f(program.edgeColor, edge.r, edge.g, edge.b, edge.a);
}

float GlSurfacePrograms::Noise(const Vector3& objectPoint, const Vector2& scale) {
    const Vector3 s = Vector3{scale.x, scale.y, 0.5f * (scale.x + scale.y)} * CellsPerMetre;
    const auto cell = [](float v) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::floor(v))); };
    std::uint32_t h = cell(objectPoint.x * s.x) * 73856093u ^ cell(objectPoint.y * s.y) * 19349663u ^
                      cell(objectPoint.z * s.z) * 83492791u;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return static_cast<float>(h >> 8) / 16777216.0f;
}

}  // namespace Engine
