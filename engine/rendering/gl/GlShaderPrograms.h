// GlShaderPrograms: the GLSL programs of the shaders the game's materials blit through, one per pass, with the
// material's properties fed to the uniforms of the same names.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Material;
class Texture;

class GlShaderPrograms {
public:
    // One pass of a shader: its linked program and what it reads.
    struct Pass {
        unsigned program = 0;
        bool blend = false;  // drawn over the destination by its alpha, not in its place
        struct Uniform {
            int location = -1;
            unsigned type = 0;  // the GL type
            std::string name;
            int unit = -1;  // a sampler's texture unit
        };
        std::vector<Uniform> uniforms;
    };

    GlShaderPrograms() = default;
    ~GlShaderPrograms();
    GlShaderPrograms(const GlShaderPrograms&) = delete;
    GlShaderPrograms& operator=(const GlShaderPrograms&) = delete;

    // Compiles and links every pass of every shader; false with the first failure in `error`.
    bool Build(std::string& error);

    // The shader's pass, or null when the shader has no program or no such pass. A shader is named as a material
    // names it, with or without its asset folder ("Shaders/").
    const Pass* Find(std::string_view shader, int pass) const;
    // How many passes the shader has (0: no program).
    int PassCount(std::string_view shader) const;
    // Every shader that has programs.
    static std::vector<std::string> ShaderNames();

    // The pass in use with its uniforms set from the material (a property the material lacks is read from the
    // global shader state). `_MainTex` is the source; other textures are found through `picture` (0: none), and
    // texture units with no picture read a black texel.
    void Use(const Pass& pass, const Material& material, unsigned source, int sourceWidth, int sourceHeight,
             const std::function<unsigned(const Texture*)>& picture) const;

private:
    struct Shader {
        std::string name;
        std::vector<Pass> passes;
    };
    std::vector<Shader> _shaders;
    unsigned _black = 0;  // a 1x1 transparent black texture
};

}  // namespace Engine
