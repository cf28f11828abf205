// The registration table of TextAsset.
#include "engine/core/TextAsset.h"

#include "engine/core/TypeInfo.h"

namespace Engine {

const TypeInfo& TextAsset::Type() {
    static const auto info = TypeInfo::Define<TextAsset>("TextAsset");
    return info;
}

}  // namespace Engine
