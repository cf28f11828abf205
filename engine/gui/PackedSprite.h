// PackedSprite: a GUI toolkit sprite taken from a packed texture: a GuiSprite whose texture rectangle is its frame.
#pragma once

#include "engine/gui/GuiSprite.h"

namespace Engine {

class TypeInfo;

class PackedSprite : public GuiSprite {
public:
    static const TypeInfo& Type();
};

}  // namespace Engine
