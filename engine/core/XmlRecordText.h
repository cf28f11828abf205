// What the XML record writer and reader share: checked UTF-8 and XML names, element names of array entries, the
// path of a value for errors, and the check that a record type can be carried at all. Engine-internal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/core/TypeInfo.h"
#include "engine/core/ValueType.h"
#include "engine/core/XmlRecordSerializer.h"

namespace Engine::XmlRecordText {

// Decodes UTF-8, decides which text and names XML can hold, derives element names for array
// entries, and walks a type's field table to refuse what cannot be carried. IsXmlText steps
// through text with DecodeUtf8 and IsXmlChar. TypeCheck descends through Record and Value, testing
// names with IsXmlName and ItemName; it must accept a type before the writer handles a record of
// it, because the writer calls the type's functions without testing them. Accepted root types are
// remembered across checks. PathText stands apart and turns a stack of PathPart entries into text.
inline constexpr std::size_t MaxQuoted = 40;  // characters of a bad value shown in an error

// One UTF-8 sequence, checked strictly (no overlong forms, no surrogates, nothing above U+10FFFF): its length, or 0.
inline std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& code) {
    // Plain char may be signed, and then a byte such as 0xE2 would compare as negative. The first
    // byte is read without a bounds test, so `at` must be below text.size().
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    if (first < 0x80) {
        code = first;
        return 1;
    }
    std::size_t length = 0;
    // These bounds narrow the second byte only; later ones span 0x80 to 0xBF. E0 80 80 would be an
    // overlong U+0000, ED A0 80 the surrogate U+D800, and F4 90 80 80 would be U+110000, so each
    // of those lead bytes moves one bound.
    unsigned char low = 0x80, high = 0xBF;
    // C0 and C1 are left out and end in the refusal below, because they could only begin overlong
    // forms of codes under 0x80.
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
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return 0;
        // Each continuation byte adds six bits. For E2 82 AC the code goes from 0x2 to 0x82 to
        // 0x20AC.
        code = (code << 6) | (next & 0x3F);
    }
    return length;
}

inline bool IsXmlChar(char32_t c) {
    // Tab, line feed and carriage return are the only characters below 0x20 that pass. The gaps
    // leave out the surrogates and U+FFFE and U+FFFF.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Whether the text is UTF-8 made only of characters XML 1.0 can hold; otherwise the offset of the first bad byte.
inline bool IsXmlText(std::string_view text, std::size_t& badOffset) {
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // ASCII from 0x20 up needs no decoding. Control characters take the longer way, since only
        // some of them are allowed.
        if (byte >= 0x20 && byte < 0x80) {
            ++i;
            continue;
        }
        char32_t code = 0;
        const std::size_t length = DecodeUtf8(text, i, code);
        if (length == 0 || !IsXmlChar(code)) {
            // This is the start of the refused sequence, even when a later byte of it is the wrong
            // one. On success badOffset is left untouched.
            badOffset = i;
            return false;
        }
        i += length;
    }
    return true;
}

// ASCII XML names only: the names come from C++ identifiers and registered type names.
inline bool IsXmlName(std::string_view name) {
    if (name.empty()) return false;
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    // Digits, hyphens and dots may follow but not lead: "Slot-2" passes and "2Slot" does not. A
    // colon is refused everywhere, so a name cannot carry a namespace prefix.
    if (!letter(name[0])) return false;
    for (char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.') return false;
    return true;
}

inline std::string ShortName(std::string_view name) {
    // Cuts after the last "::" and then after the last dot, so "A::B.C" gives "C". A name ending
    // in a separator gives an empty string, which IsXmlName refuses.
    if (const auto cut = name.rfind("::"); cut != std::string_view::npos) name = name.substr(cut + 2);
    if (const auto dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(dot + 1);
    return std::string(name);
}

// The element name of an array entry of the type; empty when the type has none.
inline std::string ItemName(const ValueType& type) {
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
            // Nested arrays build the name from the inside out: an array of int entries gives
            // "ArrayOfInt", and an array of those gives "ArrayOfArrayOfInt". An inner type without
            // a name leaves the whole name empty.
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

// The parts "slots", index 2 and "name" give "slots[2].name": a dot goes before a field unless it
// comes first, and an index attaches directly.
inline std::string PathText(const std::vector<PathPart>& path) {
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
    // Use a fresh TypeCheck for each check, because _seen is not cleared between calls. `error` is
    // written only on refusal.
    bool Check(const TypeInfo& type, std::string& error) {
        static std::unordered_set<const TypeInfo*> accepted;  // tables are immutable, so a pass holds for good
        if (accepted.count(&type)) return true;
        _root = type.name();
        if (!Record(type)) {
            error = _error;
            return false;
        }
        // Only the root type is recorded. A nested type may have passed by leaning on an enclosing
        // type that was still being checked.
        accepted.insert(&type);
        return true;
    }

private:
    bool Record(const TypeInfo& type) {
        // Marking the type before visiting its fields ends the recursion for types that refer to
        // themselves, such as a node holding a shared node. Any problem is still reported by the
        // visit already under way.
        if (!_seen.insert(&type).second) return true;
        if (!IsXmlName(XmlRecordSerializer::ElementName(type)))
            return Fail("the record type " + type.name() + " has no name usable as an XML element");
        for (const FieldInfo* field : type.AllFields()) {
            if (!field->isPublic) continue;
            if (!IsXmlName(field->name)) return Fail("the field name \"" + field->name + "\" is not an XML name");
            // The writer uses both without testing them, so a field lacking either must be stopped
            // here.
            if (!field->type || !field->addressInRecord) return Fail("field " + field->name + " cannot be reached");
            _path = type.name() + "." + field->name;
            if (!Value(*field->type)) return false;
        }
        return true;
    }

    bool Value(const ValueType& type) {
        switch (type.kind) {
            case ValueKind::Enum:
                // The functions are tested as well as the table: the writer needs getInteger to
                // find the member name.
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
                // Entries are reached by address through `at`, which a packed array of bool cannot
                // offer. This must precede the check of the entry type, as bool itself would pass.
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

    // Returns false so that a caller can record the problem and refuse in one statement, which
    // then passes up through Value and Record.
    bool Fail(std::string problem) {
        _error = "The XML record serializer cannot carry the type " + _root + ": " + std::move(problem);
        return false;
    }

    std::unordered_set<const TypeInfo*> _seen;
    // The type the caller asked about, named in the error even when the problem lies in a nested
    // record.
    std::string _root;
    // The field visited last, as its declaring walk's type and field name, for example
    // "PlayerSave.slots"; it is not a full path from the root.
    std::string _path;
    std::string _error;
};

}  // namespace Engine::XmlRecordText
