// The material's properties by name.
#include "engine/rendering/Material.h"

#include "engine/core/TypeInfo.h"
#include "engine/rendering/Texture.h"

namespace Engine {

namespace {

template <class Map, class Value>
Value Read(const Map& map, std::string_view property, const Value& fallback) {
    auto it = map.find(property);
    return it == map.end() ? fallback : it->second;
}

template <class Map, class Value>
void Write(Map& map, std::string_view property, const Value& value) {
    auto it = map.find(property);
    if (it == map.end())
        map.emplace(std::string(property), value);
    else
        it->second = value;
}

}  // namespace

Material::Material(const Material& source)
    : DataAsset(),
      shaderName(source.shaderName),
      mainTexture(source.mainTexture),
      _colors(source._colors),
      _floats(source._floats),
      _textureOffsets(source._textureOffsets) {
    name(source.name());
}

Color Material::GetColor(std::string_view property) const { return Read(_colors, property, Color(0, 0, 0, 0)); }
void Material::SetColor(std::string_view property, const Color& value) { Write(_colors, property, value); }
float Material::GetFloat(std::string_view property) const { return Read(_floats, property, 0.0f); }
void Material::SetFloat(std::string_view property, float value) { Write(_floats, property, value); }
Vector2 Material::GetTextureOffset(std::string_view property) const {
    return Read(_textureOffsets, property, Vector2(0, 0));
}
void Material::SetTextureOffset(std::string_view property, const Vector2& value) {
    Write(_textureOffsets, property, value);
}

bool Material::HasProperty(std::string_view property) const {
    return _colors.contains(property) || _floats.contains(property) || _textureOffsets.contains(property);
}

void Material::CopyPropertiesFromMaterial(const Material& other) {
    if (&other == this) return;
    shaderName = other.shaderName;
    mainTexture = other.mainTexture;
    _colors = other._colors;
    _floats = other._floats;
    _textureOffsets = other._textureOffsets;
}

const TypeInfo& Material::Type() {
    static const auto info = TypeInfo::Define<Material, DataAsset>("Material")
                                 .Field("shaderName", &Material::shaderName)
                                 .Field("mainTexture", &Material::mainTexture);
    return info;
}

}  // namespace Engine
