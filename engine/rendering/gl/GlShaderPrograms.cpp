// The blit shaders' GLSL: colour balance, bloom, the capture's blur, the copy's blur and the screen melt, each pass a
// full-screen quad reading `_MainTex` and the material's own properties.
#include "engine/rendering/gl/GlShaderPrograms.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "engine/rendering/Material.h"
#include "engine/rendering/Shader.h"
#include "engine/rendering/Texture.h"
#include "engine/rendering/gl/GlProgram.h"

namespace Engine {

namespace {

constexpr const char* Header = R"(#version 330 core
in vec2 uv;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;  // 1 / width, 1 / height, width, height
out vec4 fragment;
)";

// Saturation around the luma, then brightness: from 1 up a gamma that lifts the darks and keeps whites and blacks,
// below 1 a plain dimming (a gamma there would sink the darks to black: the mutant's 0.5 would blacken the level).
// A brightness of 0 or less is unset: neutral. Then the mutant's tint by its share: the material's colour scaled to a
// luma of 1, so it turns the picture's hue without darkening it (a colour never set tints nothing).
constexpr const char* ColourBalance = R"(
uniform float _Saturation;
uniform float _Brightness;
uniform float _Mutant;
uniform vec4 _Color;
const vec3 Luma = vec3(0.299, 0.587, 0.114);
void main() {
    vec3 MutantTint = _Color.a > 0.0 ? _Color.rgb : vec3(1.0);
    float tintLuma = dot(MutantTint, Luma);
    if (tintLuma > 0.0) MutantTint /= tintLuma;
    vec4 c = texture(_MainTex, uv);
    vec3 rgb = clamp(mix(vec3(dot(c.rgb, Luma)), c.rgb, _Saturation), 0.0, 1.0);
    if (_Brightness >= 1.0) rgb = pow(rgb, vec3(1.0 / _Brightness));
    else if (_Brightness > 0.0) rgb *= _Brightness;
    rgb = clamp(rgb * mix(vec3(1.0), MutantTint, clamp(_Mutant, 0.0, 1.0)), 0.0, 1.0);
    fragment = vec4(rgb, c.a);
}
)";

// Five taps along the two offsets of `_Offsets` (xy near, zw far), weighted 0.4, 0.2 and 0.1 each side.
constexpr const char* BloomTaps = R"(
uniform vec4 _Offsets;
vec3 Taps() {
    return 0.4 * Tap(uv) + 0.2 * (Tap(uv + _Offsets.xy) + Tap(uv - _Offsets.xy)) +
           0.1 * (Tap(uv + _Offsets.zw) + Tap(uv - _Offsets.zw));
}
void main() { fragment = vec4(Taps(), 1.0); }
)";

// The first pass keeps only what is brighter than the threshold.
constexpr const char* BloomBright = R"(
const float Threshold = 0.6;
vec3 Tap(vec2 at) { return max(texture(_MainTex, at).rgb - Threshold, 0.0); }
)";

constexpr const char* BloomPlain = R"(
vec3 Tap(vec2 at) { return texture(_MainTex, at).rgb; }
)";

constexpr const char* BloomCombine = R"(
uniform sampler2D _BloomTex;
void main() {
    vec4 c = texture(_MainTex, uv);
    fragment = vec4(min(c.rgb + texture(_BloomTex, uv).rgb, 1.0), c.a);
}
)";

// A 3x3 binomial blur over neighbouring texels.
constexpr const char* Blur3x3 = R"(
void main() {
    vec2 t = _MainTex_TexelSize.xy;
    vec4 sum = vec4(0.0);
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            sum += texture(_MainTex, uv + vec2(x, y) * t) * float((2 - abs(x)) * (2 - abs(y)));
    fragment = sum / 16.0;
}
)";

// A quarter of the size: the average of the four texel pairs around the point.
constexpr const char* DownSample = R"(
void main() {
    vec2 t = _MainTex_TexelSize.xy;
    fragment = 0.25 * (texture(_MainTex, uv + vec2(-t.x, -t.y)) + texture(_MainTex, uv + vec2(t.x, -t.y)) +
                       texture(_MainTex, uv + vec2(-t.x, t.y)) + texture(_MainTex, uv + vec2(t.x, t.y)));
}
)";

// A 1-4-6-4-1 blur along one axis.
constexpr const char* BlurAlong = R"(
vec4 Along(vec2 step) {
    return (texture(_MainTex, uv - 2.0 * step) + 4.0 * texture(_MainTex, uv - step) + 6.0 * texture(_MainTex, uv) +
            4.0 * texture(_MainTex, uv + step) + texture(_MainTex, uv + 2.0 * step)) / 16.0;
}
)";
constexpr const char* BlurAcross = "void main() { fragment = Along(vec2(_MainTex_TexelSize.x, 0.0)); }\n";
constexpr const char* BlurDown = "void main() { fragment = Along(vec2(0.0, _MainTex_TexelSize.y)); }\n";

// The photograph of the last frame in columns that slide down, each after a lag of its own, uncovering the frame
// below: at 0 it covers the whole screen, from 1 on none of it.
constexpr const char* ScreenMelt = R"(
uniform sampler2D _MeltTex;
uniform float _MeltAmount;
const float Columns = 64.0;
void main() {
    float column = floor(uv.x * Columns);
    float lag = fract(sin(column * 12.9898) * 43758.5453);
    float drop = max(_MeltAmount * 1.5 - lag * 0.5, 0.0);
    vec2 at = vec2(uv.x, uv.y + drop);
    fragment = at.y > 1.0 ? vec4(0.0) : vec4(texture(_MeltTex, at).rgb, 1.0);
}
)";

struct PassSource {
    std::vector<const char*> parts;
    bool blend = false;
};

struct ShaderSource {
    const char* name;
    std::vector<PassSource> passes;
};

const std::vector<ShaderSource>& Sources() {
    static const std::vector<ShaderSource> sources = {
        {"Hidden/ColourBalance", {{{ColourBalance}}}},
        {"Hidden/CheapBloom", {{{BloomBright, BloomTaps}}, {{BloomPlain, BloomTaps}}, {{BloomCombine}}}},
        {"Hidden/CaptureBlur", {{{Blur3x3}}, {{Blur3x3}}}},
        {"CopyBlur", {{{DownSample}}, {{BlurAlong, BlurAcross}}, {{BlurAlong, BlurDown}}}},
        {"Hidden/ScreenMelt", {{{ScreenMelt}, true}}},
    };
    return sources;
}

std::string_view Bare(std::string_view shader) {
    constexpr std::string_view Folder = "Shaders/";
    if (shader.substr(0, Folder.size()) == Folder) shader.remove_prefix(Folder.size());
    return shader;
}

bool IsZero(const Vector4& v) { return v.x == 0 && v.y == 0 && v.z == 0 && v.w == 0; }

}  // namespace

GlShaderPrograms::~GlShaderPrograms() {
    for (const Shader& shader : _shaders)
        for (const Pass& pass : shader.passes)
            if (pass.program) glDeleteProgram(pass.program);
    if (_black) glDeleteTextures(1, &_black);
}

std::vector<std::string> GlShaderPrograms::ShaderNames() {
    std::vector<std::string> names;
    for (const ShaderSource& source : Sources()) names.emplace_back(source.name);
    return names;
}

bool GlShaderPrograms::Build(std::string& error) {
    for (const ShaderSource& source : Sources()) {
        Shader shader{source.name, {}};
        for (const PassSource& passSource : source.passes) {
            std::string fragment = Header;
            for (const char* part : passSource.parts) fragment += part;
            Pass pass;
            pass.blend = passSource.blend;
            pass.program = GlProgram::Link(GlProgram::BlitVertex, fragment.c_str(), error);
            if (!pass.program) {
                error = std::string(source.name) + " pass " + std::to_string(shader.passes.size()) + ": " + error;
                for (const Pass& made : shader.passes) glDeleteProgram(made.program);
                return false;
            }
            GLint count = 0;
            glGetProgramiv(pass.program, GL_ACTIVE_UNIFORMS, &count);
            int units = 0;
            for (GLint i = 0; i < count; ++i) {
                char name[128] = {};
                GLint size = 0;
                GLenum type = 0;
                glGetActiveUniform(pass.program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
                Pass::Uniform uniform{glGetUniformLocation(pass.program, name), type, name, -1};
                if (uniform.location < 0) continue;
                if (type == GL_SAMPLER_2D) uniform.unit = units++;
                pass.uniforms.push_back(std::move(uniform));
            }
            shader.passes.push_back(std::move(pass));
        }
        _shaders.push_back(std::move(shader));
    }
    const unsigned char black[4] = {0, 0, 0, 0};
    glGenTextures(1, &_black);
    glBindTexture(GL_TEXTURE_2D, _black);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, black);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

int GlShaderPrograms::PassCount(std::string_view shader) const {
    const std::string_view bare = Bare(shader);
    for (const Shader& s : _shaders)
        if (s.name == bare) return static_cast<int>(s.passes.size());
    return 0;
}

const GlShaderPrograms::Pass* GlShaderPrograms::Find(std::string_view shader, int pass) const {
    const std::string_view bare = Bare(shader);
    for (const Shader& s : _shaders)
        if (s.name == bare)
            return pass >= 0 && static_cast<std::size_t>(pass) < s.passes.size() ? &s.passes[static_cast<std::size_t>(pass)]
                                                                                  : nullptr;
    return nullptr;
}

void GlShaderPrograms::Use(const Pass& pass, const Material& material, unsigned source, int sourceWidth,
                           int sourceHeight, const std::function<unsigned(const Texture*)>& picture) const {
    glUseProgram(pass.program);
    const float w = static_cast<float>(std::max(sourceWidth, 1));
    const float h = static_cast<float>(std::max(sourceHeight, 1));
    for (const Pass::Uniform& u : pass.uniforms) {
        switch (u.type) {
            case GL_FLOAT: {
                const float value = material.HasProperty(u.name) ? material.GetFloat(u.name)
                                                                 : Engine::Shader::GetGlobalFloat(u.name);
                glUniform1f(u.location, value);
                break;
            }
            case GL_FLOAT_VEC4: {
                Vector4 value{};
                if (u.name == std::string(Material::MainTexture) + "_TexelSize") {
                    value = Vector4{1 / w, 1 / h, w, h};
                } else {
                    value = material.GetVector(u.name);
                    if (IsZero(value)) value = Vector4(material.GetColor(u.name));
                    if (IsZero(value) && !material.HasProperty(u.name)) {
                        value = Engine::Shader::GetGlobalVector(u.name);
                        if (IsZero(value)) value = Vector4(Engine::Shader::GetGlobalColor(u.name));
                    }
                }
                glUniform4f(u.location, value.x, value.y, value.z, value.w);
                break;
            }
            case GL_SAMPLER_2D: {
                unsigned texture = 0;
                if (u.name == Material::MainTexture) {
                    texture = source;
                } else {
                    const Texture* own = material.GetTexture(u.name);
                    if (!own) own = Engine::Shader::GetGlobalTexture(u.name);
                    texture = own && picture ? picture(own) : 0;
                }
                glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
                glBindTexture(GL_TEXTURE_2D, texture ? texture : _black);
                glUniform1i(u.location, u.unit);
                break;
            }
            default:
                break;
        }
    }
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace Engine
