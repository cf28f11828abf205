// JsonRecordReader: fills a registered object or record from a JSON value through the registration table.
// Engine-internal: only the engine's .cpp files include it, so the game never sees the JSON library.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/TypeInfo.h"

namespace Engine {

// Each member of a JSON object fills the registered field of its name; members that name no field are ignored. A
// value of the wrong kind, out of range or nested too deep is skipped with one warning and its field keeps what it
// held, so one bad field never costs the rest.
//
// Kinds: numbers (integers range-checked, a float accepted for an integer field only when whole), bools, strings,
// enums by member name, vectors and quaternions as {"x","y","z","w"} (also {"r","g","b","a"} for 4D vectors and
// colours; a component left out keeps its value), records as objects, shared records as null or an object (a
// fresh record), arrays as arrays. Object references are handed to the resolver, since what names an object
// depends on the file (a path for data assets); null always clears a reference.
class JsonRecordReader {
public:
    static constexpr int MaxDepth = 32;                     // nested records and arrays
    static constexpr std::size_t MaxArrayLength = 1 << 20;  // elements of one array

    // Takes a non-null JSON value for a reference field and its storage (a Ref of the field's type). Returns false
    // when the value cannot name an object, and the reader warns; a resolver may set the reference later (after
    // the whole file is read), so the storage must stay valid until then: the reader never resizes an array once
    // its elements are read.
    using ReferenceResolver = std::function<bool(const nlohmann::json& value, void* storage, const ValueType& type,
                                                 const std::string& fieldPath)>;

    // `where` names the file in warnings.
    explicit JsonRecordReader(std::string where, ReferenceResolver resolver = {});

    // The object's registered fields, its bases' included. False (with a warning) when the value is not an object.
    bool ReadObject(const nlohmann::json& value, Object& object, const TypeInfo& type);
    // A record's registered fields; `record` points to a record of the type.
    bool ReadRecord(const nlohmann::json& value, void* record, const TypeInfo& type);
    // One value into storage of the type. False (with a warning) leaves the storage as it was.
    bool ReadValue(const nlohmann::json& value, void* storage, const ValueType& type);

    int warningCount() const { return _warnings; }

    // Takes each problem (the field's path and what is wrong) instead of the log, for readers that refuse a file
    // with one error of their own rather than keep defaults.
    using ProblemHandler = std::function<void(const std::string& fieldPath, const std::string& problem)>;
    void OnProblem(ProblemHandler handler) { _onProblem = std::move(handler); }

private:
    bool ReadFields(const nlohmann::json& value, const TypeInfo& type, void* record, Object* object);
    bool ReadArray(const nlohmann::json& value, void* storage, const ValueType& type);
    bool ReadVector(const nlohmann::json& value, void* storage, ValueKind kind);
    bool ReadReference(const nlohmann::json& value, void* storage, const ValueType& type);
    bool Skip(std::string_view problem);
    std::string FieldPath() const;

    std::string _where;
    ReferenceResolver _resolver;
    ProblemHandler _onProblem;
    std::vector<std::string> _path;  // field names and [indices] down to the value being read
    int _depth = 0;
    int _warnings = 0;
};

namespace Detail {

// The most of a JSON text any of the engine's readers takes in: files are capped below this by their own readers.
constexpr std::size_t MaxJsonBytes = 16u << 20;
// Characters of a file's text an error line quotes.
constexpr std::size_t MaxQuotedChars = 40;

// At most `max` characters of the text, control characters shown as '?', "..." when cut: for quoting what a file
// holds in a log line.
std::string Excerpt(std::string_view text, std::size_t max = MaxQuotedChars);

// The engine's one JSON parser: refuses text longer than maxBytes, and stops as soon as objects and arrays nest
// deeper than maxDepth, so a deep file is turned away before its tree is built (and nothing later recurses or
// copies deeper than that). False with the reason: "nests deeper than N levels", "is N bytes, ...", or the
// parser's message, whose quote of the text is cut to a few dozen characters.
bool ParseJson(std::string_view text, int maxDepth, nlohmann::json& out, std::string& problem,
               std::size_t maxBytes = MaxJsonBytes);
bool ParseJson(std::string_view text, int maxDepth, nlohmann::ordered_json& out, std::string& problem,
               std::size_t maxBytes = MaxJsonBytes);

}  // namespace Detail

}  // namespace Engine
