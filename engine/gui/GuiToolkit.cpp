// The GUI toolkit's registration: its buttons, sprites, text, panels and fonts, and the anchor names.
#include "engine/gui/GuiToolkit.h"

#include "engine/core/EnumInfo.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/FlatSprite.h"
#include "engine/gui/GuiButton.h"
#include "engine/gui/GuiFont.h"
#include "engine/gui/GuiPanel.h"
#include "engine/gui/GuiSprite.h"
#include "engine/gui/GuiText.h"
#include "engine/gui/PackedSprite.h"
#include "engine/gui/ScreenAnchor.h"

namespace Engine {

void RegisterGuiToolkitTypes() {
    RegisterType<GuiButton>();
    RegisterType<GuiSprite>();
    RegisterType<PackedSprite>();
    RegisterType<FlatSprite>();
    RegisterType<GuiText>();
    RegisterType<GuiPanel>();
    RegisterType<GuiFont>();
    TypeInfo::RegisterEnum(DescribeEnum(ScreenAnchor{}));
}

}  // namespace Engine
