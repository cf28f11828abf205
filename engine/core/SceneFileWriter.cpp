// Writing a component's registered fields into its scene file: values through the registration table, the file
// re-printed in its own layout and replaced whole.
#include "engine/core/SceneFileWriter.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/FileReading.h"
#include "engine/core/SceneFile.h"
#include "engine/core/TypeInfo.h"

namespace Engine {
namespace {

// Keeps the members in the file's order, so a rewrite changes only what it sets.
using Json = nlohmann::ordered_json;

template <class I>
Json Integer(const void* storage) {
    I value;
    std::memcpy(&value, storage, sizeof value);
    return Json(value);
}

// The float's shortest text read back as a double, so 0.8f is written "0.8" rather than its double expansion; a
// whole value as an integer ("2" rather than "2.0"), as the files are written by hand.
Json Real(float value) {
    constexpr float Exact = 1 << 24;  // every whole float below this is exact as an integer
    if (std::trunc(value) == value && std::fabs(value) < Exact && !(value == 0 && std::signbit(value)))
        return Json(static_cast<std::int64_t>(value));
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc{}) return Json(static_cast<double>(value));
    double shortest = value;
    std::from_chars(buffer, end, shortest);  // not strtod: the text must not depend on the locale
    return Json(shortest);
}

bool Write(const void* storage, const ValueType& type, Json& out, std::string& error, int depth);

bool WriteRecord(const void* record, const TypeInfo& info, Json& out, std::string& error, int depth) {
    out = Json::object();
    for (const FieldInfo* field : info.AllFields()) {
        Json value;
        if (!Write(field->addressInRecord(const_cast<void*>(record)), *field->type, value, error, depth + 1)) {
            error = field->name + ": " + error;
            return false;
        }
        out[field->name] = std::move(value);
    }
    return true;
}

bool Write(const void* storage, const ValueType& type, Json& out, std::string& error, int depth) {
    constexpr int MaxDepth = 32;  // as the reader's nesting limit
    if (depth > MaxDepth) return error = "nests deeper than the scene loader reads", false;
    switch (type.kind) {
        case ValueKind::Bool: out = *static_cast<const bool*>(storage); return true;
        case ValueKind::Int8: out = Integer<std::int8_t>(storage); return true;
        case ValueKind::Int16: out = Integer<std::int16_t>(storage); return true;
        case ValueKind::Int32: out = Integer<std::int32_t>(storage); return true;
        case ValueKind::Int64: out = Integer<std::int64_t>(storage); return true;
        case ValueKind::UInt8: out = Integer<std::uint8_t>(storage); return true;
        case ValueKind::UInt16: out = Integer<std::uint16_t>(storage); return true;
        case ValueKind::UInt32: out = Integer<std::uint32_t>(storage); return true;
        case ValueKind::UInt64: out = Integer<std::uint64_t>(storage); return true;
        case ValueKind::Char: out = std::string(1, *static_cast<const char*>(storage)); return true;
        case ValueKind::Float: {
            const float value = *static_cast<const float*>(storage);
            if (!std::isfinite(value)) return error = "is not a finite number", false;
            out = Real(value);
            return true;
        }
        case ValueKind::Double: {
            const double value = *static_cast<const double*>(storage);
            if (!std::isfinite(value)) return error = "is not a finite number", false;
            out = value;
            return true;
        }
        case ValueKind::String: out = *static_cast<const std::string*>(storage); return true;
        case ValueKind::Vector2:
        case ValueKind::Vector3:
        case ValueKind::Vector4:
        case ValueKind::Quaternion: {
            static constexpr const char* Names[] = {"x", "y", "z", "w"};
            const int count = type.kind == ValueKind::Vector2 ? 2 : type.kind == ValueKind::Vector3 ? 3 : 4;
            float components[4] = {};
            if (type.kind == ValueKind::Quaternion) {
                const auto& q = *static_cast<const Quaternion*>(storage);
                components[0] = q.x, components[1] = q.y, components[2] = q.z, components[3] = q.w;
            } else {
                std::memcpy(components, storage, sizeof(float) * static_cast<std::size_t>(count));
            }
            out = Json::object();
            for (int i = 0; i < count; ++i) {
                if (!std::isfinite(components[i])) return error = "is not a finite vector", false;
                out[Names[i]] = Real(components[i]);
            }
            return true;
        }
        case ValueKind::Enum: {
            const EnumInfo* info = type.enumeration ? type.enumeration() : nullptr;
            const auto name = info && type.getInteger ? info->NameOf(type.getInteger(storage)) : std::nullopt;
            if (!name) return error = "is an enumeration value without a registered name", false;
            out = *name;
            return true;
        }
        case ValueKind::Record: {
            const TypeInfo* info = type.recordType ? type.recordType() : nullptr;
            if (!info) return error = "is a record that is not registered", false;
            return WriteRecord(storage, *info, out, error, depth);
        }
        case ValueKind::SharedRecord: {
            const TypeInfo* info = type.recordType ? type.recordType() : nullptr;
            if (!info || !type.deref) return error = "is a record that is not registered", false;
            const void* record = type.deref(const_cast<void*>(storage));
            if (!record) {
                out = nullptr;
                return true;
            }
            return WriteRecord(record, *info, out, error, depth);
        }
        case ValueKind::Array: {
            const ValueType* element = type.element ? type.element() : nullptr;
            if (!element || !type.size || !type.at) return error = "is an array of an unknown type", false;
            out = Json::array();
            const std::size_t count = type.size(storage);
            for (std::size_t i = 0; i < count; ++i) {
                Json value;
                if (!Write(type.at(const_cast<void*>(storage), i), *element, value, error, depth + 1)) {
                    error = "[" + std::to_string(i) + "] " + error;
                    return false;
                }
                out.push_back(std::move(value));
            }
            return true;
        }
        case ValueKind::ObjectRef: return error = "is an object reference, which is not written", false;
        case ValueKind::Other: break;
    }
    return error = "is of a type a scene file cannot hold", false;
}

// The layout of the scene files: two spaces a level, one member or element a line; the elements of an array of
// objects marked `oneLine` each on a single line, so a long baked list stays readable in review.
void Print(const Json& value, int indent, bool oneLine, std::string& out,
           const std::vector<const Json*>& oneLineArrays) {
    const std::string pad(static_cast<std::size_t>(indent + 2), ' ');
    if (value.is_object() && !value.empty()) {
        out += "{\n";
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            if (!first) out += ",\n";
            first = false;
            out += pad + Json(key).dump() + ": ";
            Print(member, indent + 2, false, out, oneLineArrays);
        }
        out += "\n" + std::string(static_cast<std::size_t>(indent), ' ') + "}";
    } else if (value.is_array() && !value.empty()) {
        bool compact = oneLine;
        for (const Json* marked : oneLineArrays) compact = compact || marked == &value;
        out += "[\n";
        bool first = true;
        for (const Json& element : value) {
            if (!first) out += ",\n";
            first = false;
            out += pad;
            if (compact) out += element.dump();
            else Print(element, indent + 2, false, out, oneLineArrays);
        }
        out += "\n" + std::string(static_cast<std::size_t>(indent), ' ') + "]";
    } else {
        out += value.dump();
    }
}

// The object entry at the path of names, or null.
Json* FindObject(Json& objects, std::string_view path) {
    const std::size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    if (!objects.is_array()) return nullptr;
    for (Json& object : objects) {
        if (!object.is_object()) continue;
        const auto found = object.find("name");
        if (found == object.end() || !found->is_string() || found->get_ref<const std::string&>() != name) continue;
        if (slash == std::string_view::npos) return &object;
        // Objects may share a name; the path goes on under the first of them that holds the rest of it.
        const auto children = object.find("children");
        if (children == object.end()) continue;
        if (Json* found = FindObject(*children, path.substr(slash + 1))) return found;
    }
    return nullptr;
}

}  // namespace

bool SceneFileWriter::WriteFields(std::string_view sceneName, std::string_view objectPath, const Component& component,
                                  const std::vector<std::string>& fields, std::string& error) {
    const std::string where = "Scenes/" + std::string(sceneName) + ".json";
    // The loader's own check of the name, so the file written is the one the level loads and no other.
    if (!SceneFile::Exists(sceneName)) return error = "\"" + std::string(sceneName) + "\" names no scene file", false;
    const TypeInfo* type = component.typeInfo();
    if (!type) return error = "the component's type is not registered", false;
    const std::filesystem::path file = SceneFile::PathOf(sceneName);
    std::string contents, problem;
    if (!Detail::ReadWholeFile(file, SceneFile::MaxFileBytes, contents, problem))
        return error = where + " " + problem, false;
    Json json;
    try {
        json = Json::parse(contents);
    } catch (const Json::exception& e) {
        return error = where + " is not valid JSON: " + e.what(), false;
    }
    Json* object = json.is_object() && json.contains("objects") ? FindObject(json["objects"], objectPath) : nullptr;
    if (!object) return error = where + " holds no object \"" + std::string(objectPath) + "\"", false;
    Json* entry = nullptr;
    if (auto components = object->find("components"); components != object->end() && components->is_array())
        for (Json& candidate : *components)
            if (candidate.is_object() && candidate.value("type", std::string()) == type->name()) {
                entry = &candidate;
                break;
            }
    if (!entry)
        return error = where + ": the object \"" + std::string(objectPath) + "\" has no " + type->name(), false;

    std::vector<std::string> marked;
    for (const std::string& name : fields) {
        const FieldInfo* field = type->FindField(name);
        if (!field) return error = type->name() + " has no field \"" + name + "\"", false;
        Json value;
        auto* owner = const_cast<Object*>(static_cast<const Object*>(&component));
        if (!Write(field->addressInObject(owner), *field->type, value, error, 0))
            return error = type->name() + "." + name + " " + error, false;
        (*entry)[name] = std::move(value);
        marked.push_back(name);
    }
    std::vector<const Json*> oneLineArrays;
    for (const std::string& name : marked) {
        const Json& value = (*entry)[name];
        if (value.is_array() && !value.empty() && (value.front().is_object() || value.front().is_null()))
            oneLineArrays.push_back(&value);
    }
    std::string text;
    Print(json, 0, false, text, oneLineArrays);
    text += '\n';

    const std::filesystem::path temporary = file.string() + ".writing";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return error = where + " could not be written", false;
        }
    }
    std::error_code renamed;
    std::filesystem::rename(temporary, file, renamed);
    if (renamed) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return error = where + " could not be replaced: " + renamed.message(), false;
    }
    return true;
}

}  // namespace Engine
