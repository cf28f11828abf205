// Material: the shader settings a renderer draws with, as data: colours, floats and texture offsets by property name.
// A data asset, so a template names its renderer's material file.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/core/DataAsset.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace Engine {

class Texture;
class TypeInfo;

class Material : public DataAsset {
public:
    static constexpr const char* MainColor = "_Color";
    static constexpr const char* MainTexture = "_MainTex";

    Material() = default;
    explicit Material(std::string materialName) { name(std::move(materialName)); }
    // A copy of every property and the name; a new object with its own handle.
    Material(const Material& source);
    Material& operator=(const Material&) = delete;

    std::string shaderName = "Standard";
    Ref<Texture> mainTexture;  // the image under "_MainTex"; none until set

    // A property never set reads as black (colours), 0 (floats) or no offset.
    Color GetColor(std::string_view property) const;
    void SetColor(std::string_view property, const Color& value);
    float GetFloat(std::string_view property) const;
    void SetFloat(std::string_view property, float value);
    Vector2 GetTextureOffset(std::string_view property) const;
    void SetTextureOffset(std::string_view property, const Vector2& value);
    // Whether any colour, float or texture offset of that name has been set.
    bool HasProperty(std::string_view property) const;

    Color color() const { return GetColor(MainColor); }
    void color(const Color& value) { SetColor(MainColor, value); }
    Vector2 mainTextureOffset() const { return GetTextureOffset(MainTexture); }
    void mainTextureOffset(const Vector2& value) { SetTextureOffset(MainTexture, value); }

    // Copies every property of the other material onto this one, keeping this one's name.
    void CopyPropertiesFromMaterial(const Material& other);

    static const TypeInfo& Type();

private:
    std::map<std::string, Color, std::less<>> _colors;
    std::map<std::string, float, std::less<>> _floats;
    std::map<std::string, Vector2, std::less<>> _textureOffsets;
};

}  // namespace Engine
