// The XML record writer, which escapes every value itself.
#include "engine/core/XmlRecordSerializer.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "engine/core/XmlRecordText.h"

namespace Engine {
namespace {

using namespace XmlRecordText;

// Number texts: invariant, floats the shortest that reads back the same, the exponent as "E".
template <class F>
void AppendReal(std::string& out, F value) {
    // NaN and the infinities are handled before to_chars, which would spell them "nan" and "inf"
    // instead of the schema forms.
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-INF" : "INF";
        return;
    }
    char buffer[64];
    // The call works in the field's own type. A float 0.1 is written 0.1, whereas widening it to
    // double first would give 0.10000000149011612.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc{}) return;
    // A finite number holds no other letter, so 1e+20 simply becomes 1E+20.
    for (char* c = buffer; c != end; ++c)
        if (*c == 'e') *c = 'E';
    out.append(buffer, end);
}

template <class I>
void AppendInteger(std::string& out, const void* storage) {
    I value;
    std::memcpy(&value, storage, sizeof value);  // the field may be another integer type of the same size
    // Ample room, since the longest 64-bit value takes 20 characters.
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error == std::errc{}) out.append(buffer, end);
}

// Works byte by byte, which leaves UTF-8 sequences whole because their bytes are all 0x80 or
// above. Quotes stay as they are, since the result is used as element content and not in an
// attribute. "a<b&c" becomes "a&lt;b&amp;c".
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

// Writes the document in one pass straight into the caller's string. Root emits the header and
// calls Fields, which sends each public field to Element; that ends in Leaf for a plain value or
// in Parent for anything with children, and records come back to Fields. A false result passes up
// unchanged and leaves half-written text behind, which Write clears. The type must have passed
// TypeCheck first.
class Writer {
public:
    explicit Writer(std::string& out) : _out(out) {}

    bool Root(const void* record, const TypeInfo& type) {
        const std::string name = XmlRecordSerializer::ElementName(type);
        _out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<" + name + " xmlns:xsi=\"" +
               std::string(XmlRecordSerializer::SchemaInstanceNamespace) + "\" xmlns:xsd=\"" +
               std::string(XmlRecordSerializer::SchemaNamespace) + "\"";
        // Remembers where the start tag could still be closed. If no field writes anything, the
        // text is cut back to here and the tag is ended with " />".
        const std::size_t open = _out.size();
        _out += ">\n";
        const std::size_t before = _out.size();
        // Root calls Fields directly and not through Record, so the root itself does not count
        // towards MaxDepth.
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
            // The path must be complete before Element runs, because Fail turns it into text at
            // once. On failure the entry is not popped, as the writer is not used again.
            _path.push_back({field->name});
            // addressInRecord takes a pointer to non-const; the writer only reads through the
            // result.
            const void* storage = field->addressInRecord(const_cast<void*>(record));
            if (!Element(field->name, storage, *field->type, level, false)) return false;
            _path.pop_back();
        }
        return true;
    }

    void Indent(int level) { _out.append(static_cast<std::size_t>(level) * 2, ' '); }

    // `text` must already be escaped. Leaf("hp", "12", 1) gives two spaces and then <hp>12</hp>.
    void Leaf(std::string_view name, std::string_view text, int level) {
        Indent(level);
        _out += '<';
        _out += name;
        // An empty string still gets its element. Leaving it out would make a reader keep the old
        // value instead of setting an empty one.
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
        // Nothing was added after the start tag, so its ">" and line break are cut off and <slots>
        // becomes <slots />.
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

    // `components` must point to `count` consecutive floats, and `count` may not exceed the four
    // names. The components do not count towards MaxDepth.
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

    // `name` is the field's name or, within an array, the entry's. Cases that fill `text` break
    // out to the shared Leaf at the end, while those that write their own element return directly.
    // `inArray` matters only for a null shared record.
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
                // A character is written as its code, so 'A' gives 65. Going through unsigned char
                // keeps the byte 0xFF at 255 where char is signed.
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
                // The check comes before escaping, so the reported byte is an offset into the
                // field's own text.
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
                // Copied by member name, so the written order does not depend on how the
                // quaternion is laid out.
                const float xyzw[] = {q.x, q.y, q.z, q.w};
                return Vector(name, xyzw, 4, level);
            }
            case ValueKind::Enum: {
                const EnumInfo* info = type.enumeration();
                const std::int64_t value = type.getInteger(storage);
                const auto member = info->NameOf(value);
                // A number matching no member, such as a sum of flags without a name of its own,
                // fails the whole write, since the form has no numeric spelling for enumerations.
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
                // Compares addresses with the records still open above this one. A record shared
                // by two sibling fields is therefore written twice and accepted, while A holding B
                // holding A is refused. The root is not in the list, so a cycle through it is
                // found one step later.
                for (const void* open : _shared)
                    if (open == pointee) return Fail("holds a circular reference to a " + type.recordType()->name());
                _shared.push_back(pointee);
                const bool written = Record(name, pointee, *type.recordType(), level);
                _shared.pop_back();
                return written;
            }
            case ValueKind::Array: {
                // Arrays and records draw on the same limit, so an array of records uses two
                // levels. Testing before the increment admits 32 and refuses the next.
                if (_depth >= XmlRecordSerializer::MaxDepth) return Fail("nests deeper than the serializer allows");
                ++_depth;
                const ValueType& element = *type.element();
                const std::string item = ItemName(element);
                // The size and at functions take a pointer to non-const, though nothing is changed
                // here.
                auto* array = const_cast<void*>(storage);
                // An empty array becomes an empty element and is not left out, so reading it
                // clears the field.
                const bool written = Parent(name, level, [&] {
                    const std::size_t count = type.size(array);
                    for (std::size_t i = 0; i < count; ++i) {
                        // The empty field name marks this part as an index for PathText.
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
                // TypeCheck already refuses these kinds; the case keeps them from reaching Leaf
                // with an empty text.
                return Fail("has a type XML records cannot hold");
        }
        Leaf(name, text, level);
        return true;
    }

    bool Record(std::string_view name, const void* record, const TypeInfo& type, int level) {
        if (_depth >= XmlRecordSerializer::MaxDepth) return Fail("nests deeper than the serializer allows");
        ++_depth;
        // The children sit one level deeper than the element that Parent opens at `level`.
        const bool written = Parent(name, level, [&] { return Fields(record, type, level + 1); });
        --_depth;
        return written;
    }

    // Must be called while _path still leads to the failing value, for example "slots[2].name",
    // since the text is made here.
    bool Fail(const std::string& problem) {
        _error = "There was an error generating the XML document: field " + PathText(_path) + " " + problem;
        return false;
    }

    std::string& _out;
    std::string _error;
    std::vector<PathPart> _path;
    std::vector<const void*> _shared;  // shared records open on the way down, to refuse cycles
    // Counts the arrays and records open below the root; the `level` arguments serve only for
    // indentation.
    int _depth = 0;
};

}  // namespace

std::string XmlRecordSerializer::ElementName(const TypeInfo& type) {
    // The same shortening serves the root element, nested array entries and the name check in
    // TypeCheck, so all three agree.
    return ShortName(type.name());
}

bool XmlRecordSerializer::Write(const void* record, const TypeInfo& type, std::string& xml, std::string& error) {
    // Cleared before the first check, so a refused write leaves an empty string and not the
    // caller's earlier text.
    xml.clear();
    if (!record) {
        error = "There was an error generating the XML document: no record was given";
        return false;
    }
    // Must come before the Writer, which follows the type's tables and function pointers without
    // null checks.
    if (!TypeCheck().Check(type, error)) return false;
    Writer writer(xml);
    if (!writer.Root(record, type)) {
        error = writer.error();
        // Drops the unfinished document, which may stop in the middle of open elements.
        xml.clear();
        return false;
    }
    return true;
}

}  // namespace Engine
