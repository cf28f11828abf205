// The packed sprite's registration.
#include "engine/gui/PackedSprite.h"

#include "engine/core/TypeInfo.h"

namespace Engine {

const TypeInfo& PackedSprite::Type() {
    static const auto info = TypeInfo::Define<PackedSprite, GuiSprite>("PackedSprite");
    return info;
}

}  // namespace Engine
