// GuiToolkit: the registration of the GUI toolkit's retained controls (buttons, packed sprites).
#pragma once

namespace Engine {

void RegisterGuiToolkitTypes();

}  // namespace Engine
