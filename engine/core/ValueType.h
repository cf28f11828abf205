// ValueType: what the registration table knows of a field's type, so copies, data files and records can read and
// write any registered field without knowing its C++ type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/EnumInfo.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeTraits.h"
#include "engine/math/Math.h"

namespace Engine {

class TypeInfo;

enum class ValueKind {
    Bool,
    Int8,
    Int16,
    Int32,
    Int64,
    UInt8,
    UInt16,
    UInt32,
    UInt64,
    Char,
    Float,
    Double,
    String,
    Vector2,
    Vector3,
    Vector4,  // also colours
    Quaternion,
    Enum,
    Record,        // a value record held inline
    SharedRecord,  // a record with reference meaning, held by std::shared_ptr, may be null
    ObjectRef,     // Ref<T> to an engine object
    Array,         // std::vector of any of these
    Other,         // copied as a whole, invisible to data files
};

struct ValueType {
    ValueKind kind = ValueKind::Other;
    std::type_index type = typeid(void);
    void (*assign)(void* destination, const void* source) = nullptr;

    // Records and shared records: the record's table. Object refs: the referenced type's table, when registered.
    const TypeInfo* (*recordType)() = nullptr;
    // Enumerations.
    const EnumInfo* (*enumeration)() = nullptr;
    std::int64_t (*getInteger)(const void* value) = nullptr;
    void (*setInteger)(void* value, std::int64_t) = nullptr;
    // Arrays (element type) and shared records (the pointee's type).
    const ValueType* (*element)() = nullptr;
    std::size_t (*size)(const void* array) = nullptr;
    void (*resize)(void* array, std::size_t count) = nullptr;
    void* (*at)(void* array, std::size_t index) = nullptr;
    // Shared records: the pointee or null; make a fresh default pointee and return it; set to null.
    void* (*deref)(void* pointer) = nullptr;
    void* (*make)(void* pointer) = nullptr;
    void (*reset)(void* pointer) = nullptr;
    // Object refs: read, and write when the object is of the referenced type (null is always accepted).
    Object* (*getObject)(const void* ref) = nullptr;
    bool (*setObject)(void* ref, Object* object) = nullptr;
};

template <class V>
const ValueType& ValueTypeOf();

namespace Detail {

template <class R>
concept RegisteredRecord = requires {
    { R::Type() } -> std::same_as<const TypeInfo&>;
};

template <class V>
constexpr ValueKind KindOf() {
    if constexpr (std::is_same_v<V, bool>) return ValueKind::Bool;
    else if constexpr (std::is_same_v<V, char>) return ValueKind::Char;
    else if constexpr (std::is_same_v<V, std::int8_t>) return ValueKind::Int8;
    else if constexpr (std::is_same_v<V, std::int16_t>) return ValueKind::Int16;
    else if constexpr (std::is_same_v<V, std::int32_t>) return ValueKind::Int32;
    else if constexpr (std::is_same_v<V, std::int64_t> || std::is_same_v<V, long long>) return ValueKind::Int64;
    else if constexpr (std::is_same_v<V, std::uint8_t>) return ValueKind::UInt8;
    else if constexpr (std::is_same_v<V, std::uint16_t>) return ValueKind::UInt16;
    else if constexpr (std::is_same_v<V, std::uint32_t>) return ValueKind::UInt32;
    else if constexpr (std::is_same_v<V, std::uint64_t> || std::is_same_v<V, unsigned long long>)
        return ValueKind::UInt64;
    else if constexpr (std::is_same_v<V, float>) return ValueKind::Float;
    else if constexpr (std::is_same_v<V, double>) return ValueKind::Double;
    else if constexpr (std::is_same_v<V, std::string>) return ValueKind::String;
    else if constexpr (std::is_same_v<V, Vector2>) return ValueKind::Vector2;
    else if constexpr (std::is_same_v<V, Vector3>) return ValueKind::Vector3;
    else if constexpr (std::is_same_v<V, Vector4>) return ValueKind::Vector4;
    else if constexpr (std::is_same_v<V, Quaternion>) return ValueKind::Quaternion;
    else if constexpr (std::is_enum_v<V>) return ValueKind::Enum;
    else if constexpr (IsRef<V>::value) return ValueKind::ObjectRef;
    else if constexpr (IsSharedPtr<V>::value) {
        if constexpr (RegisteredRecord<typename IsSharedPtr<V>::Type>) return ValueKind::SharedRecord;
        else return ValueKind::Other;
    } else if constexpr (IsVector<V>::value) return ValueKind::Array;
    else if constexpr (RegisteredRecord<V>) return ValueKind::Record;
    else return ValueKind::Other;
}

template <class V>
ValueType MakeValueType() {
    ValueType t;
    t.kind = KindOf<V>();
    t.type = typeid(V);
    if constexpr (std::is_copy_assignable_v<V>)
        t.assign = [](void* d, const void* s) { *static_cast<V*>(d) = *static_cast<const V*>(s); };
    if constexpr (std::is_enum_v<V>) {
        t.enumeration = [] { return EnumInfo::Of<V>(); };
        t.getInteger = [](const void* v) { return static_cast<std::int64_t>(*static_cast<const V*>(v)); };
        t.setInteger = [](void* v, std::int64_t i) { *static_cast<V*>(v) = static_cast<V>(i); };
    } else if constexpr (IsRef<V>::value) {
        using T = typename IsRef<V>::Type;
        if constexpr (RegisteredRecord<T>) t.recordType = [] { return &T::Type(); };
        t.getObject = [](const void* r) -> Object* { return static_cast<const V*>(r)->get(); };
        t.setObject = [](void* r, Object* o) {
            if (o == nullptr) {
                *static_cast<V*>(r) = nullptr;
                return true;
            }
            auto* typed = dynamic_cast<T*>(o);
            if (!typed) return false;
            *static_cast<V*>(r) = typed;
            return true;
        };
    } else if constexpr (KindOf<V>() == ValueKind::SharedRecord) {
        using R = typename IsSharedPtr<V>::Type;
        t.recordType = [] { return &R::Type(); };
        t.element = [] { return &ValueTypeOf<R>(); };
        t.deref = [](void* p) -> void* { return static_cast<V*>(p)->get(); };
        t.make = [](void* p) -> void* {
            *static_cast<V*>(p) = std::make_shared<R>();
            return static_cast<V*>(p)->get();
        };
        t.reset = [](void* p) { static_cast<V*>(p)->reset(); };
    } else if constexpr (IsVector<V>::value) {
        using E = typename IsVector<V>::Element;
        t.element = [] { return &ValueTypeOf<E>(); };
        t.size = [](const void* a) { return static_cast<const V*>(a)->size(); };
        t.resize = [](void* a, std::size_t n) { static_cast<V*>(a)->resize(n); };
        if constexpr (!std::is_same_v<E, bool>)
            t.at = [](void* a, std::size_t i) -> void* { return &(*static_cast<V*>(a))[i]; };
    } else if constexpr (RegisteredRecord<V>) {
        t.recordType = [] { return &V::Type(); };
    }
    return t;
}

}  // namespace Detail

template <class V>
const ValueType& ValueTypeOf() {
    static const ValueType type = Detail::MakeValueType<V>();
    return type;
}

}  // namespace Engine
