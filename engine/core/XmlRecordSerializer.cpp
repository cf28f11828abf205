// The XML record writer, which escapes every value itself, and the reader over pugixml's document tree.
#include "engine/core/XmlRecordSerializer.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>
#include <unordered_set>
#include <vector>

#include <pugixml.hpp>

namespace Engine {
namespace {

constexpr std::size_t MaxQuoted = 40;  // characters of a bad value shown in an error

// One UTF-8 sequence, checked strictly (no overlong forms, no surrogates, nothing above U+10FFFF): its length, or 0.
std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    if (first < 0x80) {
        code = first;
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        code = first & 0x1F;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        code = first & 0x0F;
        if (first == 0xE0) low = 0xA0;
        if (first == 0xED) high = 0x9F;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        code = first & 0x07;
        if (first == 0xF0) low = 0x90;
        if (first == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    return length;
}

bool IsXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Whether the text is UTF-8 made only of characters XML 1.0 can hold; otherwise the offset of the first bad byte.
bool IsXmlText(std::string_view text, std::size_t& badOffset) {
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x80) {
            ++i;
            continue;
        }
        char32_t code = 0;
        const std::size_t length = DecodeUtf8(text, i, code);
        if (length == 0 || !IsXmlChar(code)) {
            badOffset = i;
            return false;
        }
        i += length;
    }
    return true;
}

// ASCII XML names only: the names come from C++ identifiers and registered type names.
bool IsXmlName(std::string_view name) {
    if (name.empty()) return false;
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!letter(name[0])) return false;
    for (char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.') return false;
    return true;
}

std::string ShortName(std::string_view name) {
    if (const auto cut = name.rfind("::"); cut != std::string_view::npos) name = name.substr(cut + 2);
    if (const auto dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(dot + 1);
    return std::string(name);
}

// The element name of an array entry of the type; empty when the type has none.
std::string ItemName(const ValueType& type) {
    switch (type.kind) {
        case ValueKind::Bool:
            return "boolean";
        case ValueKind::Int8:
            return "byte";
        case ValueKind::Int16:
            return "short";
        case ValueKind::Int32:
            return "int";
        case ValueKind::Int64:
            return "long";
        case ValueKind::UInt8:
            return "unsignedByte";
        case ValueKind::UInt16:
            return "unsignedShort";
        case ValueKind::UInt32:
            return "unsignedInt";
        case ValueKind::UInt64:
            return "unsignedLong";
        case ValueKind::Char:
            return "char";
        case ValueKind::Float:
            return "float";
        case ValueKind::Double:
            return "double";
        case ValueKind::String:
            return "string";
        case ValueKind::Vector2:
            return "Vector2";
        case ValueKind::Vector3:
            return "Vector3";
        case ValueKind::Vector4:
            return "Vector4";
        case ValueKind::Quaternion:
            return "Quaternion";
        case ValueKind::Enum: {
            const EnumInfo* info = type.enumeration ? type.enumeration() : nullptr;
            return info ? ShortName(info->name()) : std::string();
        }
        case ValueKind::Record:
        case ValueKind::SharedRecord: {
            const TypeInfo* record = type.recordType ? type.recordType() : nullptr;
            return record ? XmlRecordSerializer::ElementName(*record) : std::string();
        }
        case ValueKind::Array: {
            const ValueType* element = type.element ? type.element() : nullptr;
            std::string inner = element ? ItemName(*element) : std::string();
            if (inner.empty()) return {};
            if (inner[0] >= 'a' && inner[0] <= 'z') inner[0] = static_cast<char>(inner[0] - 'a' + 'A');
            return "ArrayOf" + inner;
        }
        case ValueKind::ObjectRef:
        case ValueKind::Other:
            return {};
    }
    return {};
}

// Where a value sits in the record, kept without allocating; its text is made only for an error.
struct PathPart {
    std::string_view field;  // empty for an array index
    std::size_t index = 0;
};

std::string PathText(const std::vector<PathPart>& path) {
    std::string text;
    for (const auto& part : path) {
        if (part.field.empty()) {
            text += '[';
            text += std::to_string(part.index);
            text += ']';
        } else {
            if (!text.empty()) text += '.';
            text += part.field;
        }
    }
    return text;
}

// Checks once per type that everything its public fields hold can be written and read.
class TypeCheck {
public:
    bool Check(const TypeInfo& type, std::string& error) {
        static std::unordered_set<const TypeInfo*> accepted;  // tables are immutable, so a pass holds for good
        if (accepted.count(&type)) return true;
        _root = type.name();
        if (!Record(type)) {
            error = _error;
            return false;
        }
        accepted.insert(&type);
        return true;
    }

private:
    bool Record(const TypeInfo& type) {
        if (!_seen.insert(&type).second) return true;
        if (!IsXmlName(XmlRecordSerializer::ElementName(type)))
            return Fail("the record type " + type.name() + " has no name usable as an XML element");
        for (const FieldInfo* field : type.AllFields()) {
            if (!field->isPublic) continue;
            if (!IsXmlName(field->name)) return Fail("the field name \"" + field->name + "\" is not an XML name");
            if (!field->type || !field->addressInRecord) return Fail("field " + field->name + " cannot be reached");
            _path = type.name() + "." + field->name;
            if (!Value(*field->type)) return false;
        }
        return true;
    }

    bool Value(const ValueType& type) {
        switch (type.kind) {
            case ValueKind::Enum:
                if (!type.enumeration || !type.enumeration() || !type.getInteger || !type.setInteger)
                    return Fail(_path + " is an enumeration without registered member names");
                return true;
            case ValueKind::Record: {
                const TypeInfo* record = type.recordType ? type.recordType() : nullptr;
                if (!record) return Fail(_path + " is a record without a registration table");
                return Record(*record);
            }
            case ValueKind::SharedRecord: {
                const TypeInfo* record = type.recordType ? type.recordType() : nullptr;
                if (!record || !type.deref || !type.make || !type.reset)
                    return Fail(_path + " is a record without a registration table");
                return Record(*record);
            }
            case ValueKind::Array: {
                const ValueType* element = type.element ? type.element() : nullptr;
                if (!element || !type.size || !type.resize) return Fail(_path + " is an array of an unknown type");
                if (!type.at)
                    return Fail(_path + " is an array of bool, which records cannot hold; use a vector of char");
                if (!Value(*element)) return false;
                if (!IsXmlName(ItemName(*element))) return Fail(_path + " holds entries without an element name");
                return true;
            }
            case ValueKind::ObjectRef:
                return Fail(_path + " is a reference to an engine object, which XML records cannot hold");
            case ValueKind::Other:
                return Fail(_path + " has a type that XML records cannot hold");
            default:
                return true;
        }
    }

    bool Fail(std::string problem) {
        _error = "The XML record serializer cannot carry the type " + _root + ": " + std::move(problem);
        return false;
    }

    std::unordered_set<const TypeInfo*> _seen;
    std::string _root;
    std::string _path;
    std::string _error;
};

// Number texts: invariant, floats the shortest that reads back the same, the exponent as "E".
template <class F>
void AppendReal(std::string& out, F value) {
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-INF" : "INF";
        return;
    }
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc{}) return;
    for (char* c = buffer; c != end; ++c)
        if (*c == 'e') *c = 'E';
    out.append(buffer, end);
}

template <class I>
void AppendInteger(std::string& out, const void* storage) {
    I value;
    std::memcpy(&value, storage, sizeof value);  // the field may be another integer type of the same size
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error == std::errc{}) out.append(buffer, end);
}

void AppendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '\r':
                out += "&#xD;";  // a raw CR would read back as a line feed
                break;
            default:
                out += c;
        }
    }
}

class Writer {
public:
    explicit Writer(std::string& out) : _out(out) {}

    bool Root(const void* record, const TypeInfo& type) {
        const std::string name = XmlRecordSerializer::ElementName(type);
        _out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<" + name + " xmlns:xsi=\"" +
               std::string(XmlRecordSerializer::SchemaInstanceNamespace) + "\" xmlns:xsd=\"" +
               std::string(XmlRecordSerializer::SchemaNamespace) + "\"";
        const std::size_t open = _out.size();
        _out += ">\n";
        const std::size_t before = _out.size();
        if (!Fields(record, type, 1)) return false;
        if (_out.size() == before) {
            _out.resize(open);
            _out += " />\n";
        } else {
            _out += "</" + name + ">\n";
        }
        return true;
    }

    const std::string& error() const { return _error; }

private:
    bool Fields(const void* record, const TypeInfo& type, int level) {
        for (const FieldInfo* field : type.AllFields()) {
            if (!field->isPublic) continue;
            _path.push_back({field->name});
            const void* storage = field->addressInRecord(const_cast<void*>(record));
            if (!Element(field->name, storage, *field->type, level, false)) return false;
            _path.pop_back();
        }
        return true;
    }

    void Indent(int level) { _out.append(static_cast<std::size_t>(level) * 2, ' '); }

    void Leaf(std::string_view name, std::string_view text, int level) {
        Indent(level);
        _out += '<';
        _out += name;
        if (text.empty()) {
            _out += " />\n";
            return;
        }
        _out += '>';
        _out += text;
        _out += "</";
        _out += name;
        _out += ">\n";
    }

    // Opens an element, lets `body` write its children and closes it; an element left without children is written
    // empty.
    template <class Body>
    bool Parent(std::string_view name, int level, Body body) {
        Indent(level);
        _out += '<';
        _out += name;
        const std::size_t open = _out.size();
        _out += ">\n";
        const std::size_t before = _out.size();
        if (!body()) return false;
        if (_out.size() == before) {
            _out.resize(open);
            _out += " />\n";
        } else {
            Indent(level);
            _out += "</";
            _out += name;
            _out += ">\n";
        }
        return true;
    }

    bool Vector(std::string_view name, const float* components, int count, int level) {
        static constexpr const char* Names[] = {"x", "y", "z", "w"};
        return Parent(name, level, [&] {
            for (int i = 0; i < count; ++i) {
                std::string text;
                AppendReal(text, components[i]);
                Leaf(Names[i], text, level + 1);
            }
            return true;
        });
    }

    bool Element(std::string_view name, const void* storage, const ValueType& type, int level, bool inArray) {
        std::string text;
        switch (type.kind) {
            case ValueKind::Bool:
                Leaf(name, *static_cast<const bool*>(storage) ? "true" : "false", level);
                return true;
            case ValueKind::Int8:
                AppendInteger<std::int8_t>(text, storage);
                break;
            case ValueKind::Int16:
                AppendInteger<std::int16_t>(text, storage);
                break;
            case ValueKind::Int32:
                AppendInteger<std::int32_t>(text, storage);
                break;
            case ValueKind::Int64:
                AppendInteger<std::int64_t>(text, storage);
                break;
            case ValueKind::UInt8:
                AppendInteger<std::uint8_t>(text, storage);
                break;
            case ValueKind::UInt16:
                AppendInteger<std::uint16_t>(text, storage);
                break;
            case ValueKind::UInt32:
                AppendInteger<std::uint32_t>(text, storage);
                break;
            case ValueKind::UInt64:
                AppendInteger<std::uint64_t>(text, storage);
                break;
            case ValueKind::Char:
                text = std::to_string(static_cast<unsigned char>(*static_cast<const char*>(storage)));
                break;
            case ValueKind::Float:
                AppendReal(text, *static_cast<const float*>(storage));
                break;
            case ValueKind::Double:
                AppendReal(text, *static_cast<const double*>(storage));
                break;
            case ValueKind::String: {
                const auto& value = *static_cast<const std::string*>(storage);
                std::size_t bad = 0;
                if (!IsXmlText(value, bad))
                    return Fail("holds a character XML cannot carry (byte " + std::to_string(bad) +
                                " is not valid UTF-8 or is a control character)");
                AppendEscaped(text, value);
                break;
            }
            case ValueKind::Vector2:
                return Vector(name, &(*static_cast<const Vector2*>(storage))[0], 2, level);
            case ValueKind::Vector3:
                return Vector(name, &(*static_cast<const Vector3*>(storage))[0], 3, level);
            case ValueKind::Vector4:
                return Vector(name, &(*static_cast<const Vector4*>(storage))[0], 4, level);
            case ValueKind::Quaternion: {
                const auto& q = *static_cast<const Quaternion*>(storage);
                const float xyzw[] = {q.x, q.y, q.z, q.w};
                return Vector(name, xyzw, 4, level);
            }
            case ValueKind::Enum: {
                const EnumInfo* info = type.enumeration();
                const std::int64_t value = type.getInteger(storage);
                const auto member = info->NameOf(value);
                if (!member)
                    return Fail("holds " + std::to_string(value) + ", which is not a valid value for " + info->name());
                text = *member;
                break;
            }
            case ValueKind::Record:
                return Record(name, storage, *type.recordType(), level);
            case ValueKind::SharedRecord: {
                const void* pointee = type.deref(const_cast<void*>(storage));
                if (!pointee) {
                    // A null field is left out; a null entry of an array keeps its place.
                    if (inArray) {
                        Indent(level);
                        _out += '<';
                        _out += name;
                        _out += " xsi:nil=\"true\" />\n";
                    }
                    return true;
                }
                for (const void* open : _shared)
                    if (open == pointee) return Fail("holds a circular reference to a " + type.recordType()->name());
                _shared.push_back(pointee);
                const bool written = Record(name, pointee, *type.recordType(), level);
                _shared.pop_back();
                return written;
            }
            case ValueKind::Array: {
                if (_depth >= XmlRecordSerializer::MaxDepth) return Fail("nests deeper than the serializer allows");
                ++_depth;
                const ValueType& element = *type.element();
                const std::string item = ItemName(element);
                auto* array = const_cast<void*>(storage);
                const bool written = Parent(name, level, [&] {
                    const std::size_t count = type.size(array);
                    for (std::size_t i = 0; i < count; ++i) {
                        _path.push_back({{}, i});
                        if (!Element(item, type.at(array, i), element, level + 1, true)) return false;
                        _path.pop_back();
                    }
                    return true;
                });
                --_depth;
                return written;
            }
            case ValueKind::ObjectRef:
            case ValueKind::Other:
                return Fail("has a type XML records cannot hold");
        }
        Leaf(name, text, level);
        return true;
    }

    bool Record(std::string_view name, const void* record, const TypeInfo& type, int level) {
        if (_depth >= XmlRecordSerializer::MaxDepth) return Fail("nests deeper than the serializer allows");
        ++_depth;
        const bool written = Parent(name, level, [&] { return Fields(record, type, level + 1); });
        --_depth;
        return written;
    }

    bool Fail(const std::string& problem) {
        _error = "There was an error generating the XML document: field " + PathText(_path) + " " + problem;
        return false;
    }

    std::string& _out;
    std::string _error;
    std::vector<PathPart> _path;
    std::vector<const void*> _shared;  // shared records open on the way down, to refuse cycles
    int _depth = 0;
};

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsXmlSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsXmlSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// An optional '+' (the parsers below take '-' themselves), then the text must start a number.
bool StripPlus(std::string_view& text) {
    if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text[0] == '-') return false;
    }
    std::string_view digits = text;
    if (!digits.empty() && digits[0] == '-') digits.remove_prefix(1);
    return !digits.empty() && ((digits[0] >= '0' && digits[0] <= '9') || digits[0] == '.');
}

template <class I>
bool ParseInteger(std::string_view text, void* storage) {
    text = Trim(text);
    if (!StripPlus(text)) return false;
    I value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return false;
    std::memcpy(storage, &value, sizeof value);
    return true;
}

template <class F>
bool ParseReal(std::string_view text, F& value) {
    text = Trim(text);
    if (text == "NaN") {
        value = std::numeric_limits<F>::quiet_NaN();
        return true;
    }
    if (text == "INF" || text == "-INF") {
        value = text[0] == '-' ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
        return true;
    }
    if (!StripPlus(text)) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

bool ParseBool(std::string_view text, bool& value) {
    text = Trim(text);
    if (text == "true" || text == "1")
        value = true;
    else if (text == "false" || text == "0")
        value = false;
    else
        return false;
    return true;
}

// The namespace a prefix ("" for the default) is bound to where the element stands.
std::string_view NamespaceOf(pugi::xml_node element, std::string_view prefix) {
    for (pugi::xml_node n = element; n && n.type() == pugi::node_element; n = n.parent()) {
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
            const std::string_view name = a.name();
            if (!name.starts_with("xmlns")) continue;
            if (prefix.empty() ? name.size() == 5
                               : name.size() == 6 + prefix.size() && name[5] == ':' && name.substr(6) == prefix)
                return a.value();
        }
    }
    return {};
}

// The element's name when it is in no namespace, else empty: records use no namespace. The reader descends only
// into elements in no namespace, so only the element's own declaration can put it in one.
std::string_view PlainName(pugi::xml_node element) {
    const std::string_view name = element.name();
    if (name.find(':') != std::string_view::npos) return {};
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute())
        if (std::strcmp(a.name(), "xmlns") == 0 && *a.value() != '\0') return {};
    return name;
}

bool IsNil(pugi::xml_node element) {
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view name = a.name();
        const auto colon = name.find(':');
        if (colon == std::string_view::npos || name.substr(colon + 1) != "nil") continue;
        if (NamespaceOf(element, name.substr(0, colon)) != XmlRecordSerializer::SchemaInstanceNamespace) continue;
        bool nil = false;
        return ParseBool(a.value(), nil) && nil;
    }
    return false;
}

class Reader {
public:
    explicit Reader(std::string_view text) : _text(text) {}

    bool Fields(pugi::xml_node element, void* record, const TypeInfo& type) {
        if (_depth >= XmlRecordSerializer::MaxDepth) return Fail(element, "nests deeper than the serializer allows");
        ++_depth;
        const auto fields = type.AllFields();
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            const std::string_view name = PlainName(child);
            if (name.empty()) continue;
            const FieldInfo* field = nullptr;
            for (const FieldInfo* f : fields)
                if (f->isPublic && f->name == name) field = f;
            if (!field) continue;
            _path.push_back({field->name});
            if (!Value(child, field->addressInRecord(record), *field->type)) return false;
            _path.pop_back();
        }
        --_depth;
        return true;
    }

    bool Fail(pugi::xml_node at, const std::string& problem) {
        std::string where;
        const std::ptrdiff_t offset = at.offset_debug();
        if (offset >= 0 && static_cast<std::size_t>(offset) <= _text.size()) {
            int line = 1;
            std::size_t lineStart = 0;
            for (std::size_t i = 0; i < static_cast<std::size_t>(offset); ++i)
                if (_text[i] == '\n') {
                    ++line;
                    lineStart = i + 1;
                }
            where = " (line " + std::to_string(line) + ", column " +
                    std::to_string(static_cast<std::size_t>(offset) - lineStart + 1) + ")";
        }
        const std::string path = PathText(_path);
        _error = "There is an error in the XML document" + where + ": " +
                 (path.empty() ? std::string() : "field " + path + " ") + problem;
        return false;
    }

    const std::string& error() const { return _error; }

private:
    static std::string Quote(std::string_view text) {
        if (text.size() <= MaxQuoted) return "\"" + std::string(text) + "\"";
        // Cut on a character boundary: the text is valid UTF-8.
        std::size_t cut = MaxQuoted;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        return "\"" + std::string(text.substr(0, cut)) + "...\"";
    }

    // The element's text; false when it holds elements.
    bool Text(pugi::xml_node element, std::string& text) {
        text.clear();
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
                text += child.value();
            else if (child.type() == pugi::node_element)
                return Fail(element, "holds elements where a value was expected");
        }
        std::size_t bad = 0;
        if (!IsXmlText(text, bad)) return Fail(element, "holds a character reference to a character XML cannot hold");
        return true;
    }

    bool Vector(pugi::xml_node element, float* components, int count, bool colour) {
        static constexpr const char* Xyzw[] = {"x", "y", "z", "w"};
        static constexpr const char* Rgba[] = {"r", "g", "b", "a"};
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            const std::string_view name = PlainName(child);
            for (int i = 0; i < count; ++i) {
                if (name != Xyzw[i] && !(colour && name == Rgba[i])) continue;
                std::string text;
                if (!Text(child, text)) return false;
                if (IsNil(child) || !ParseReal(text, components[i]))
                    return Fail(child, std::string("expects a number for ") + Xyzw[i] + ", got " + Quote(Trim(text)));
            }
        }
        return true;
    }

    bool Integer(ValueKind kind, std::string_view text, void* storage) {
        switch (kind) {
            case ValueKind::Int8:
                return ParseInteger<std::int8_t>(text, storage);
            case ValueKind::Int16:
                return ParseInteger<std::int16_t>(text, storage);
            case ValueKind::Int32:
                return ParseInteger<std::int32_t>(text, storage);
            case ValueKind::Int64:
                return ParseInteger<std::int64_t>(text, storage);
            case ValueKind::UInt8:
                return ParseInteger<std::uint8_t>(text, storage);
            case ValueKind::UInt16:
                return ParseInteger<std::uint16_t>(text, storage);
            case ValueKind::UInt32:
                return ParseInteger<std::uint32_t>(text, storage);
            case ValueKind::UInt64:
                return ParseInteger<std::uint64_t>(text, storage);
            case ValueKind::Char: {
                std::uint8_t code = 0;
                if (!ParseInteger<std::uint8_t>(text, &code)) return false;
                *static_cast<char*>(storage) = static_cast<char>(code);
                return true;
            }
            default:
                return false;
        }
    }

    bool Array(pugi::xml_node element, void* storage, const ValueType& type) {
        if (_depth >= XmlRecordSerializer::MaxDepth) return Fail(element, "nests deeper than the serializer allows");
        const ValueType& entry = *type.element();
        const std::string item = ItemName(entry);
        std::size_t count = 0;
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
            if (child.type() == pugi::node_element && PlainName(child) == item) ++count;
        if (count > XmlRecordSerializer::MaxArrayLength)
            return Fail(element, "holds " + std::to_string(count) + " entries, more than " +
                                     std::to_string(XmlRecordSerializer::MaxArrayLength));
        ++_depth;
        // Fresh entries, so an entry reads from its first values.
        type.resize(storage, 0);
        type.resize(storage, count);
        std::size_t i = 0;
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element || PlainName(child) != item) continue;
            _path.push_back({{}, i});
            if (!Value(child, type.at(storage, i), entry)) return false;
            _path.pop_back();
            ++i;
        }
        --_depth;
        return true;
    }

    bool Value(pugi::xml_node element, void* storage, const ValueType& type) {
        const bool nil = IsNil(element);
        switch (type.kind) {
            case ValueKind::SharedRecord:
                if (nil) {
                    type.reset(storage);
                    return true;
                }
                return Fields(element, type.make(storage), *type.recordType());
            case ValueKind::Record:
                if (nil) return Fail(element, "is marked nil, but a " + type.recordType()->name() + " cannot be null");
                return Fields(element, storage, *type.recordType());
            case ValueKind::Array:
                if (nil) {
                    type.resize(storage, 0);
                    return true;
                }
                return Array(element, storage, type);
            case ValueKind::Vector2:
            case ValueKind::Vector3:
            case ValueKind::Vector4:
            case ValueKind::Quaternion: {
                if (nil) return Fail(element, "is marked nil, but a vector cannot be null");
                if (type.kind == ValueKind::Quaternion) {
                    auto& q = *static_cast<Quaternion*>(storage);
                    float xyzw[] = {q.x, q.y, q.z, q.w};
                    if (!Vector(element, xyzw, 4, false)) return false;
                    q = Quaternion(xyzw[3], xyzw[0], xyzw[1], xyzw[2]);  // glm takes w first
                    return true;
                }
                const int count = type.kind == ValueKind::Vector2 ? 2 : type.kind == ValueKind::Vector3 ? 3 : 4;
                float* target = type.kind == ValueKind::Vector2   ? &(*static_cast<Vector2*>(storage))[0]
                                : type.kind == ValueKind::Vector3 ? &(*static_cast<Vector3*>(storage))[0]
                                                                  : &(*static_cast<Vector4*>(storage))[0];
                return Vector(element, target, count, type.kind == ValueKind::Vector4);
            }
            default:
                break;
        }

        std::string text;
        if (!Text(element, text)) return false;
        if (type.kind == ValueKind::String) {
            *static_cast<std::string*>(storage) = nil ? std::string() : std::move(text);
            return true;
        }
        if (nil) return Fail(element, "is marked nil, but its value cannot be null");
        switch (type.kind) {
            case ValueKind::Bool:
                if (!ParseBool(text, *static_cast<bool*>(storage)))
                    return Fail(element, "expects true or false, got " + Quote(Trim(text)));
                return true;
            case ValueKind::Float:
                if (!ParseReal(text, *static_cast<float*>(storage)))
                    return Fail(element, "expects a float, got " + Quote(Trim(text)));
                return true;
            case ValueKind::Double:
                if (!ParseReal(text, *static_cast<double*>(storage)))
                    return Fail(element, "expects a double, got " + Quote(Trim(text)));
                return true;
            case ValueKind::Enum: {
                const EnumInfo* info = type.enumeration();
                const auto value = info->ValueOf(text);
                if (!value) return Fail(element, Quote(text) + " is not a valid value for " + info->name());
                type.setInteger(storage, *value);
                return true;
            }
            default:
                if (!Integer(type.kind, text, storage))
                    return Fail(element, "expects " + ItemName(type) + " in range, got " + Quote(Trim(text)));
                return true;
        }
    }

    std::string_view _text;
    std::string _error;
    std::vector<PathPart> _path;
    int _depth = 0;
};

}  // namespace

std::string XmlRecordSerializer::ElementName(const TypeInfo& type) {
    return ShortName(type.name());
}

bool XmlRecordSerializer::Write(const void* record, const TypeInfo& type, std::string& xml, std::string& error) {
    xml.clear();
    if (!record) {
        error = "There was an error generating the XML document: no record was given";
        return false;
    }
    if (!TypeCheck().Check(type, error)) return false;
    Writer writer(xml);
    if (!writer.Root(record, type)) {
        error = writer.error();
        xml.clear();
        return false;
    }
    return true;
}

bool XmlRecordSerializer::Read(std::string_view xml, void* record, const TypeInfo& type, std::string& error,
                               bool* isNil) {
    if (isNil) *isNil = false;
    const std::string prefix = "There is an error in the XML document: ";
    if (!record) {
        error = prefix + "no record was given to fill";
        return false;
    }
    if (!TypeCheck().Check(type, error)) return false;
    if (xml.size() > MaxDocumentBytes) {
        error =
            prefix + "it is " + std::to_string(xml.size()) + " bytes, more than " + std::to_string(MaxDocumentBytes);
        return false;
    }
    if (xml.starts_with("\xEF\xBB\xBF")) xml.remove_prefix(3);
    std::size_t bad = 0;
    if (!IsXmlText(xml, bad)) {
        error = prefix + "byte " + std::to_string(bad) + " is not valid UTF-8 or is a character XML cannot hold";
        return false;
    }
    if (Trim(xml).empty()) {
        error = prefix + "the root element is missing";
        return false;
    }

    pugi::xml_document document;
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single;
    const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size(), options, pugi::encoding_utf8);
    Reader reader(xml);
    if (parsed.status == pugi::status_no_document_element) {
        error = prefix + "the root element is missing";
        return false;
    }
    if (!parsed) {
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i < static_cast<std::size_t>(parsed.offset) && i < xml.size(); ++i) {
            if (xml[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        error = "There is an error in the XML document (line " + std::to_string(line) + ", column " +
                std::to_string(column) + "): " + parsed.description();
        return false;
    }
    pugi::xml_node root;
    for (pugi::xml_node child = document.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) {
            if (root) {
                reader.Fail(child, "a second root element <" + std::string(child.name()) + "> follows");
                error = reader.error();
                return false;
            }
            root = child;
        } else if ((child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) &&
                   !Trim(child.value()).empty()) {
            reader.Fail(child, "text stands outside the root element");
            error = reader.error();
            return false;
        }
    }
    if (!root) {
        error = prefix + "the root element is missing";
        return false;
    }
    const std::string expected = ElementName(type);
    if (PlainName(root) != expected) {
        reader.Fail(root, "<" + std::string(root.name()) + "> was not expected; a " + type.name() +
                              " record has the root <" + expected + ">");
        error = reader.error();
        return false;
    }
    if (IsNil(root)) {
        if (isNil) *isNil = true;
        return true;
    }
    if (!reader.Fields(root, record, type)) {
        error = reader.error();
        return false;
    }
    return true;
}

}  // namespace Engine
