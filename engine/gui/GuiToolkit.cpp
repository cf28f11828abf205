// The GUI toolkit's registration: its controls, sprites, text, panels, fonts and manager, and the anchor names.
#include "engine/gui/GuiToolkit.h"

#include "engine/core/EnumInfo.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/FlatSprite.h"
#include "engine/gui/GUITexture.h"
#include "engine/gui/GuiButton.h"
#include "engine/gui/GuiControl.h"
#include "engine/gui/GuiFont.h"
#include "engine/gui/GuiPanel.h"
#include "engine/gui/GuiScrollList.h"
#include "engine/gui/GuiSlider.h"
#include "engine/gui/GuiSprite.h"
#include "engine/gui/GuiText.h"
#include "engine/gui/GuiTextField.h"
#include "engine/gui/PackedSprite.h"
#include "engine/gui/ScreenAnchor.h"
#include "engine/gui/UIManager.h"

namespace Engine {

// Enters the toolkit's component types, its font type and the anchor enumeration in the engine's
// type registry, in a single call. The base GuiControl goes in ahead of GuiTextField, and
// GuiSprite ahead of PackedSprite. The ScreenAnchor value at the end is a throwaway: its type
// picks the DescribeEnum overload, and its value is not read.
void RegisterGuiToolkitTypes() {
    RegisterType<GUITexture>();
    RegisterType<GuiControl>();
    RegisterType<GuiButton>();
    RegisterType<GuiSlider>();
    RegisterType<GuiTextField>();
    RegisterType<GuiSprite>();
    RegisterType<PackedSprite>();
    RegisterType<FlatSprite>();
    RegisterType<GuiText>();
    RegisterType<GuiPanel>();
    RegisterType<GuiScrollList>();
    RegisterType<UIManager>();
    RegisterType<GuiFont>();
    TypeInfo::RegisterEnum(DescribeEnum(ScreenAnchor{}));
}

}  // namespace Engine
