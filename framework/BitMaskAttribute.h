// BitMaskAttribute: given to an integer field in a type's registration table, it asks an editor to show the field
// as a set of bits: .Field("layers", &T::layers, BitMaskAttribute{}).
#pragma once

#include <string>
#include <string_view>

#include "engine/core/TypeInfo.h"

struct BitMaskAttribute {
    static constexpr std::string_view Name = "BitMaskAttribute";

    operator Engine::FieldAttribute() const { return {std::string(Name), {}}; }
};
