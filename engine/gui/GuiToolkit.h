// GuiToolkit: the registration of the GUI toolkit's retained controls, its fonts and its manager.
#pragma once

namespace Engine {

void RegisterGuiToolkitTypes();

}  // namespace Engine
