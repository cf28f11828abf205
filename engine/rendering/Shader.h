// Shader: a shader asset found by name, and the global shader state every material sees: the maximum level of
// detail, global properties and keywords.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/DataAsset.h"
#include "engine/math/Math.h"

namespace Engine {

class Material;
class Texture;
class TypeInfo;

class Shader : public DataAsset {
public:
    int maximumLOD = -1;  // this shader's own limit; -1 follows the global one
    // The "RenderType" tag of each of its sub-shaders, in order.
    std::vector<std::string> subShaders;

    // Which of its sub-shaders draws a renderer of the material when this shader replaces the camera's own, matched
    // by the tag: the first whose tag value is the material's; -1 when the material has no value for the tag or no
    // sub-shader has it (the renderer is not drawn). With no tag every renderer takes the first sub-shader.
    int SubShaderFor(const Material* material, std::string_view replacementTag) const;

    // The shader asset "Shaders/<name>", or null.
    static Shader* Find(std::string_view name);

    static int globalMaximumLOD();
    static void globalMaximumLOD(int value);

    static void SetGlobalFloat(std::string_view property, float value);
    static float GetGlobalFloat(std::string_view property);
    static void SetGlobalColor(std::string_view property, const Color& value);
    static Color GetGlobalColor(std::string_view property);
    static void SetGlobalVector(std::string_view property, const Vector4& value);
    static Vector4 GetGlobalVector(std::string_view property);
    // Kept as a handle: a texture destroyed since reads as null.
    static void SetGlobalTexture(std::string_view property, Texture* value);
    static Texture* GetGlobalTexture(std::string_view property);

    static void EnableKeyword(std::string_view keyword);
    static void DisableKeyword(std::string_view keyword);
    static bool IsKeywordEnabled(std::string_view keyword);

    static const TypeInfo& Type();
};

// The global shader state starts fresh with every engine.
void ResetShaderGlobals();

}  // namespace Engine
