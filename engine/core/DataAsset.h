// DataAsset: the base of read-only data assets, read from a JSON file under Resources/ through the registration table.
#pragma once

#include "engine/core/Object.h"

namespace Engine {

class TypeInfo;

// A subclass registers its fields in its Type() table with this type as its base; Resources::Load makes it with its
// default constructor and sets the fields its file names, so a field the file leaves out keeps its initializer.
class DataAsset : public Object {
public:
    DataAsset() = default;

    static const TypeInfo& Type();
};

}  // namespace Engine
