// The shader assets and the global shader state.
#include "engine/rendering/Shader.h"

#include <map>
#include <set>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/RenderLog.h"
#include "engine/rendering/Texture.h"

namespace Engine {

namespace {

// Holds the shader state shared by the whole process and picks the sub-shader that stands in for a
// camera's own. Each setter writes its table first and then reports to the render log, while
// getters only read and fall back to a zero value or null. Each property kind has its own table,
// so one name can hold a float and a color at the same time.
struct Globals {
    int maximumLOD = -1;  // no limit
    std::map<std::string, float, std::less<>> floats;
    std::map<std::string, Color, std::less<>> colors;
    std::map<std::string, Vector4, std::less<>> vectors;
    std::map<std::string, Ref<Texture>, std::less<>> textures;
    std::set<std::string, std::less<>> keywords;
};

Globals& G() {
    static Globals globals;
    return globals;
}

// The transparent comparator lets the lookup use the view directly, so a string is built only when
// a name is first written.
template <class Map, class Value>
void Write(Map& map, std::string_view property, const Value& value) {
    if (auto it = map.find(property); it != map.end())
        it->second = value;
    else
        map.emplace(std::string(property), value);
}

// Returns a copy and never inserts, so a name that was never set can't be told from one set to the
// fallback.
template <class Map, class Value>
Value Read(const Map& map, std::string_view property, const Value& fallback) {
    auto it = map.find(property);
    return it == map.end() ? fallback : it->second;
}

// Counts before testing for recording, so the tallies hold while entries are off and no strings
// are built for an entry nobody keeps.
void LogGlobal(RenderLogKind kind, std::string_view name, const char* tag, float value = 0, bool on = false) {
    RenderLog::Count(kind);
    if (!RenderLog::recording()) return;
    RenderLogEntry entry;
    entry.kind = kind;
    entry.name = std::string(name);
    entry.owner = "global";
    entry.tag = tag;
    entry.value = value;
    entry.on = on;
    RenderLog::Add(std::move(entry));
}

}  // namespace

Shader* Shader::Find(std::string_view name) { return Resources::Load<Shader>("Shaders/" + std::string(name)); }

// With subShaders "Opaque", "Transparent", "Opaque", a material whose tag value is "Transparent"
// gives 1, "Opaque" gives 0 (the first match) and "Cutout" gives -1.
int Shader::SubShaderFor(const Material* material, std::string_view replacementTag) const {
    if (subShaders.empty()) return -1;
    // Tested before the material, so without a tag even a null material gets sub-shader 0.
    if (replacementTag.empty()) return 0;
    if (!material) return -1;
    const std::string value = material->GetTag(replacementTag);
    if (value.empty()) return -1;
    for (std::size_t i = 0; i < subShaders.size(); ++i)
        if (subShaders[i] == value) return static_cast<int>(i);
    return -1;
}

int Shader::globalMaximumLOD() { return G().maximumLOD; }
void Shader::globalMaximumLOD(int value) { G().maximumLOD = value; }

void Shader::SetGlobalFloat(std::string_view property, float value) {
    Write(G().floats, property, value);
    LogGlobal(RenderLogKind::Property, property, "float", value);
}
float Shader::GetGlobalFloat(std::string_view property) { return Read(G().floats, property, 0.0f); }

void Shader::SetGlobalColor(std::string_view property, const Color& value) {
    Write(G().colors, property, value);
    LogGlobal(RenderLogKind::Property, property, "color");
}
Color Shader::GetGlobalColor(std::string_view property) { return Read(G().colors, property, Color(0, 0, 0, 0)); }

void Shader::SetGlobalVector(std::string_view property, const Vector4& value) {
    Write(G().vectors, property, value);
    LogGlobal(RenderLogKind::Property, property, "vector");
}
Vector4 Shader::GetGlobalVector(std::string_view property) { return Read(G().vectors, property, Vector4(0)); }

void Shader::SetGlobalTexture(std::string_view property, Texture* value) {
    Write(G().textures, property, Ref<Texture>(value));
    LogGlobal(RenderLogKind::Property, property, "texture");
}
Texture* Shader::GetGlobalTexture(std::string_view property) {
    return Read(G().textures, property, Ref<Texture>()).get();
}

// Logged even when the keyword is already on: the log counts writes, not changes.
void Shader::EnableKeyword(std::string_view keyword) {
    if (!G().keywords.contains(keyword)) G().keywords.emplace(keyword);
    LogGlobal(RenderLogKind::Keyword, keyword, "", 0, true);
}
void Shader::DisableKeyword(std::string_view keyword) {
    // Found first and erased by iterator, which needs no string built from the view; a keyword
    // that is not on is left as is, but the write is still logged.
    if (auto it = G().keywords.find(keyword); it != G().keywords.end()) G().keywords.erase(it);
    LogGlobal(RenderLogKind::Keyword, keyword, "", 0, false);
}
bool Shader::IsKeywordEnabled(std::string_view keyword) { return G().keywords.contains(keyword); }

// Replaces every table at once and puts the level-of-detail limit back to -1, without logging any
// of it as writes.
void ResetShaderGlobals() { G() = Globals{}; }

const TypeInfo& Shader::Type() {
    static const auto info =
        TypeInfo::Define<Shader, DataAsset>("Shader")
            .Field("maximumLOD", &Shader::maximumLOD)
            .Field("subShaders", &Shader::subShaders);
    return info;
}

}  // namespace Engine
