// GamepadMapping: the button and axis layout of each known pad model, and the choice of one by the joystick name
// the engine reports for a player.
#pragma once

#include <initializer_list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/input/KeyCode.h"
#include "input/Gamepad.h"
#include "input/GamepadEnumComparers.h"

class GamepadMapping {
public:
    enum class Platform : std::int32_t { Windows = 0, Mac = 1, Android = 2, IOS = 3 };

    class Map {
    public:
        using Axes = std::unordered_map<Gamepad::AnalogAxis, int, AxisEnumComparer, AxisEnumComparer>;
        using Buttons = std::unordered_map<Gamepad::Button, Engine::KeyCode, ButtonEnumComparer, ButtonEnumComparer>;

        // Axes in the order given (joystick axis numbers 1 to 10); buttons by key code, KeyCode::None for none.
        Map(std::string name, Gamepad::GamepadType type,
            std::initializer_list<std::pair<Gamepad::AnalogAxis, int>> a,
            std::initializer_list<std::pair<Gamepad::Button, Engine::KeyCode>> b);

        std::string name;
        Gamepad::GamepadType type;
        Axes axis;
        Buttons buttons;
        std::vector<int> axesUsed;  // the axis numbers in the order made, duplicates kept

        // The axis number, or 0 when the map has no such axis.
        int AxisNumber(Gamepad::AnalogAxis a) const;
        // The key code, KeyCode::None when the button has none.
        Engine::KeyCode ButtonCode(Gamepad::Button b) const;
    };

    static const Map& nullMapping();
    static const Map& xperiaMapping();
    static const Map& gsGamepadMapping();
    static const Map& xboxMacMapping();
    static const Map& xboxPCMapping();
    static const Map& xboxOuyaMapping();
    static const Map& ps3MacMapping();
    static const Map& ps3PCMapping();
    static const Map& ps3OuyaMapping();
    static const Map& ouyaMapping();
    static const Map& macMogaProMapping();
    static const Map& androidMogaProMapping();
    static const Map& nvidiaShieldMapping();
    static const Map& appleGamepadMapping();
    static const Map& psVitaMapping();

    // The map for the player's joystick (player p uses joystick name p).
    static const Map& GetButtonMapping(int playerNumber);
    // The platform the maps are chosen for.
    static Platform CurrentPlatform();
    // The map for a joystick name on a platform.
    static const Map& MappingForName(const std::string& joystickName, Platform platform);
};
