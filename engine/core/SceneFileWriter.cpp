// Writing a component's registered fields into its scene file: values through the registration table, each
// written in place of its own text, and the file replaced whole.
#include "engine/core/SceneFileWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/FileReading.h"
#include "engine/core/JsonRecordReader.h"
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


// Where the values of a JSON text lie, byte by byte, so a write can replace one value's text and leave every other
// byte as it was. The text has been accepted by the parser first; the walk still checks every position against the
// text's end and answers npos or false rather than read past it.
class Spans {
public:
    static constexpr std::size_t None = std::string_view::npos;

    struct Member {
        std::string key;
        std::size_t keyBegin = 0;
        std::size_t valueBegin = 0, valueEnd = 0;  // the value's text is [valueBegin, valueEnd)
    };

    explicit Spans(std::string_view text) : _text(text) {}

    std::size_t SkipSpace(std::size_t at) const {
        while (at < _text.size() && IsSpace(_text[at])) ++at;
        return at;
    }

    char At(std::size_t at) const { return at < _text.size() ? _text[at] : '\0'; }

    // The end of the value whose first character is at `at`; npos when none ends inside the text.
    std::size_t ValueEnd(std::size_t at) const {
        if (at >= _text.size()) return None;
        const char first = _text[at];
        if (first == '"') return StringEnd(at);
        if (first != '{' && first != '[') {
            std::size_t end = at;
            while (end < _text.size() && !IsSpace(_text[end]) && _text[end] != ',' && _text[end] != ']' &&
                   _text[end] != '}')
                ++end;
            return end > at ? end : None;
        }
        // Brackets are counted rather than walked into, so a deep file costs no stack.
        std::size_t depth = 0;
        for (std::size_t i = at; i < _text.size();) {
            const char c = _text[i];
            if (c == '"') {
                i = StringEnd(i);
                if (i == None) return None;
                continue;
            }
            if (c == '{' || c == '[') ++depth;
            if ((c == '}' || c == ']') && --depth == 0) return i + 1;
            ++i;
        }
        return None;
    }

    // The members of the object whose '{' is at `at`, in the text's order.
    bool Members(std::size_t at, std::vector<Member>& members) const {
        members.clear();
        if (At(at) != '{') return false;
        std::size_t i = SkipSpace(at + 1);
        if (At(i) == '}') return true;
        for (;;) {
            if (At(i) != '"') return false;
            Member member;
            member.keyBegin = i;
            const std::size_t keyEnd = StringEnd(i);
            if (keyEnd == None || !Decode(i, keyEnd, member.key)) return false;
            i = SkipSpace(keyEnd);
            if (At(i) != ':') return false;
            member.valueBegin = SkipSpace(i + 1);
            member.valueEnd = ValueEnd(member.valueBegin);
            if (member.valueEnd == None) return false;
            members.push_back(std::move(member));
            i = SkipSpace(members.back().valueEnd);
            if (At(i) == '}') return true;
            if (At(i) != ',') return false;
            i = SkipSpace(i + 1);
        }
    }

    // The first character of each element of the array whose '[' is at `at`.
    bool Elements(std::size_t at, std::vector<std::size_t>& elements) const {
        elements.clear();
        if (At(at) != '[') return false;
        std::size_t i = SkipSpace(at + 1);
        if (At(i) == ']') return true;
        for (;;) {
            const std::size_t end = ValueEnd(i);
            if (end == None) return false;
            elements.push_back(i);
            i = SkipSpace(end);
            if (At(i) == ']') return true;
            if (At(i) != ',') return false;
            i = SkipSpace(i + 1);
        }
    }

    // The text value of a member, or nothing when it is not a string.
    std::optional<std::string> Text(const Member& member) const {
        std::string value;
        if (At(member.valueBegin) != '"' || !Decode(member.valueBegin, member.valueEnd, value)) return std::nullopt;
        return value;
    }

    // The whitespace from the start of the line that holds `at` to its first other character.
    std::string LineIndent(std::size_t at) const {
        std::size_t start = _text.rfind('\n', at);
        start = start == None ? 0 : start + 1;
        std::size_t end = start;
        while (end < _text.size() && (_text[end] == ' ' || _text[end] == '\t')) ++end;
        return std::string(_text.substr(start, end - start));
    }

    bool NewlineBetween(std::size_t from, std::size_t to) const {
        return to > from && _text.substr(from, to - from).find('\n') != None;
    }

    std::string_view Slice(std::size_t from, std::size_t to) const { return _text.substr(from, to - from); }

private:
    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    std::size_t StringEnd(std::size_t at) const {
        for (std::size_t i = at + 1; i < _text.size(); ++i) {
            if (_text[i] == '\\') ++i;
            else if (_text[i] == '"') return i + 1;
        }
        return None;
    }

    bool Decode(std::size_t from, std::size_t to, std::string& out) const {
        Json value;
        std::string problem;
        if (!Detail::ParseJson(_text.substr(from, to - from), SceneFile::MaxJsonDepth, value, problem) ||
            !value.is_string())
            return false;
        out = value.get<std::string>();
        return true;
    }

    std::string_view _text;
};

const Spans::Member* FindMember(const std::vector<Spans::Member>& members, std::string_view key) {
    for (const Spans::Member& member : members)
        if (member.key == key) return &member;
    return nullptr;
}

// The '{' of the object entry at the path of names in the array whose '[' is at `at`, or npos. Objects may share
// a name; the path goes on under the first of them that holds the rest of it, as the scene loader resolves paths.
std::size_t FindObject(const Spans& spans, std::size_t at, std::string_view path) {
    const std::size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    std::vector<std::size_t> elements;
    if (!spans.Elements(at, elements)) return Spans::None;
    std::vector<Spans::Member> members;
    for (const std::size_t element : elements) {
        if (!spans.Members(element, members)) continue;
        const Spans::Member* named = FindMember(members, "name");
        if (!named || spans.Text(*named) != std::string(name)) continue;
        if (slash == std::string_view::npos) return element;
        const Spans::Member* children = FindMember(members, "children");
        if (!children) continue;
        if (const std::size_t found = FindObject(spans, children->valueBegin, path.substr(slash + 1));
            found != Spans::None)
            return found;
    }
    return Spans::None;
}

// The '{' of the object's first component entry of the type, or npos.
std::size_t FindComponent(const Spans& spans, std::size_t object, const std::string& typeName) {
    std::vector<Spans::Member> members;
    if (!spans.Members(object, members)) return Spans::None;
    const Spans::Member* components = FindMember(members, "components");
    std::vector<std::size_t> entries;
    if (!components || !spans.Elements(components->valueBegin, entries)) return Spans::None;
    for (const std::size_t entry : entries) {
        if (!spans.Members(entry, members)) continue;
        const Spans::Member* type = FindMember(members, "type");
        if (type && spans.Text(*type) == typeName) return entry;
    }
    return Spans::None;
}

// How the file is laid out where a value is written: its line break, one level of its indentation, and the
// indentation of the value's key line and of an array's elements.
struct Layout {
    std::string newline = "\n";
    std::string keyIndent;
    std::string elementIndent;
};

// One level of the file's indentation, from its first indented line; two spaces when none is.
std::string IndentUnit(std::string_view text) {
    for (std::size_t line = text.find('\n'); line != std::string_view::npos; line = text.find('\n', line + 1)) {
        std::size_t end = line + 1;
        while (end < text.size() && (text[end] == ' ' || text[end] == '\t')) ++end;
        if (end == line + 1 || end == text.size() || text[end] == '\n' || text[end] == '\r') continue;
        return text[line + 1] == '\t' ? std::string("\t") : std::string(end - line - 1, ' ');
    }
    return "  ";
}

// A value's compact text; a text that is not valid UTF-8 is written with U+FFFD in place of its bad bytes rather
// than throwing.
std::string Dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// A value on one line as the files are written by hand: `{"x": 1, "y": 0}`, `[1, 2]`.
void PrintOneLine(const Json& value, std::string& out) {
    if (value.is_object()) {
        out += '{';
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            if (!first) out += ", ";
            first = false;
            out += Dump(Json(key)) + ": ";
            PrintOneLine(member, out);
        }
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        bool first = true;
        for (const Json& element : value) {
            if (!first) out += ", ";
            first = false;
            PrintOneLine(element, out);
        }
        out += ']';
    } else {
        out += Dump(value);
    }
}

// A written value's text. An array of records (a baked grid's nodes) gets one record a line, in the compact form
// the bake has always written, so a re-bake's diff shows the nodes that changed; anything else stays on one line.
std::string Format(const Json& value, const Layout& layout) {
    if (value.is_array() && !value.empty() && (value.front().is_object() || value.front().is_null())) {
        std::string out = "[" + layout.newline;
        for (std::size_t i = 0; i < value.size(); ++i) {
            out += layout.elementIndent + Dump(value[i]);
            if (i + 1 < value.size()) out += ',';
            out += layout.newline;
        }
        return out + layout.keyIndent + "]";
    }
    std::string out;
    PrintOneLine(value, out);
    return out;
}

// The JSON tree's entry at the path, as FindObject finds it in the text; for the check of the written text.
Json* FindObjectEntry(Json& objects, std::string_view path) {
    const std::size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    if (!objects.is_array()) return nullptr;
    for (Json& object : objects) {
        if (!object.is_object()) continue;
        const auto found = object.find("name");
        if (found == object.end() || !found->is_string() || found->get_ref<const std::string&>() != name) continue;
        if (slash == std::string_view::npos) return &object;
        const auto children = object.find("children");
        if (children == object.end()) continue;
        if (Json* entry = FindObjectEntry(*children, path.substr(slash + 1))) return entry;
    }
    return nullptr;
}

struct Edit {
    std::size_t from = 0, to = 0;  // the text replaced; from == to inserts
    std::string text;
};

}  // namespace

bool SceneFileWriter::WriteFields(std::string_view sceneName, std::string_view objectPath, const Component& component,
                                  const std::vector<std::string>& fields, std::string& error) {
    const std::string where = "Scenes/" + std::string(sceneName) + ".json";
    // The loader's own check of the name, so the file written is the one the level loads and no other.
    if (!SceneFile::Exists(sceneName)) return error = "\"" + std::string(sceneName) + "\" names no scene file", false;
    const TypeInfo* type = component.typeInfo();
    if (!type) return error = "the component's type is not registered", false;
    const std::filesystem::path file = SceneFile::PathOf(sceneName);
    if (!Detail::InsideFolder(file.parent_path(), file))
        return error = where + " leads outside the Scenes folder through a link; refused", false;
    std::string contents, problem;
    if (!Detail::ReadWholeFile(file, SceneFile::MaxFileBytes, contents, problem))
        return error = where + " " + problem, false;
    // Read as the loader reads it, so a file the game refuses (too deep, say) is refused here too, before the walk
    // below recurses through it.
    Json json;
    if (!Detail::ParseJson(contents, SceneFile::MaxJsonDepth, json, problem, SceneFile::MaxFileBytes))
        return error = where + " is not valid JSON: " + problem, false;

    const Spans spans(contents);
    std::vector<Spans::Member> members;
    const std::size_t root = spans.SkipSpace(0);
    const Spans::Member* objects = spans.Members(root, members) ? FindMember(members, "objects") : nullptr;
    const std::size_t object = objects ? FindObject(spans, objects->valueBegin, objectPath) : Spans::None;
    if (object == Spans::None) return error = where + " holds no object \"" + std::string(objectPath) + "\"", false;
    const std::size_t entry = FindComponent(spans, object, type->name());
    if (entry == Spans::None || !spans.Members(entry, members) || members.empty())
        return error = where + ": the object \"" + std::string(objectPath) + "\" has no " + type->name(), false;

    // The values first, so a field that cannot be written leaves the file untouched.
    std::vector<std::pair<std::string, Json>> values;
    for (const std::string& name : fields) {
        const FieldInfo* field = type->FindField(name);
        if (!field) return error = type->name() + " has no field \"" + name + "\"", false;
        Json value;
        auto* owner = const_cast<Object*>(static_cast<const Object*>(&component));
        if (!Write(field->addressInObject(owner), *field->type, value, error, 0))
            return error = type->name() + "." + name + " " + error, false;
        values.emplace_back(name, std::move(value));
    }

    // Each value replaces only its own text; one equal to what the file holds keeps its text, however it is
    // written, so a bake of an unchanged level leaves the file byte for byte. A member the entry lacks is added
    // after its last one, in the entry's own style: on a line of its own, or on the entry's line.
    const std::string unit = IndentUnit(contents);
    const std::string newline = contents.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    const bool entryOnLines = spans.NewlineBetween(entry, members.front().keyBegin);
    std::vector<Edit> edits;
    std::string appended;
    for (const auto& [name, value] : values) {
        Layout layout;
        layout.newline = newline;
        if (const Spans::Member* member = FindMember(members, name)) {
            Json old;
            if (!Detail::ParseJson(spans.Slice(member->valueBegin, member->valueEnd), SceneFile::MaxJsonDepth, old,
                                   problem))
                return error = where + ": the member \"" + name + "\" cannot be read", false;
            if (old == value) continue;
            layout.keyIndent = spans.LineIndent(member->keyBegin);
            layout.elementIndent = layout.keyIndent + unit;
            std::vector<std::size_t> elements;
            if (spans.At(member->valueBegin) == '[' && spans.Elements(member->valueBegin, elements) &&
                !elements.empty() && spans.NewlineBetween(member->valueBegin, elements.front()))
                layout.elementIndent = spans.LineIndent(elements.front());
            edits.push_back({member->valueBegin, member->valueEnd, Format(value, layout)});
        } else {
            layout.keyIndent = spans.LineIndent(members.back().keyBegin);
            layout.elementIndent = layout.keyIndent + unit;
            appended += (entryOnLines ? "," + newline + layout.keyIndent : std::string(", ")) + Dump(Json(name)) +
                        ": " + Format(value, layout);
        }
    }
    if (!appended.empty()) edits.push_back({members.back().valueEnd, members.back().valueEnd, appended});
    if (edits.empty()) return true;

    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.from < b.from; });
    std::string text;
    text.reserve(contents.size());
    std::size_t copied = 0;
    for (const Edit& edit : edits) {
        text.append(contents, copied, edit.from - copied);
        text += edit.text;
        copied = edit.to;
    }
    text.append(contents, copied, std::string::npos);

    // The new text must read as the old one with exactly these values set; anything else is refused unwritten.
    Json expected = json;
    Json* objectEntry = expected.contains("objects") ? FindObjectEntry(expected["objects"], objectPath) : nullptr;
    Json* componentEntry = nullptr;
    if (objectEntry && objectEntry->contains("components"))
        for (Json& candidate : (*objectEntry)["components"])
            if (candidate.is_object() && candidate.value("type", std::string()) == type->name()) {
                componentEntry = &candidate;
                break;
            }
    bool consistent = componentEntry != nullptr;
    if (componentEntry) {
        for (auto& [name, value] : values) (*componentEntry)[name] = value;
        Json written;
        consistent = Detail::ParseJson(text, SceneFile::MaxJsonDepth, written, problem) && written == expected;
    }
    if (!consistent) return error = where + " could not be rewritten in place", false;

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
