// The field attributes that narrow how the struct serializer writes a field, given in a type's registration table:
// .Field("health", &T::health, BitPrecision(7)).
#pragma once

#include <cmath>
#include <string_view>

#include "engine/core/TypeInfo.h"

namespace Framework {

inline constexpr std::string_view BitPrecisionName = "BitPrecision";
inline constexpr std::string_view CompressedEnumName = "CompressedEnum";
inline constexpr std::string_view SerializeAsFixedName = "SerializeAsFixed";

// The width in bits of an integer or enumeration field.
inline Engine::FieldAttribute BitPrecision(int bits) {
    return {std::string(BitPrecisionName), {static_cast<double>(bits)}};
}

// An enumeration field in the smallest signed width that holds 0 and every declared value.
inline Engine::FieldAttribute CompressedEnum() {
    return {std::string(CompressedEnumName), {}};
}

// A float field as an unsigned fixed-point code of the given width over [min, max]. Values: numBits, min, max.
inline Engine::FieldAttribute SerializeAsFixed(int bits, float min, float max) {
    return {std::string(SerializeAsFixedName), {static_cast<double>(bits), min, max}};
}

// Over [-(2^bits - 1), 2^bits - 1].
inline Engine::FieldAttribute SerializeAsFixed(int bits) {
    const float max = static_cast<float>(std::ldexp(1.0, bits) - 1.0);
    return SerializeAsFixed(bits, -max, max);
}

}  // namespace Framework
