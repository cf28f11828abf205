// The platform and pad listing.
#include "debug/DebugDisplay.h"

#include <cmath>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/EnumInfo.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GUI.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/math/Rect.h"
#include "framework/BuildPrefs.h"
#include "input/Gamepad.h"

// Draws the listing through a GUI drawer registered under this object in Start. The drawer's
// lambda captures this, so OnDestroy has to remove it before the object goes. Registration happens
// in every build, and OnGUI itself returns early outside development builds.
void DebugDisplay::Start() {
    Engine::GUI::AddDrawer(this, [this] { OnGUI(); });
}

void DebugDisplay::OnDestroy() { Engine::GUI::RemoveDrawer(this); }

void DebugDisplay::OnGUI() {
    if (!Engine::Application::isDevelopmentBuild()) return;
    Engine::GUI::BeginArea(Engine::Rect{10, 10, 1000, 1000});
    Engine::GUI::LayoutLabel("Platform: " + BuildPrefs::GetString("platform"));
    const auto& joysticks = Engine::Input::GetJoystickNames();
    for (std::size_t i = 0; i < joysticks.size(); ++i) {
        // Pads are numbered from 0 by their place in the joystick list, unlike the numbers from 1
        // that DisplayMappings uses.
        const int pad = static_cast<int>(i);
        Engine::GUI::LayoutLabel("Gamepad  " + std::to_string(pad) + ": " + Gamepad::GetGamepadName(pad) +
                                 " - Type: " + Engine::EnumToString(Gamepad::GetGamepadType(pad)));
    }
    Engine::GUI::EndArea();
}

void DebugDisplay::DisplayMappings() {
    for (int joystick = 1; joystick <= 2; ++joystick) {
        for (int k = 0; k < Engine::JoystickButtonCount; ++k)
            if (Engine::Input::GetKey(Engine::JoystickButtonKey(joystick, k)))
                Engine::GUI::LayoutLabel("Button " + std::to_string(k));
        // Axis names are built from both numbers, so joystick 2 with k = 3 reads "Joy2 Axis 3".
        for (int k = 1; k <= 10; ++k) {
            const std::string axis = "Joy" + std::to_string(joystick) + " Axis " + std::to_string(k);
            // Either direction counts: -0.7 gives a label, while exactly 0.5 does not.
            if (std::fabs(Engine::Input::GetAxisRaw(axis)) > 0.5f) Engine::GUI::LayoutLabel("Axis " + std::to_string(k));
        }
    }
}

const Engine::TypeInfo& DebugDisplay::Type() {
    static const auto info = Engine::TypeInfo::Define<DebugDisplay, Engine::Behaviour>("DebugDisplay");
    return info;
}
