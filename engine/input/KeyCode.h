// KeyCode: the engine's codes for keys, mouse buttons and joystick buttons, and their text names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// Keys carry their character codes; joystick buttons come in blocks of 20: any joystick first, then joysticks 1 to 4.
enum class KeyCode : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Pause = 19,
    Escape = 27,
    Space = 32,
    Alpha0 = 48,  // digits 48 to 57
    A = 97,       // letters 97 to 122, lower case
    Z = 122,
    Delete = 127,
    UpArrow = 273,
    DownArrow = 274,
    RightArrow = 275,
    LeftArrow = 276,
    RightShift = 303,
    LeftShift = 304,
    RightControl = 305,
    LeftControl = 306,
    RightAlt = 307,
    LeftAlt = 308,
    Menu = 319,
    Mouse0 = 323,  // mouse buttons 323 to 329
    JoystickButton0 = 330,   // button N of any joystick: 330 + N
    Joystick1Button0 = 350,  // button N of joystick J: 350 + (J - 1) * 20 + N
    Last = 429,
};

inline constexpr int JoystickCount = 4;          // joysticks 1 to 4
inline constexpr int JoystickButtonCount = 20;   // buttons 0 to 19
inline constexpr int KeyCodeCount = static_cast<int>(KeyCode::Last) + 1;

// Button N of any joystick (joystick 0) or of joystick 1 to 4; None when out of range.
KeyCode JoystickButtonKey(int joystick, int button);
// For a joystick button code: its joystick (0 for any) and button; nullopt for other codes.
struct JoystickButton {
    int joystick = 0;
    int button = 0;
};
std::optional<JoystickButton> AsJoystickButton(KeyCode code);

// Names: "return", "escape", "left shift", "up", "a", "0", "mouse 0", "joystick button 3", "joystick 2 button 3".
std::string KeyName(KeyCode code);
// Case-insensitive; nullopt for an unknown name.
std::optional<KeyCode> KeyFromName(std::string_view name);

}  // namespace Engine
