// The replacement shaders' GLSL: the co-op highlight paints team-mates in the allies' green, the mutant outline
// makes prey glow for the mutant while its prey vision is up. Both shade by the rim: how edge-on the eye sees a face.
#include "engine/rendering/gl/GlReplacementPrograms.h"

#include <epoxy/gl.h>

#include "engine/rendering/Material.h"
#include "engine/rendering/Shader.h"
#include "engine/rendering/gl/GlProgram.h"

namespace Engine {

namespace {

// The rim: 0 where the face looks straight at the eye, 1 edge-on (and for a mesh without normals).
constexpr const char* Header = R"(#version 330 core
in vec3 worldPosition;
in vec3 worldNormal;
uniform vec3 cameraPosition;
out vec4 fragment;
float Rim() {
    if (dot(worldNormal, worldNormal) < 1e-8) return 1.0;
    vec3 toEye = cameraPosition - worldPosition;
    if (dot(toEye, toEye) < 1e-8) return 0.0;
    return 1.0 - abs(dot(normalize(worldNormal), normalize(toEye)));
}
)";

// The body's own colour half way to the allies' green, all the way at the rim, so a team-mate reads at a glance.
constexpr const char* CoopHighlight = R"(
uniform vec4 _Color;
const vec3 Ally = vec3(0.3, 1.0, 0.4);
void main() { fragment = vec4(mix(_Color.rgb, Ally, 0.5 + 0.5 * Rim()), 1.0); }
)";

// A warm glow over the prey, faint face-on and full at the rim, as strong as the prey vision is up (0 to 1).
constexpr const char* MutantOutline = R"(
uniform float _mutantPreyVision;
const vec3 Prey = vec3(1.0, 0.85, 0.2);
void main() { fragment = vec4(Prey, clamp(_mutantPreyVision, 0.0, 1.0) * mix(0.4, 1.0, Rim())); }
)";

struct Source {
    const char* shader;
    const char* renderType;
    const char* fragment;
    bool blend;
};

constexpr Source Sources[] = {
    {"CoopHighlight", "Opaque", CoopHighlight, false},
    {"MutantOutline", "Opaque", MutantOutline, true},
};

std::string_view Bare(std::string_view shader) {
    constexpr std::string_view Folder = "Shaders/";
    if (shader.substr(0, Folder.size()) == Folder) shader.remove_prefix(Folder.size());
    return shader;
}

}  // namespace

GlReplacementPrograms::~GlReplacementPrograms() {
    for (const Entry& entry : _entries)
        if (entry.program.program) glDeleteProgram(entry.program.program);
}

std::vector<std::string> GlReplacementPrograms::Names() {
    std::vector<std::string> names;
    for (const Source& source : Sources) names.push_back(std::string(source.shader) + "/" + source.renderType);
    return names;
}

bool GlReplacementPrograms::Build(std::string& error) {
    for (const Source& source : Sources) {
        const std::string fragment = std::string(Header) + source.fragment;
        Program program;
        program.blend = source.blend;
        program.program = GlProgram::Link(GlProgram::MeshVertex, fragment.c_str(), error);
        if (!program.program) {
            error = std::string(source.shader) + " " + source.renderType + ": " + error;
            return false;
        }
        program.model = glGetUniformLocation(program.program, "model");
        program.viewProjection = glGetUniformLocation(program.program, "viewProjection");
        program.cameraPosition = glGetUniformLocation(program.program, "cameraPosition");
        GLint count = 0;
        glGetProgramiv(program.program, GL_ACTIVE_UNIFORMS, &count);
        for (GLint i = 0; i < count; ++i) {
            char name[128] = {};
            GLint size = 0;
            GLenum type = 0;
            glGetActiveUniform(program.program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
            if (name[0] != '_' || (type != GL_FLOAT && type != GL_FLOAT_VEC4)) continue;  // the camera's own
            program.properties.push_back({glGetUniformLocation(program.program, name), type, name});
        }
        _entries.push_back({source.shader, source.renderType, std::move(program)});
    }
    return true;
}

const GlReplacementPrograms::Program* GlReplacementPrograms::Find(std::string_view shader,
                                                                  std::string_view renderType) const {
    const std::string_view bare = Bare(shader);
    for (const Entry& entry : _entries)
        if (entry.shader == bare && entry.renderType == renderType) return &entry.program;
    return nullptr;
}

void GlReplacementPrograms::Use(const Program& program, const Material* material, const Matrix4x4& model,
                                const Matrix4x4& viewProjection, const Vector3& eye) const {
    glUseProgram(program.program);
    glUniformMatrix4fv(program.model, 1, GL_FALSE, &model[0][0]);
    glUniformMatrix4fv(program.viewProjection, 1, GL_FALSE, &viewProjection[0][0]);
    glUniform3f(program.cameraPosition, eye.x, eye.y, eye.z);
    for (const Program::Uniform& u : program.properties) {
        const bool own = material && material->HasProperty(u.name);
        if (u.type == GL_FLOAT) {
            glUniform1f(u.location, own ? material->GetFloat(u.name) : Shader::GetGlobalFloat(u.name));
        } else {
            const Color c = own ? material->GetColor(u.name) : Shader::GetGlobalColor(u.name);
            glUniform4f(u.location, c.r, c.g, c.b, c.a);
        }
    }
}

}  // namespace Engine
