// The registration table of DataAsset.
#include "engine/core/DataAsset.h"

#include "engine/core/TypeInfo.h"

namespace Engine {

const TypeInfo& DataAsset::Type() {
    static const auto info = TypeInfo::Define<DataAsset>("DataAsset");
    return info;
}

}  // namespace Engine
