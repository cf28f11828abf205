// The material's properties by name.
#include "engine/rendering/Material.h"

#include <algorithm>

#include "engine/core/TypeInfo.h"
#include "engine/rendering/RenderLog.h"
#include "engine/rendering/Shader.h"
#include "engine/rendering/Texture.h"

namespace Engine {

namespace {

// Stores a material's settings in one map per kind of value, keyed by property name, and reports
// each setter call to RenderLog. The getters use Read, which turns a missing key into the caller's
// fallback; the setters use Write and then LogProperty. The main colour and main texture have a
// second source, the registered "color" and "mainTexture" values, used only while the map has no
// entry under that name. Keywords sit in a set of their own and are logged through LogKeyword.
template <class Map, class Value>
Value Read(const Map& map, std::string_view property, const Value& fallback) {
    auto it = map.find(property);
    return it == map.end() ? fallback : it->second;
}

// Searches by string_view first, which the maps' transparent std::less<> allows, so overwriting a
// property builds no std::string; only a new key does.
template <class Map, class Value>
void Write(Map& map, std::string_view property, const Value& value) {
    auto it = map.find(property);
    if (it == map.end())
        map.emplace(std::string(property), value);
    else
        it->second = value;
}

// Only SetFloat passes a value. For the other kinds the entry keeps 0, and the tag tells which
// setter ran.
void LogProperty(const Material& material, std::string_view property, const char* kind, float value = 0) {
    // The count goes up whether or not entries are recorded; the string copies below are made only
    // while recording.
    RenderLog::Count(RenderLogKind::Property);
    if (!RenderLog::recording()) return;
    RenderLogEntry entry;
    entry.kind = RenderLogKind::Property;
    entry.name = std::string(property);
    entry.owner = material.name();
    entry.tag = kind;
    entry.value = value;
    RenderLog::Add(std::move(entry));
}

void LogKeyword(const Material& material, std::string_view keyword, bool on) {
    RenderLog::Count(RenderLogKind::Keyword);
    if (!RenderLog::recording()) return;
    RenderLogEntry entry;
    entry.kind = RenderLogKind::Keyword;
    entry.name = std::string(keyword);
    entry.owner = material.name();
    entry.on = on;
    RenderLog::Add(std::move(entry));
}

}  // namespace

// Takes nothing but the name from the shader. The render type and the declared properties stay
// empty, so HasProperty is false for every name until something is set.
Material::Material(const Shader& shader) : shaderName(shader.name()) { name(shader.name()); }

// The base is default-constructed, so the name is carried over by hand in the body. Members are
// listed one by one: a new one has to be added here and in CopyPropertiesFromMaterial, or copies
// silently lose it.
Material::Material(const Material& source)
    : DataAsset(),
      shaderName(source.shaderName),
      renderType(source.renderType),
      _colors(source._colors),
      _floats(source._floats),
      _textureOffsets(source._textureOffsets),
      _textureScales(source._textureScales),
      _vectors(source._vectors),
      _textures(source._textures),
      _keywords(source._keywords),
      _properties(source._properties),
      _mainTextureFile(source._mainTextureFile),
      _colorFile(source._colorFile) {
    name(source.name());
}

// Any tag other than "RenderType" gives an empty string, the same answer as an empty render type.
std::string Material::GetTag(std::string_view tag) const { return tag == "RenderType" ? renderType : std::string(); }

Color Material::GetColor(std::string_view property) const {
    // Decided by presence, not by value: once "_Color" has been set, even to (0, 0, 0, 0), the
    // file's colour no longer shows.
    if (property == MainColor && !_colors.contains(property)) return _colorFile;
    return Read(_colors, property, Color(0, 0, 0, 0));
}
void Material::SetColor(std::string_view property, const Color& value) {
    Write(_colors, property, value);
    LogProperty(*this, property, "color");
}
float Material::GetFloat(std::string_view property) const { return Read(_floats, property, 0.0f); }
void Material::SetFloat(std::string_view property, float value) {
    Write(_floats, property, value);
    LogProperty(*this, property, "float", value);
}
Vector2 Material::GetTextureOffset(std::string_view property) const {
    return Read(_textureOffsets, property, Vector2(0, 0));
}
void Material::SetTextureOffset(std::string_view property, const Vector2& value) {
    Write(_textureOffsets, property, value);
    LogProperty(*this, property, "offset");
}

Vector4 Material::GetVector(std::string_view property) const { return Read(_vectors, property, Vector4(0)); }
void Material::SetVector(std::string_view property, const Vector4& value) {
    Write(_vectors, property, value);
    LogProperty(*this, property, "vector");
}

Texture* Material::GetTexture(std::string_view property) const {
    // Setting a null texture also stores an entry, so it hides the file's texture instead of
    // bringing it back.
    if (property == MainTexture && !_textures.contains(property)) return _mainTextureFile.get();
    return Read(_textures, property, Ref<Texture>()).get();
}
void Material::SetTexture(std::string_view property, Texture* value) {
    Write(_textures, property, Ref<Texture>(value));
    LogProperty(*this, property, "texture");
}

Vector2 Material::GetTextureScale(std::string_view property) const {
    // One is the neutral tiling; a zero scale would collapse all coordinates to a single point.
    return Read(_textureScales, property, Vector2(1, 1));
}
void Material::SetTextureScale(std::string_view property, const Vector2& value) {
    Write(_textureScales, property, value);
    LogProperty(*this, property, "scale");
}

void Material::EnableKeyword(std::string_view keyword) {
    if (!_keywords.contains(keyword)) _keywords.emplace(keyword);
    // Logged even when the keyword was already on, so the log counts calls, not changes.
    LogKeyword(*this, keyword, true);
}
void Material::DisableKeyword(std::string_view keyword) {
    // Erased through the iterator because std::set takes a string_view key for erase only from
    // C++23 on.
    if (auto it = _keywords.find(keyword); it != _keywords.end()) _keywords.erase(it);
    LogKeyword(*this, keyword, false);
}
bool Material::IsKeywordEnabled(std::string_view keyword) const { return _keywords.contains(keyword); }

bool Material::HasProperty(std::string_view property) const {
    // An entry in any map counts, whatever its value. The file's colour counts only when it
    // differs from (0, 0, 0, 0), so a file colour of exactly that reads as not given.
    return _colors.contains(property) || _floats.contains(property) || _textureOffsets.contains(property) ||
           _textureScales.contains(property) || _vectors.contains(property) || _textures.contains(property) ||
           (property == MainTexture && _mainTextureFile.get() != nullptr) ||
           (property == MainColor && _colorFile != Color(0, 0, 0, 0)) ||
           std::find(_properties.begin(), _properties.end(), property) != _properties.end();
}

void Material::CopyPropertiesFromMaterial(const Material& other) {
    if (&other == this) return;
    // Whole maps are replaced, not merged: a property set here but absent from the other material
    // is gone afterwards. The setters are bypassed, so none of this reaches the log.
    shaderName = other.shaderName;
    renderType = other.renderType;
    _colors = other._colors;
    _floats = other._floats;
    _textureOffsets = other._textureOffsets;
    _textureScales = other._textureScales;
    _vectors = other._vectors;
    _textures = other._textures;
    _keywords = other._keywords;
    _properties = other._properties;
    _mainTextureFile = other._mainTextureFile;
    _colorFile = other._colorFile;
}

const TypeInfo& Material::Type() {
    // The maps and the keyword set are not registered, so values given through the setters are not
    // part of the description.
    static const auto info = TypeInfo::Define<Material, DataAsset>("Material")
                                 .Field("shaderName", &Material::shaderName)
                                 .Field("renderType", &Material::renderType)
                                 .Field("properties", &Material::_properties, NonPublic{})
                                 .Field("mainTexture", &Material::_mainTextureFile, NonPublic{})
                                 .Field("color", &Material::_colorFile, NonPublic{});
    return info;
}

}  // namespace Engine
