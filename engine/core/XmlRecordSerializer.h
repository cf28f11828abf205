// XmlRecordSerializer: registered records written and read as XML, the way the platform's record serializer does.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"

namespace Engine {

// The form: the root element is named after the record type, and holds one element per public field, in field
// order (a base's fields first), named after the field. A type's element name drops its enclosing type
// ("SaveGame::PlayerSave" is written <PlayerSave>). Nested records are elements holding their fields; an array is an
// element holding one element per entry, named after the entry's type (records by their element name, enumerations
// by their short name, numbers, text and booleans by their schema names: int, long, float, string, boolean...); a
// null shared record is left out as a field and written <Entry xsi:nil="true" /> as an array entry. Enumerations are
// written by member name, booleans as true and false, numbers in the invariant form (floats shortest round-trip, NaN,
// INF and -INF), vectors and rotations as child elements x, y, z and w. Text is UTF-8.
//
// Reading is driven by the type, not by the document: each child element names a field, in any order (a later
// duplicate wins); an element that names no public field, or an array entry of another name, is ignored; a field
// whose element is missing keeps the value the record had, which for a fresh record is its first value; an array's
// entries replace the field's contents. A value that does not parse, an element in a namespace, a nil value where
// the field cannot be null, a document that is not well-formed or whose root names another type: the whole read
// fails with the reader's error.
//
// A type the serializer cannot carry (a public field that is an engine-object reference, an unregistered record or
// enumeration, an array of bool, a name that is not an XML name) is refused for both writing and reading. Writing
// also refuses an enumeration value without a member name, text holding characters XML cannot hold, and records
// that hold themselves through shared records.
class XmlRecordSerializer {
public:
    static constexpr int MaxDepth = 32;  // nested records and arrays
    static constexpr std::size_t MaxDocumentBytes = 16u << 20;
    static constexpr std::size_t MaxArrayLength = 1u << 16;  // entries of one array

    static constexpr std::string_view SchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";
    static constexpr std::string_view SchemaNamespace = "http://www.w3.org/2001/XMLSchema";

    // The record's XML text; false with the reason when the record is refused. `record` points to a record of the
    // type.
    static bool Write(const void* record, const TypeInfo& type, std::string& xml, std::string& error);
    // Fills `record`, a record of the type (normally a fresh one), from the text; false with the reader's error, and
    // then the record may be partly filled. A root marked nil reads as true with `isNil` set.
    static bool Read(std::string_view xml, void* record, const TypeInfo& type, std::string& error,
                     bool* isNil = nullptr);

    // The element name of a record type: its registered name without its enclosing type.
    static std::string ElementName(const TypeInfo& type);

    // Write and Read for a record type; the refusal or the reader's error goes to the engine's log.
    template <Detail::RegisteredRecord T>
    static std::optional<std::string> Serialize(const T& record) {
        std::string xml, error;
        if (Write(&record, T::Type(), xml, error)) return xml;
        Debug::LogError(error);
        return std::nullopt;
    }

    // The record, or null when the text cannot be read (or its root is nil).
    template <Detail::RegisteredRecord T>
    static std::shared_ptr<T> Deserialize(std::string_view xml) {
        auto record = std::make_shared<T>();
        std::string error;
        bool nil = false;
        if (!Read(xml, record.get(), T::Type(), error, &nil)) {
            Debug::LogError(error);
            return nullptr;
        }
        return nil ? nullptr : record;
    }
};

}  // namespace Engine
