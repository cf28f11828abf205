// The GUI toolkit's registration: its buttons, sprites, text, panels and fonts.
#include "engine/gui/GuiToolkit.h"

#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiButton.h"
#include "engine/gui/GuiFont.h"
#include "engine/gui/GuiPanel.h"
#include "engine/gui/GuiText.h"
#include "engine/gui/PackedSprite.h"

namespace Engine {

void RegisterGuiToolkitTypes() {
    RegisterType<GuiButton>();
    RegisterType<PackedSprite>();
    RegisterType<GuiText>();
    RegisterType<GuiPanel>();
    RegisterType<GuiFont>();
}

}  // namespace Engine
