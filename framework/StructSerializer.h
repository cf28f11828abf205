// StructSerializer: writes a record's public fields, in registration order, to a bit buffer and reads them back.
#pragma once

#include <cstdint>

#include "engine/core/TypeInfo.h"
#include "engine/core/ValueType.h"
#include "framework/BitBuffer.h"
#include "framework/SerializerAttributes.h"

namespace Framework {

// The stream carries no names, tags or counts of its own: writer and reader must use the same type. Each field's
// kind decides its encoding:
//   int32 / int64 / uint32 / uint64   the low w bits (w = the type's width, or BitPrecision); signed ones sign-extend
//   float                             its raw 32 bits, or a fixed-point code (SerializeAsFixed)
//   enumeration                       as a signed 32-bit integer, w bits (BitPrecision or CompressedEnum)
//   text                              a 32-bit byte count, then one byte per character; non-ASCII characters as '?'
//   nested record, vector, rotation   its own fields, inline (a vector is x, y, z; a rotation x, y, z, w)
//   shared record                     a presence bit, then its fields when present
//   array                             a presence bit only: its elements do not travel
// Other kinds (bool, 8- and 16-bit integers, char, double, object refs) are not written; a record's table that has
// them, or a width its field cannot hold, is reported once when the type is first serialized.
//
// Reading trusts nothing: counts are checked against the bits left, references nest at most MaxDepth deep, and a
// declared enumeration must get one of its values. The first failure ends the read.
class StructSerializer {
public:
    static constexpr int MaxDepth = 16;  // shared records held inside one another

    template <class T>
    static void ToBuffer(const T& obj, BitBuffer& buffer) {
        static_assert(IsSerializable<T>(), "ToBuffer takes a registered record, a vector or a rotation");
        StructToBytes(&obj, Engine::ValueTypeOf<T>(), buffer);
    }

    // Starts from T's default value and fills it from the buffer. Returns false, with objOut back at the default
    // value, when the buffer held too few bits or bad data.
    template <class T>
    static bool ToStruct(BitBuffer& buffer, T& objOut) {
        static_assert(IsSerializable<T>(), "ToStruct takes a registered record, a vector or a rotation");
        objOut = T{};
        if (BytesToStruct(&objOut, Engine::ValueTypeOf<T>(), buffer)) return true;
        objOut = T{};
        return false;
    }

    // The writer and reader behind ToBuffer and ToStruct, for a value of the given type at obj. BytesToStruct stops at
    // the first failure and returns false, leaving the fields read so far.
    static void StructToBytes(const void* obj, const Engine::ValueType& type, BitBuffer& buffer);
    static bool BytesToStruct(void* obj, const Engine::ValueType& type, BitBuffer& buffer);

    // The width in bits of an integer, enumeration, float or text field, from its attributes in their order, then its
    // type. Attributes that do not fit the field are logged and passed over.
    static int GetBitPrecision(const Engine::FieldInfo& info);
    // The signed width that holds every value from min to max.
    static int GetBitsRequiredForSignedInt(int min, int max);
    // Copies bit numBits - 1 into every higher bit; the shift is taken modulo the type's width, so 0 is safe.
    static std::uint32_t SignExtend(std::uint32_t data, int numBits);
    static std::uint64_t SignExtend(std::uint64_t data, int numBits);

private:
    template <class T>
    static constexpr bool IsSerializable() {
        using Engine::ValueKind;
        constexpr ValueKind kind = Engine::Detail::KindOf<T>();
        return kind == ValueKind::Record || kind == ValueKind::Vector2 || kind == ValueKind::Vector3 ||
               kind == ValueKind::Vector4 || kind == ValueKind::Quaternion;
    }
};

}  // namespace Framework
