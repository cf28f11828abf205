// Filling registered objects and records from JSON values, one field at a time, tolerant of each bad field.
#include "engine/core/JsonRecordReader.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace Engine {
namespace {

using Json = nlohmann::json;

// Fills registered fields from parsed JSON and, in the Detail part, parses the text under size and
// depth limits. ReadObject and ReadRecord enter ReadFields, which matches members to the type's
// fields and gives each to ReadValue; that stores plain values itself and goes back through
// ReadRecord or ReadArray for nested ones. Refusals go through Skip, which counts the problem,
// reports it under the path kept in _path and returns false, and reading moves on to the next
// field. _depth and _path are shared by the whole recursion, so each level must undo its own
// change.
constexpr std::size_t MaxQuotedValue = 40;  // characters of a bad value shown in a warning

// The value as the file wrote it, cut short for a log line. Arrays and objects are only named: printing one
// would recurse as deep as the file nests.
std::string Quote(const Json& value) {
    if (value.is_array()) return "an array";
    if (value.is_object()) return "an object";
    // The replace handler is needed because dump throws on invalid UTF-8 by default, which would
    // turn a warning into an exception.
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (text.size() > MaxQuotedValue) text = text.substr(0, MaxQuotedValue) + "...";
    return text;
}

// Stores the value only if it is whole and within I's range; on false the storage is untouched.
// For int8_t, 127 and 1e2 are stored, while 128 and 2.5 are refused.
template <class I>
bool StoreInteger(const Json& value, void* storage) {
    I result{};
    // Must come before the is_number_integer test, which is also true for unsigned values: one
    // above the int64_t maximum would be read there as signed.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (!std::in_range<I>(u)) return false;
        result = static_cast<I>(u);
    } else if (value.is_number_integer()) {
        const auto s = value.get<std::int64_t>();
        if (!std::in_range<I>(s)) return false;
        result = static_cast<I>(s);
    } else if (value.is_number_float()) {
        // A whole number written with a fraction or an exponent (3.0, 1e3) still counts.
        const double d = value.get<double>();
        if (!std::isfinite(d) || d != std::trunc(d)) return false;
        // 2 to the power 63, exact as a double. The int64_t maximum is not, so the upper bound is
        // tested with < against this number. The range tests must precede the casts, as casting a
        // double outside the target's range is undefined.
        constexpr double TwoTo63 = 9223372036854775808.0;
        if (d >= -TwoTo63 && d < TwoTo63) {
            const auto s = static_cast<std::int64_t>(d);
            if (!std::in_range<I>(s)) return false;
            // Reached by whole numbers from 2^63 up to just below 2^64. 1e19 lands here: it fits
            // uint64_t, and in_range refuses it for the other integer types.
            result = static_cast<I>(s);
        } else if (d >= 0 && d < 2 * TwoTo63) {
            const auto u = static_cast<std::uint64_t>(d);
            if (!std::in_range<I>(u)) return false;
            result = static_cast<I>(u);
        } else {
            return false;
        }
    } else {
        return false;
    }
    // The field may be another integer type of the same size (long long for int64_t), so copy the bytes.
    std::memcpy(storage, &result, sizeof(I));
    return true;
}

// to_string widens the 8-bit types to int, so int8_t gives "an integer from -128 to 127" and not
// characters.
template <class I>
std::string IntegerRange() {
    return "an integer from " + std::to_string(std::numeric_limits<I>::min()) + " to " +
           std::to_string(std::numeric_limits<I>::max());
}

template <class I>
bool ReadIntegerAs(const Json& value, void* storage, std::string& expected) {
    // Set before the attempt, so the caller has the text ready when the store fails.
    expected = IntegerRange<I>();
    return StoreInteger<I>(value, storage);
}

// An integer field of the kind: stored when the value fits, else the range it expects.
bool ReadInteger(ValueKind kind, const Json& value, void* storage, std::string& expected) {
    switch (kind) {
        case ValueKind::Int8:
            return ReadIntegerAs<std::int8_t>(value, storage, expected);
        case ValueKind::Int16:
            return ReadIntegerAs<std::int16_t>(value, storage, expected);
        case ValueKind::Int32:
            return ReadIntegerAs<std::int32_t>(value, storage, expected);
        case ValueKind::Int64:
            return ReadIntegerAs<std::int64_t>(value, storage, expected);
        case ValueKind::UInt8:
            return ReadIntegerAs<std::uint8_t>(value, storage, expected);
        case ValueKind::UInt16:
            return ReadIntegerAs<std::uint16_t>(value, storage, expected);
        case ValueKind::UInt32:
            return ReadIntegerAs<std::uint32_t>(value, storage, expected);
        case ValueKind::UInt64:
            return ReadIntegerAs<std::uint64_t>(value, storage, expected);
        // Leaves expected empty; ReadValue calls this with the eight integer kinds only.
        default:
            return false;
    }
}

// A number that fits a float.
bool AsFloat(const Json& value, float& out) {
    if (!value.is_number()) return false;
    const double d = value.get<double>();
    // Tested as a double, before narrowing: 1e38 passes, while 1e39 is refused rather than cast
    // out of range. out is not written on failure.
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return false;
    out = static_cast<float>(d);
    return true;
}

// Counts one level of nesting for as long as it lives, so _depth is restored on early returns and
// when an exception unwinds to the catch in ReadValue.
class DepthGuard {
public:
    explicit DepthGuard(int& depth) : _depth(depth) { ++_depth; }
    ~DepthGuard() { --_depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& _depth;
};

}  // namespace

JsonRecordReader::JsonRecordReader(std::string where, ReferenceResolver resolver)
    : _where(std::move(where)), _resolver(std::move(resolver)) {}

// Exactly one of the record and object pointers is passed on; ReadFields uses it to choose how a
// field's address is found.
bool JsonRecordReader::ReadObject(const Json& value, Object& object, const TypeInfo& type) {
    return ReadFields(value, type, nullptr, &object);
}

bool JsonRecordReader::ReadRecord(const Json& value, void* record, const TypeInfo& type) {
    return ReadFields(value, type, record, nullptr);
}

// True means the value was an object and its fields were visited, not that each one was stored: a
// bad field is counted by Skip and does not change the result.
bool JsonRecordReader::ReadFields(const Json& value, const TypeInfo& type, void* record, Object* object) {
    if (!value.is_object()) return Skip("expects an object of " + type.name() + ", got " + Quote(value));
    if (_depth >= MaxDepth) return Skip("nests deeper than " + std::to_string(MaxDepth) + " levels");
    DepthGuard guard(_depth);
    // An object names a few of its type's fields: the others are passed over without a look-up.
    if (value.empty()) return true;
    // The loop follows the type's fields and not the JSON members, so a member that matches no
    // field is ignored without a warning.
    for (const FieldInfo* field : type.FieldList()) {
        auto member = value.find(field->name);
        if (member == value.end() || !field->type) continue;
        void* storage = nullptr;
        if (object && field->addressInObject)
            storage = field->addressInObject(object);
        else if (!object && field->addressInRecord)
            storage = field->addressInRecord(record);
        // A field that offers no address for this kind of owner is passed over without a warning.
        if (!storage) continue;
        // Pushed before the read so that Skip, at whatever depth it is called, can name the field.
        _path.push_back(field->name);
        ReadValue(*member, storage, *field->type);
        _path.pop_back();
    }
    return true;
}

bool JsonRecordReader::ReadValue(const Json& value, void* storage, const ValueType& type) {
    // Exceptions from the JSON library or from the type's callbacks become a skipped field here,
    // so one failure does not end the whole read.
    try {
        switch (type.kind) {
            case ValueKind::Bool:
                if (!value.is_boolean()) return Skip("expects true or false, got " + Quote(value));
                *static_cast<bool*>(storage) = value.get<bool>();
                return true;
            case ValueKind::Int8:
            case ValueKind::Int16:
            case ValueKind::Int32:
            case ValueKind::Int64:
            case ValueKind::UInt8:
            case ValueKind::UInt16:
            case ValueKind::UInt32:
            case ValueKind::UInt64: {
                std::string expected;
                if (!ReadInteger(type.kind, value, storage, expected))
                    return Skip("expects " + expected + ", got " + Quote(value));
                return true;
            }
            case ValueKind::Char: {
                // The size is in bytes, so a single character that takes two bytes in UTF-8 is
                // refused.
                if (value.is_string() && value.get_ref<const std::string&>().size() == 1) {
                    *static_cast<char*>(storage) = value.get_ref<const std::string&>()[0];
                    return true;
                }
                std::int8_t code = 0;
                // A number is taken as the character's code, from -128 to 127: 65 stores 'A'.
                if (!value.is_string() && StoreInteger<std::int8_t>(value, &code)) {
                    *static_cast<char*>(storage) = static_cast<char>(code);
                    return true;
                }
                return Skip("expects a one-character string, got " + Quote(value));
            }
            case ValueKind::Float: {
                float f = 0;
                if (!AsFloat(value, f))
                    return Skip("expects a number within the range of a float, got " + Quote(value));
                *static_cast<float*>(storage) = f;
                return true;
            }
            case ValueKind::Double:
                // Unlike Float there is no range test; integers are converted too.
                if (!value.is_number()) return Skip("expects a number, got " + Quote(value));
                *static_cast<double*>(storage) = value.get<double>();
                return true;
            case ValueKind::String:
                if (!value.is_string()) return Skip("expects a string, got " + Quote(value));
                *static_cast<std::string*>(storage) = value.get_ref<const std::string&>();
                return true;
            case ValueKind::Vector2:
            case ValueKind::Vector3:
            case ValueKind::Vector4:
            case ValueKind::Quaternion:
                return ReadVector(value, storage, type.kind);
            case ValueKind::Enum: {
                const EnumInfo* info = type.enumeration ? type.enumeration() : nullptr;
                if (!info || !type.setInteger) return Skip("is an enumeration without registered member names");
                // Only names are accepted; a member's number is refused even when it is valid.
                if (!value.is_string())
                    return Skip("expects a member name of " + info->name() + ", got " + Quote(value));
                auto number = info->ValueOf(value.get_ref<const std::string&>());
                if (!number) return Skip("names no member of " + info->name() + ": " + Quote(value));
                type.setInteger(storage, *number);
                return true;
            }
            case ValueKind::Record: {
                const TypeInfo* record = type.recordType ? type.recordType() : nullptr;
                if (!record) return Skip("is a record without a registration table");
                // Reads into the existing record, so members the JSON leaves out keep their
                // values. The depth test is made in ReadFields.
                return ReadRecord(value, storage, *record);
            }
            case ValueKind::SharedRecord: {
                const TypeInfo* record = type.recordType ? type.recordType() : nullptr;
                if (!record || !type.make || !type.reset) return Skip("is a record without a registration table");
                // Null is a valid value here and empties the field, whereas an inline Record
                // refuses it.
                if (value.is_null()) {
                    type.reset(storage);
                    return true;
                }
                if (!value.is_object())
                    return Skip("expects null or an object of " + record->name() + ", got " + Quote(value));
                // ReadFields tests the depth as well, but only after make has acted on the
                // storage; testing here leaves the field as it was when the value is refused.
                if (_depth >= MaxDepth) return Skip("nests deeper than " + std::to_string(MaxDepth) + " levels");
                return ReadRecord(value, type.make(storage), *record);
            }
            case ValueKind::ObjectRef:
                return ReadReference(value, storage, type);
            case ValueKind::Array:
                return ReadArray(value, storage, type);
            case ValueKind::Other:
                return Skip("has a type that data files cannot fill");
        }
    } catch (const std::exception& e) {
        return Skip(std::string("could not be read: ") + e.what());
    }
    // Each case above returns, so this is reached only by a kind the switch does not list.
    return Skip("has a type that data files cannot fill");
}

// A refusal before the first resize leaves the old contents. After it the result is true even if
// elements were bad, as each of those is reported on its own.
bool JsonRecordReader::ReadArray(const Json& value, void* storage, const ValueType& type) {
    const ValueType* element = type.element ? type.element() : nullptr;
    if (!element || !type.resize || !type.at) return Skip("is an array that data files cannot fill");
    if (!value.is_array()) return Skip("expects an array, got " + Quote(value));
    // Tested before resizing, so an oversized array allocates no elements.
    if (value.size() > MaxArrayLength)
        return Skip("holds " + std::to_string(value.size()) + " elements, more than " + std::to_string(MaxArrayLength));
    if (_depth >= MaxDepth) return Skip("nests deeper than " + std::to_string(MaxDepth) + " levels");
    DepthGuard guard(_depth);
    // Start from default elements, so a bad element reads as a fresh one rather than the field's old contents.
    type.resize(storage, 0);
    type.resize(storage, value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        _path.push_back("[" + std::to_string(i) + "]");
        ReadValue(value[i], type.at(storage, i), *element);
        _path.pop_back();
    }
    return true;
}

// Components are collected first and written only once all of them have passed: {"x":1,"y":"a"}
// changes nothing, not even x.
bool JsonRecordReader::ReadVector(const Json& value, void* storage, ValueKind kind) {
    static constexpr const char* Xyzw[] = {"x", "y", "z", "w"};
    static constexpr const char* Rgba[] = {"r", "g", "b", "a"};
    const int count = kind == ValueKind::Vector2 ? 2 : kind == ValueKind::Vector3 ? 3 : 4;
    // Only Vector4 also accepts r, g, b and a. They are looked up one by one, so names may be
    // mixed, and x wins when both x and r are present.
    const bool colour = kind == ValueKind::Vector4;
    // Indexed by component count, from 2 to 4; the first two entries only fill the places of 0 and
    // 1.
    static constexpr const char* Shapes[] = {"", "", R"({"x","y"})", R"({"x","y","z"})", R"({"x","y","z","w"})"};
    if (!value.is_object()) return Skip(std::string("expects an object ") + Shapes[count] + ", got " + Quote(value));
    float components[4] = {};
    bool present[4] = {};
    for (int i = 0; i < count; ++i) {
        auto member = value.find(Xyzw[i]);
        if (member == value.end() && colour) member = value.find(Rgba[i]);
        if (member == value.end()) continue;
        if (!AsFloat(*member, components[i]))
            return Skip(std::string("expects a number for \"") + Xyzw[i] + "\", got " + Quote(*member));
        present[i] = true;
    }
    // Components left out keep the field's value.
    if (kind == ValueKind::Quaternion) {
        auto& q = *static_cast<Quaternion*>(storage);
        if (present[0]) q.x = components[0];
        if (present[1]) q.y = components[1];
        if (present[2]) q.z = components[2];
        if (present[3]) q.w = components[3];
        return true;
    }
    // Writing through a pointer to component 0 relies on each vector type keeping its floats side
    // by side in x, y, z, w order.
    float* target = kind == ValueKind::Vector2   ? &(*static_cast<Vector2*>(storage))[0]
                    : kind == ValueKind::Vector3 ? &(*static_cast<Vector3*>(storage))[0]
                                                 : &(*static_cast<Vector4*>(storage))[0];
    for (int i = 0; i < count; ++i)
        if (present[i]) target[i] = components[i];
    return true;
}

bool JsonRecordReader::ReadReference(const Json& value, void* storage, const ValueType& type) {
    if (!type.setObject) return Skip("is a reference that cannot be set");
    // Handled before the resolver is needed, so a reader without one can still clear a reference.
    if (value.is_null()) {
        type.setObject(storage, nullptr);
        return true;
    }
    if (!_resolver) return Skip("is a reference, which this file cannot fill");
    // The resolver does the storing; it is given the path so that it can name the field.
    if (!_resolver(value, storage, type, FieldPath()))
        return Skip("expects a reference to an object, got " + Quote(value));
    return true;
}

// Returns false every time, so callers can report and leave in one statement. The count goes up
// whether the problem goes to the callback or to the log.
bool JsonRecordReader::Skip(std::string_view problem) {
    ++_warnings;
    if (_onProblem) {
        _onProblem(FieldPath(), std::string(problem));
        return false;
    }
    // The path is empty when the outermost value itself is refused.
    const std::string field = _path.empty() ? std::string("the value") : "field " + FieldPath();
    Debug::LogWarning(_where + ": " + field + " " + std::string(problem) + "; it keeps its value");
    return false;
}

// Joins names with dots and attaches indexes directly: "items", "[2]", "name" gives items[2].name.
std::string JsonRecordReader::FieldPath() const {
    std::string path;
    for (const auto& part : _path) {
        if (!path.empty() && part[0] != '[') path += '.';
        path += part;
    }
    return path;
}

}  // namespace Engine

namespace Engine::Detail {
namespace {

// nlohmann's parse errors end with "; last read: '<the token>'", and the token may be the rest of the file (an
// unterminated string): the quote is cut to an excerpt.
std::string BoundedParseError(const std::string& what) {
    static constexpr std::string_view Marker = "last read: '";
    const std::size_t at = what.find(Marker);
    // Without the marker there is no token to separate, so the message is cut as a whole.
    if (at == std::string::npos) return Excerpt(what, 4 * MaxQuotedChars);
    const std::size_t from = at + Marker.size();
    std::string_view read(what);
    read = read.substr(from);
    // The closing quote is taken off and added back after the excerpt, so a shortened token still
    // ends with one.
    if (!read.empty() && read.back() == '\'') read.remove_suffix(1);
    return Excerpt(std::string_view(what).substr(0, from), 4 * MaxQuotedChars) + Excerpt(read) + "'";
}

// Builds the tree as nlohmann's own parser does, but stops the parse at the first object or array that nests too
// deep, before any of it is built.
template <class BasicJson>
class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<BasicJson> {
    using Base = nlohmann::detail::json_sax_dom_parser<BasicJson>;

public:
    // False turns off the base's exceptions; failures come back through problem, which must
    // outlive the builder.
    DepthLimitedBuilder(BasicJson& root, int maxDepth, std::string& problem)
        : Base(root, false), _maxDepth(maxDepth), _problem(problem) {}

    // Enter runs first, and its false keeps the base from creating the container and tells
    // sax_parse to stop.
    bool start_object(std::size_t count) { return Enter() && Base::start_object(count); }
    bool end_object() {
        --_depth;
        return Base::end_object();
    }
    bool start_array(std::size_t count) { return Enter() && Base::start_array(count); }
    bool end_array() {
        --_depth;
        return Base::end_array();
    }
    // Takes the place of the base's handler. sax_parse is a template on the handler's type, so
    // this is called without being virtual.
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& error) {
        _problem = BoundedParseError(error.what());
        return false;
    }

private:
    // With a limit of 2, [[1]] passes and [[[1]]] stops at the third bracket. The count stays
    // raised after a refusal, which does not matter as the parse ends there.
    bool Enter() {
        if (++_depth <= _maxDepth) return true;
        _problem = "nests deeper than " + std::to_string(_maxDepth) + " levels";
        return false;
    }

    int _maxDepth;
    int _depth = 0;
    std::string& _problem;
};

// On success problem is empty; on each failure it holds a reason and out is null.
template <class BasicJson>
bool Parse(std::string_view text, int maxDepth, BasicJson& out, std::string& problem, std::size_t maxBytes) {
    out = BasicJson();
    problem.clear();
    if (text.size() > maxBytes) {
        problem = "is " + std::to_string(text.size()) + " bytes, more than the " + std::to_string(maxBytes) +
                  " allowed";
        return false;
    }
    DepthLimitedBuilder<BasicJson> builder(out, maxDepth, problem);
    if (BasicJson::sax_parse(text, &builder)) return true;
    if (problem.empty()) problem = "could not be parsed";
    // The builder writes straight into out, so a failed parse can leave a partial tree that has to
    // be dropped.
    out = BasicJson();
    return false;
}

}  // namespace

// max counts bytes, and the added "..." comes on top of it. With max 4, a five-byte text of three
// letters and one two-byte character is cut back to the three letters plus "...".
std::string Excerpt(std::string_view text, std::size_t max) {
    std::string out;
    std::size_t kept = std::min(text.size(), max);
    // Never half a UTF-8 character.
    while (kept > 0 && kept < text.size() && (static_cast<unsigned char>(text[kept]) & 0xC0) == 0x80) --kept;
    out.reserve(kept + 3);
    for (std::size_t i = 0; i < kept; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Control characters become '?', so line breaks in the data cannot split a log line.
        out += c < 0x20 || c == 0x7f ? '?' : static_cast<char>(c);
    }
    if (text.size() > max) out += "...";
    return out;
}

bool ParseJson(std::string_view text, int maxDepth, nlohmann::json& out, std::string& problem,
               std::size_t maxBytes) {
    return Parse(text, maxDepth, out, problem, maxBytes);
}

// Same rules as the other overload, but ordered_json keeps members in the order of the text, while
// json sorts them by key.
bool ParseJson(std::string_view text, int maxDepth, nlohmann::ordered_json& out, std::string& problem,
               std::size_t maxBytes) {
    return Parse(text, maxDepth, out, problem, maxBytes);
}

}  // namespace Engine::Detail
