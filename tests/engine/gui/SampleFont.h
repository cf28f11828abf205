// The sample font asset as the game ships it, read from the source tree's assets.
#pragma once

#include <filesystem>

#include "engine/core/Resources.h"
#include "engine/gui/GuiFont.h"

namespace Testing {

inline Engine::GuiFont* LoadSampleFont() {
    Engine::Resources::SetRoot(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
                               "assets");
    return Engine::Resources::Load<Engine::GuiFont>("Fonts/GuiSans");
}

}  // namespace Testing
