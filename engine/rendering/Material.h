// Material: the shader settings a renderer draws with, as data: colours, floats and texture offsets by property name.
// A data asset, so a template names its renderer's material file.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/DataAsset.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace Engine {

class Shader;
class Texture;
class TypeInfo;

class Material : public DataAsset {
public:
    static constexpr const char* MainColor = "_Color";
    static constexpr const char* MainTexture = "_MainTex";

    Material() = default;
    explicit Material(std::string materialName) { name(std::move(materialName)); }
    // A material drawing with the shader, named after it.
    explicit Material(const Shader& shader);
    // A copy of every property and the name; a new object with its own handle.
    Material(const Material& source);
    Material& operator=(const Material&) = delete;

    std::string shaderName = "Standard";
    // The value of its shader's "RenderType" tag ("Opaque", "Transparent", ...); empty: the shader has none.
    std::string renderType;

    // The value of the shader's tag of that name; empty when it has none.
    std::string GetTag(std::string_view tag) const;

    // A property never set reads as black (colours), 0 (floats) or no offset.
    Color GetColor(std::string_view property) const;
    void SetColor(std::string_view property, const Color& value);
    float GetFloat(std::string_view property) const;
    void SetFloat(std::string_view property, float value);
    Vector2 GetTextureOffset(std::string_view property) const;
    void SetTextureOffset(std::string_view property, const Vector2& value);
    Vector4 GetVector(std::string_view property) const;
    void SetVector(std::string_view property, const Vector4& value);
    // Kept as a handle: a texture destroyed since reads as null.
    Texture* GetTexture(std::string_view property) const;
    void SetTexture(std::string_view property, Texture* value);
    // A texture's tiling; (1, 1) until set.
    Vector2 GetTextureScale(std::string_view property) const;
    void SetTextureScale(std::string_view property, const Vector2& value);
    // Whether the shader declares the property (the material file's "properties") or anything set it since.
    bool HasProperty(std::string_view property) const;

    // Shader keywords of this material alone.
    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;

    Texture* mainTexture() const { return GetTexture(MainTexture); }
    void mainTexture(Texture* value) { SetTexture(MainTexture, value); }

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
    std::map<std::string, Vector2, std::less<>> _textureScales;
    std::map<std::string, Vector4, std::less<>> _vectors;
    std::map<std::string, Ref<Texture>, std::less<>> _textures;
    std::set<std::string, std::less<>> _keywords;
    std::vector<std::string> _properties;  // declared by the shader (the material file)
    Ref<Texture> _mainTextureFile;         // "mainTexture" of the material file; a set "_MainTex" overrides it
    Color _colorFile{0, 0, 0, 0};          // "color" of the material file; a set "_Color" overrides it
};

}  // namespace Engine
