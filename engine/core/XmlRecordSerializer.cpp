// The XML record reader over pugixml's document tree.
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

#include "engine/core/XmlRecordText.h"

namespace Engine {
namespace {

using namespace XmlRecordText;

// Fills a record in memory from XML text, guided by the record's TypeInfo. Read checks the type,
// the size and the characters, parses with pugixml, settles on one root element and hands it to a
// Reader. There Fields matches child elements to public fields by name, and Value chooses by kind:
// records and arrays recurse through Fields and Array, single values go through the Parse helpers.
// These calls share a path, for error messages, and a depth, for the nesting limit. The first
// failure stores its message and returns false through every call, leaving both as they were, so a
// Reader is not used again after it.
bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Returns a view into the caller's characters, so it lives only as long as they do; text of
// nothing but spaces comes back empty.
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
        // "+5" goes on as "5", but "+-5" has to stop here, or from_chars would accept the "-5"
        // that is left.
        if (!text.empty() && text[0] == '-') return false;
    }
    std::string_view digits = text;
    if (!digits.empty() && digits[0] == '-') digits.remove_prefix(1);
    // For reals, from_chars also accepts words such as "inf" and "nan"; asking for a digit or a
    // point keeps them out, so ParseReal's exact spellings are the only ones. "-." passes here and
    // is refused by from_chars.
    return !digits.empty() && ((digits[0] >= '0' && digits[0] <= '9') || digits[0] == '.');
}

// The target type sets the range: "300" fails for an 8-bit unsigned integer as out of range, and
// "-1" fails for any unsigned type because from_chars takes no minus there.
template <class I>
bool ParseInteger(std::string_view text, void* storage) {
    text = Trim(text);
    if (!StripPlus(text)) return false;
    I value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops quietly at the first character it can't use, so "12abc" would read as 12
    // without the check on end.
    if (error != std::errc{} || end != text.data() + text.size()) return false;
    // Reached only after a full parse, so storage keeps its old value on failure.
    std::memcpy(storage, &value, sizeof value);
    return true;
}

// Takes the XML Schema spellings "NaN", "INF" and "-INF" in exactly this case; other text must be
// a plain number, and one too large for F is refused.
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

// Only these four lowercase spellings count: "True" is refused and leaves value as it was.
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
    // Walks outward from the element, so the nearest declaration wins over those of its ancestors.
    // The walk ends at the document node, which is not an element; an unbound prefix gives an
    // empty view.
    for (pugi::xml_node n = element; n && n.type() == pugi::node_element; n = n.parent()) {
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
            const std::string_view name = a.name();
            if (!name.starts_with("xmlns")) continue;
            // The default namespace is declared by exactly "xmlns", 5 characters. A prefix needs
            // "xmlns:" before it: for "xsi" the name must be 6 + 3 = 9 characters long and end in
            // "xsi".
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
    // An empty declaration, xmlns="", puts the element in no namespace, so it keeps its name.
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute())
        if (std::strcmp(a.name(), "xmlns") == 0 && *a.value() != '\0') return {};
    return name;
}

// The prefix itself doesn't matter, only the namespace it is bound to, so p:nil works as well as
// xsi:nil. A value that is not a boolean counts as not nil.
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

    // Fields without an element keep the value they had in the record, and elements that match no
    // public field are skipped without an error. When an element name is repeated, each occurrence
    // is read into the same field in document order.
    bool Fields(pugi::xml_node element, void* record, const TypeInfo& type) {
        // Fields and Array raise the same counter, so a record inside an array inside a record
        // uses three levels. This also bounds the recursion on the C++ stack.
        if (_depth >= XmlRecordSerializer::MaxDepth) return Fail(element, "nests deeper than the serializer allows");
        ++_depth;
        const auto fields = type.AllFields();
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            const std::string_view name = PlainName(child);
            if (name.empty()) continue;
            const FieldInfo* field = nullptr;
            // The search runs on after a match, so among public fields of the same name the last
            // one in AllFields is filled.
            for (const FieldInfo* f : fields)
                if (f->isPublic && f->name == name) field = f;
            if (!field) continue;
            // Popped only on success: a failure further down builds its message from the path as
            // it stands at that moment.
            _path.push_back({field->name});
            if (!Value(child, field->addressInRecord(record), *field->type)) return false;
            _path.pop_back();
        }
        --_depth;
        return true;
    }

    // Returns false so that callers can write "return Fail(...)". With a path the message reads
    // "field <path> <problem>", which is why the problems found inside fields begin with a verb.
    bool Fail(pugi::xml_node at, const std::string& problem) {
        std::string where;
        const std::ptrdiff_t offset = at.offset_debug();
        // The offset counts bytes in the parsed text, so it fits _text only because Read gives the
        // Reader and pugixml the same view. Without a usable offset the position is left out of
        // the message.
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
        if (text.size() <= MaxQuoted) return std::string("\"").append(text).append("\"");
        // Cut on a character boundary: the text is valid UTF-8.
        std::size_t cut = MaxQuoted;
        // Bytes of the form 10xxxxxx continue a character. If the limit falls on the second byte
        // of a two-byte character, the cut moves back one and drops that character whole.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        return std::string("\"").append(text.substr(0, cut)).append("...\"");
    }

    // The element's text; false when it holds elements.
    bool Text(pugi::xml_node element, std::string& text) {
        // Pieces are joined across whatever is skipped between them: "1<!-- x -->2" reads as "12".
        text.clear();
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
                text += child.value();
            else if (child.type() == pugi::node_element)
                return Fail(element, "holds elements where a value was expected");
        }
        std::size_t bad = 0;
        // Read has checked the raw bytes, but there a reference such as "&#1;" is plain ASCII; the
        // character it stands for appears only after parsing, so the text is checked again.
        if (!IsXmlText(text, bad)) return Fail(element, "holds a character reference to a character XML cannot hold");
        return true;
    }

    // Components without an element keep the values passed in, and names beyond count are ignored,
    // such as z for a Vector2. With colour set, r, g, b and a are accepted beside x, y, z and w.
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
                // No path part is pushed for a component, so the message names it here.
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
            // A character is written as its number: "65" gives 'A', and the text "A" is refused.
            // Parsing as unsigned gives the range 0 to 255 whether or not char is signed.
            case ValueKind::Char: {
                std::uint8_t code = 0;
                if (!ParseInteger<std::uint8_t>(text, &code)) return false;
                *static_cast<char*>(storage) = static_cast<char>(code);
                return true;
            }
            // Also reached from Value by a kind that none of its cases handle, which then fails
            // like an unreadable number.
            default:
                return false;
        }
    }

    bool Array(pugi::xml_node element, void* storage, const ValueType& type) {
        if (_depth >= XmlRecordSerializer::MaxDepth) return Fail(element, "nests deeper than the serializer allows");
        const ValueType& entry = *type.element();
        const std::string item = ItemName(entry);
        // Counted first, so an array over the limit is refused before storage is resized, and the
        // entries are allocated in one step.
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
            // Must be the same test as in the counting loop: that is what keeps i below count.
            // Other elements between the entries are ignored.
            if (child.type() != pugi::node_element || PlainName(child) != item) continue;
            _path.push_back({{}, i});
            if (!Value(child, type.at(storage, i), entry)) return false;
            _path.pop_back();
            ++i;
        }
        --_depth;
        return true;
    }

    // The kind decides what nil means: a shared record is reset, an array or string becomes empty,
    // and every other kind refuses it. For shared records and arrays the contents of a nil element
    // are not read.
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
                    // Starts from the current values, so missing components survive, and goes
                    // through a local array in x, y, z, w order, so the result doesn't depend on
                    // how glm lays out its members. The quaternion is assigned only if all the
                    // components could be read.
                    float xyzw[] = {q.x, q.y, q.z, q.w};
                    if (!Vector(element, xyzw, 4, false)) return false;
                    q = Quaternion(xyzw[3], xyzw[0], xyzw[1], xyzw[2]);  // glm takes w first
                    return true;
                }
                const int count = type.kind == ValueKind::Vector2 ? 2 : type.kind == ValueKind::Vector3 ? 3 : 4;
                // Unlike the quaternion, a vector is filled in place, so components read before a
                // failure stay changed.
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
        // Strings are kept untrimmed. The text was read before nil is considered, so a nil string
        // that holds elements still fails, while plain text in it is dropped.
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
                // The text is looked up as it stands, surrounding spaces included, and for the
                // same reason the message quotes it untrimmed.
                const auto value = info->ValueOf(text);
                if (!value) return Fail(element, Quote(text) + " is not a valid value for " + info->name());
                type.setInteger(storage, *value);
                return true;
            }
            // The integer kinds and Char end here; a malformed number and one out of range share
            // this message.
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

// Returns false with error set on failure. The checks run in order of need: the record and its
// type before the document, the size before any scan of the text, and the characters before
// pugixml sees them.
bool XmlRecordSerializer::Read(std::string_view xml, void* record, const TypeInfo& type, std::string& error,
                               bool* isNil) {
    // Set before any check, so on failure the caller finds false here, not an old value.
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
    // Skips a UTF-8 byte order mark before the view is shared out, so the byte, line and column
    // numbers in errors count from the character after it. The size limit above still includes the
    // mark.
    if (xml.starts_with("\xEF\xBB\xBF")) xml.remove_prefix(3);
    std::size_t bad = 0;
    // pugixml does not validate UTF-8 itself. Quote also relies on this check when it looks for a
    // character boundary.
    if (!IsXmlText(xml, bad)) {
        error = prefix + "byte " + std::to_string(bad) + " is not valid UTF-8 or is a character XML cannot hold";
        return false;
    }
    if (Trim(xml).empty()) {
        error = prefix + "the root element is missing";
        return false;
    }

    pugi::xml_document document;
    // The extra option keeps white space when it is an element's only content, so a string of two
    // spaces survives, while the indentation between elements is still dropped.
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
            // pugixml accepts several top-level elements, so the rule of a single root is enforced
            // here. An empty node handle tests as false, which marks that no root was found yet.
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
    // PlainName is empty for a root with a prefix or in a default namespace, so such a root is
    // refused even when its local name fits.
    if (PlainName(root) != expected) {
        reader.Fail(root, std::string("<").append(root.name()) + "> was not expected; a " + type.name() +
                              " record has the root <" + expected + ">");
        error = reader.error();
        return false;
    }
    // A nil root counts as success but leaves the record untouched; a caller that passes no isNil
    // can't tell this from a record that was read.
    if (IsNil(root)) {
        if (isNil) *isNil = true;
        return true;
    }
    // Fields are written as they are read, so after a failure the record can hold a mix of new and
    // old values.
    if (!reader.Fields(root, record, type)) {
        error = reader.error();
        return false;
    }
    return true;
}
}  // namespace Engine
