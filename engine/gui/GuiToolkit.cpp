// The GUI toolkit controls' registration.
#include "engine/gui/GuiToolkit.h"

#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiButton.h"
#include "engine/gui/PackedSprite.h"

namespace Engine {

void RegisterGuiToolkitTypes() {
    RegisterType<GuiButton>();
    RegisterType<PackedSprite>();
}

}  // namespace Engine
