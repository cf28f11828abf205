// GlReplacementPrograms: the GLSL programs of the shaders a camera renders with in place of each renderer's own (the
// co-op highlight, the mutant outline), one per sub-shader, fed from the drawn renderer's material and the global
// shader state.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace Engine {

class Material;

class GlReplacementPrograms {
public:
    // One sub-shader's program: it draws a mesh from its positions and normals.
    struct Program {
        unsigned program = 0;
        bool blend = false;  // drawn over what is there by its alpha
        int model = -1, viewProjection = -1, cameraPosition = -1;
        struct Uniform {
            int location = -1;
            unsigned type = 0;  // the GL type: a float or a four-float
            std::string name;
        };
        std::vector<Uniform> properties;  // read from the material, else from the global shader state
    };

    GlReplacementPrograms() = default;
    ~GlReplacementPrograms();
    GlReplacementPrograms(const GlReplacementPrograms&) = delete;
    GlReplacementPrograms& operator=(const GlReplacementPrograms&) = delete;

    // Compiles and links every program; false with the first failure in `error`.
    bool Build(std::string& error);

    // The program of the shader's sub-shader whose "RenderType" tag is `renderType`, or null. A shader is named as
    // its asset is, with or without its folder ("Shaders/").
    const Program* Find(std::string_view shader, std::string_view renderType) const;
    // Every shader and tag value that has a program, as "shader/tag".
    static std::vector<std::string> Names();

    // The program in use with the camera's matrices and the material's properties.
    void Use(const Program& program, const Material* material, const Matrix4x4& model,
             const Matrix4x4& viewProjection, const Vector3& eye) const;

private:
    struct Entry {
        std::string shader;
        std::string renderType;
        Program program;
    };
    std::vector<Entry> _entries;
};

}  // namespace Engine
