// GlSurfacePrograms: the GLSL programs of the surface shaders the game puts on its renderers' materials: the
// dissolve that cuts a surface away along a noise threshold with a glowing edge, and the mutant skin that spreads
// over the normal look the same way. Both read "_Dissolve" and the scale of "_DissolveTex"; both are lit as the
// device's plain surfaces are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace Engine {

class Material;

class GlSurfacePrograms {
public:
    // The lights a draw takes, packed as the programs read them (4 floats each).
    struct Lights {
        int count = 0;
        const float* position = nullptr;
        const float* color = nullptr;
        const float* spot = nullptr;
        Color ambient;
        Vector3 eye;
    };
    // One surface shader: its program and its uniforms' places.
    struct Program {
        std::string name;
        unsigned program = 0;
        int model = -1, viewProjection = -1, color = -1, lit = -1, ambient = -1, cameraPosition = -1;
        int lightCount = -1, lightPosition = -1, lightColor = -1, lightSpot = -1;
        int dissolve = -1, dissolveScale = -1, edgeColor = -1;
    };

    // The edge's colour when the material sets no "_EdgeColor": the glow of a teleport.
    static constexpr Color DefaultEdgeColor{0.3f, 0.85f, 1.0f, 1};
    // The mutant's skin, lit like any surface.
    static constexpr Color MutantSkinColor{0.55f, 0.1f, 0.5f, 1};
    // The share of the noise's range below the threshold that draws as the edge.
    static constexpr float EdgeWidth = 0.08f;
    // Noise cells per metre of the object's own space, at a "_DissolveTex" scale of 1.
    static constexpr float CellsPerMetre = 6;

    GlSurfacePrograms() = default;
    ~GlSurfacePrograms();
    GlSurfacePrograms(const GlSurfacePrograms&) = delete;
    GlSurfacePrograms& operator=(const GlSurfacePrograms&) = delete;

    // Compiles and links every program; false with the first failure in `error`.
    bool Build(std::string& error);
    // The program of the shader a material names, with or without its asset folder ("Shaders/"), or null.
    const Program* Find(std::string_view shader) const;
    static std::vector<std::string> ShaderNames();

    // The program in use with one draw's uniforms: its object's matrix, the material's colour and dissolve values.
    void Use(const Program& program, const Material& material, const Matrix4x4& model, const Matrix4x4& viewProjection,
             const Color& color, bool lit, const Lights& lights) const;

    // The noise the programs threshold at a point of an object's own space, in [0, 1): the same formula as theirs,
    // for checking what a draw shows.
    static float Noise(const Vector3& objectPoint, const Vector2& scale);

private:
    std::vector<Program> _programs;
};

}  // namespace Engine
