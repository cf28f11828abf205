// The fifteen pad layouts and the choice of one by joystick name and platform.
#include "input/GamepadMapping.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "engine/core/Application.h"
#include "engine/input/Input.h"

namespace {

using Engine::KeyCode;
using A = Gamepad::AnalogAxis;
using B = Gamepad::Button;
using T = Gamepad::GamepadType;

// Turns a joystick name and a platform into a pad layout, which says what axis number and key code
// stand for each logical axis and button. Each layout is a function-local static, built through
// Make or by copying another layout when first asked for, then handed out by const reference for
// the rest of the run. GetButtonMapping is the entry for a player: it reads the engine's joystick
// names, takes the platform from CurrentPlatform and lets MappingForName choose. The choice is not
// remembered, so it is worked out again at each call.
constexpr KeyCode None = KeyCode::None;
// Ordinary key codes for the layouts whose pad buttons arrive as keys; unlike b(n), they name no
// joystick button.
constexpr KeyCode Ret = KeyCode::Return, Pau = KeyCode::Pause, Esc = KeyCode::Escape, Men = KeyCode::Menu;
constexpr KeyCode LSh = KeyCode::LeftShift, RSh = KeyCode::RightShift;
constexpr KeyCode Left = KeyCode::LeftArrow, Right = KeyCode::RightArrow, Up = KeyCode::UpArrow,
                  Down = KeyCode::DownArrow;

// Button N of any joystick; the backend reads it on the player's own joystick.
KeyCode b(int n) { return Engine::JoystickButtonKey(0, n); }

// The table's column order.
constexpr std::array<B, 17> Columns{B::Cross,    B::Circle,      B::Square,       B::Triangle,   B::LeftShoulder,
                                    B::RightShoulder, B::LeftTrigger, B::RightTrigger, B::Start,  B::Select,
                                    B::BackButton, B::LeftStick, B::RightStick,   B::DPadLeft,   B::DPadRight,
                                    B::DPadUp,   B::DPadDown};

// The stick axes of the layouts numbered plainly 1 to 4. An initializer_list only points at its
// array, but that array lives as long as this namespace-scope variable, so a layout can still be
// built from it at a later call.
const std::initializer_list<std::pair<A, int>> Sticks{{A::LeftAnalogX, 1}, {A::LeftAnalogY, 2},
                                                      {A::RightAnalogX, 3}, {A::RightAnalogY, 4}};

// Matches a row of codes to Columns by position: codes[0] is Cross, codes[8] is Start, codes[16]
// is DPadDown. Reordering Columns therefore means reordering every row. A row needs all seventeen
// entries, since a shorter one still compiles and its tail is filled with zero-valued codes.
GamepadMapping::Map Make(std::string name, T type, std::initializer_list<std::pair<A, int>> axes,
                         const std::array<KeyCode, 17>& codes) {
    GamepadMapping::Map map(std::move(name), type, axes, {});
    // None is stored like any other code, so buttons has an entry even for a button the pad lacks;
    // test the code, not the presence of the key.
    for (std::size_t i = 0; i < Columns.size(); ++i) map.buttons[Columns[i]] = codes[i];
    return map;
}

std::string Upper(const std::string& text) {
    std::string upper = text;
    // toupper is undefined for negative values, which a plain char can hold for non-ASCII bytes,
    // hence the cast to unsigned char first.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// The search is case-sensitive, so the part must be written in capitals to match a name that went
// through Upper.
bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

// Inside the body, name means the moved-from parameter and not the member, so don't read it there.
GamepadMapping::Map::Map(std::string name, Gamepad::GamepadType type,
                         std::initializer_list<std::pair<Gamepad::AnalogAxis, int>> a,
                         std::initializer_list<std::pair<Gamepad::Button, Engine::KeyCode>> b)
    : name(std::move(name)), type(type) {
    for (const auto& [key, number] : a) {
        axis[key] = number;
        // Axes sharing a number each add it: the Xbox PC layout gives 1, 2, 4, 5, 3, 3, 6, 7.
        axesUsed.push_back(number);
    }
    for (const auto& [key, code] : b) buttons[key] = code;
}

int GamepadMapping::Map::AxisNumber(Gamepad::AnalogAxis a) const {
    // find leaves the map unchanged, whereas operator[] would insert a missing axis and cannot be
    // used in a const method. Zero is free to mean absence because the layouts count axes from 1.
    auto it = axis.find(a);
    return it == axis.end() ? 0 : it->second;
}

Engine::KeyCode GamepadMapping::Map::ButtonCode(Gamepad::Button button) const {
    auto it = buttons.find(button);
    return it == buttons.end() ? KeyCode::None : it->second;
}

// Stands in for a player without a joystick name. Its buttons are all None, but it keeps stick
// axes 1 to 4, so a nonzero AxisNumber does not prove that a pad is there.
const GamepadMapping::Map& GamepadMapping::nullMapping() {
    static const Map map = Make("Null mapping", T::Unknown, Sticks, {None, None, None, None, None, None, None, None,
                                                                     None, None, None, None, None, None, None, None,
                                                                     None});
    return map;
}

// Only the face buttons are joystick buttons here; shoulders, Start, Select, BackButton and the
// D-pad are read as keyboard-style keys.
const GamepadMapping::Map& GamepadMapping::xperiaMapping() {
    static const Map map = Make("Xperia Play", T::XPeriaPlay, Sticks,
                                {b(0), b(3), b(1), b(2), LSh, RSh, None, None, Ret, Pau, Esc, None, None, Left, Right,
                                 Up, Down});
    return map;
}

// The button numbers skip 2, 5 and 12, so Square is 3 and the shoulders start at 6.
const GamepadMapping::Map& GamepadMapping::gsGamepadMapping() {
    static const Map map = Make("GS gamepad", T::GSGamepad, Sticks,
                                {b(0), b(1), b(3), b(4), b(6), b(7), b(8), b(9), b(11), b(10), Esc, b(13), b(14), None,
                                 None, None, None});
    return map;
}

// The triggers exist only as axes 5 and 6, while the D-pad exists only as buttons: 5 up, 6 down, 7
// left, 8 right.
const GamepadMapping::Map& GamepadMapping::xboxMacMapping() {
    static const Map map = Make("Xbox", T::Xbox,
                                {{A::LeftAnalogX, 1}, {A::LeftAnalogY, 2}, {A::RightAnalogX, 3}, {A::RightAnalogY, 4},
                                 {A::LeftTrigger, 5}, {A::RightTrigger, 6}},
                                {b(16), b(17), b(18), b(19), b(13), b(14), None, None, b(9), b(10), Esc, None, None,
                                 b(7), b(8), b(5), b(6)});
    return map;
}

const GamepadMapping::Map& GamepadMapping::xboxPCMapping() {
    // Both triggers share axis 3: left on its positive side, right on its negative side.
    static const Map map = Make("Xbox", T::Xbox,
                                {{A::LeftAnalogX, 1}, {A::LeftAnalogY, 2}, {A::RightAnalogX, 4}, {A::RightAnalogY, 5},
                                 {A::LeftTrigger, 3}, {A::RightTrigger, 3}, {A::DPadX, 6}, {A::DPadY, 7}},
                                {b(0), b(1), b(2), b(3), b(4), b(5), None, None, b(7), b(6), None, b(8), b(9), None,
                                 None, None, None});
    return map;
}

// Here each trigger has its own axis, 7 and 8, and the D-pad comes before them on 5 and 6.
const GamepadMapping::Map& GamepadMapping::xboxOuyaMapping() {
    static const Map map = Make("Xbox", T::Xbox,
                                {{A::LeftAnalogX, 1}, {A::LeftAnalogY, 2}, {A::RightAnalogX, 3}, {A::RightAnalogY, 4},
                                 {A::DPadX, 5}, {A::DPadY, 6}, {A::LeftTrigger, 7}, {A::RightTrigger, 8}},
                                {b(0), b(1), b(2), b(3), b(4), b(5), None, None, b(10), None, None, b(8), b(9), None,
                                 None, None, None});
    return map;
}

const GamepadMapping::Map& GamepadMapping::ps3MacMapping() {
    static const Map map = ps3PCMapping();  // the same layout, a map of its own
    return map;
}

// The triggers are buttons 8 and 9 and have no axis. The D-pad runs clockwise from up: 4 up, 5
// right, 6 down, 7 left.
const GamepadMapping::Map& GamepadMapping::ps3PCMapping() {
    static const Map map = Make("PS3", T::PS3, Sticks,
                                {b(14), b(13), b(15), b(12), b(10), b(11), b(8), b(9), b(3), b(0), Esc, b(1), b(2),
                                 b(7), b(5), b(4), b(6)});
    return map;
}

const GamepadMapping::Map& GamepadMapping::ps3OuyaMapping() {
    static const Map map = Make("PS3", T::PS3,
                                {{A::LeftAnalogX, 1}, {A::LeftAnalogY, 2}, {A::RightAnalogX, 3}, {A::RightAnalogY, 4},
                                 {A::DPadX, 5}, {A::DPadY, 6}},
                                {b(0), b(1), b(2), b(3), b(4), b(5), b(6), b(7), b(10), Esc, Men, b(8), b(9), None,
                                 None, None, None});
    return map;
}

// Start and BackButton share the Menu key, so one press answers for both.
const GamepadMapping::Map& GamepadMapping::ouyaMapping() {
    static const Map map = Make("OUYA", T::OUYA,
                                {{A::LeftAnalogX, 1}, {A::LeftAnalogY, 2}, {A::RightAnalogX, 3}, {A::RightAnalogY, 4},
                                 {A::DPadX, 5}, {A::DPadY, 6}, {A::LeftTrigger, 7}, {A::RightTrigger, 8}},
                                {b(0), b(1), b(2), b(3), b(4), b(5), None, None, Men, None, Men, b(8), b(9), None,
                                 None, None, None});
    return map;
}

const GamepadMapping::Map& GamepadMapping::macMogaProMapping() {
    static const Map map = Make("MOGA Pro", T::Moga,
                                {{A::LeftAnalogX, 1}, {A::LeftAnalogY, 2}, {A::RightAnalogX, 3}, {A::RightAnalogY, 4},
                                 {A::DPadX, 5}, {A::DPadY, 6}},
                                {b(0), b(1), b(2), b(3), b(4), b(5), None, None, b(7), b(6), Esc, b(8), b(9), None,
                                 None, None, None});
    return map;
}

// Face and shoulder numbers have the same gaps as the GS gamepad's, unlike the Mac layout of this
// pad, which counts them 0 to 5.
const GamepadMapping::Map& GamepadMapping::androidMogaProMapping() {
    static const Map map = Make("MOGA Pro", T::Moga, Sticks,
                                {b(0), b(1), b(3), b(4), b(6), b(7), None, None, b(11), None, Esc, b(13), b(14), None,
                                 None, None, None});
    return map;
}

const GamepadMapping::Map& GamepadMapping::nvidiaShieldMapping() {
    // Start is button 10 of the player's own joystick, like every other button, so a second pad's Start is its own.
    static const Map map = Make("NVIDIA SHIELD", T::NVIDIA,
                                {{A::LeftAnalogX, 1}, {A::LeftAnalogY, 2}, {A::RightAnalogX, 3}, {A::RightAnalogY, 4},
                                 {A::DPadX, 5}, {A::DPadY, 6}, {A::LeftTrigger, 7}, {A::RightTrigger, 8}},
                                {b(0), b(1), b(2), b(3), b(4), b(5), None, None, b(10), None, Esc, b(8), b(9), None,
                                 None, None, None});
    return map;
}

// The face buttons match the PS3 PC row, but 8 and 9 are the shoulders here and the triggers
// there.
const GamepadMapping::Map& GamepadMapping::appleGamepadMapping() {
    static const Map map = Make("Apple gamepad", T::Apple, Sticks,
                                {b(14), b(13), b(15), b(12), b(8), b(9), None, None, b(0), None, Esc, None, None, None,
                                 None, None, None});
    return map;
}

// The right stick is on axes 4 and 5, not 3 and 4. The D-pad runs clockwise from up: 8, 9, 10, 11.
const GamepadMapping::Map& GamepadMapping::psVitaMapping() {
    static const Map map = Make("PS Vita", T::PSVita,
                                {{A::LeftAnalogX, 1}, {A::LeftAnalogY, 2}, {A::RightAnalogX, 4}, {A::RightAnalogY, 5}},
                                {b(0), b(1), b(2), b(3), b(4), b(5), None, None, b(7), b(6), None, None, None, b(11),
                                 b(9), b(8), b(10)});
    return map;
}

GamepadMapping::Platform GamepadMapping::CurrentPlatform() {
    switch (Engine::Application::platform()) {
        case Engine::RuntimePlatform::OSXPlayer: return Platform::Mac;
        case Engine::RuntimePlatform::Android: return Platform::Android;
        case Engine::RuntimePlatform::IPhonePlayer: return Platform::IOS;
        // Any platform without a case of its own is treated as Windows.
        default: return Platform::Windows;
    }
}

// Tests run from exact names to fragments to a platform default, and the first hit wins, so their
// order matters. "Sony PLAYSTATION(R)3 Controller" matches exactly and gets a layout per platform;
// a different name that merely contains PLAYSTATION gets the PS3 PC layout everywhere.
const GamepadMapping::Map& GamepadMapping::MappingForName(const std::string& joystickName, Platform platform) {
    const std::string n = Upper(joystickName);
    // iOS has no parameter of its own and falls under elsewhere, together with Windows.
    auto byPlatform = [platform](const Map& mac, const Map& android, const Map& elsewhere) -> const Map& {
        return platform == Platform::Mac ? mac : platform == Platform::Android ? android : elsewhere;
    };
    auto isOneOf = [&n](std::initializer_list<const char*> names) {
        return std::any_of(names.begin(), names.end(), [&n](const char* name) { return n == name; });
    };
    if (n == "OUYA GAME CONTROLLER") return ouyaMapping();
    if (isOneOf({"XBOX 360 WIRELESS RECEIVER", "CONTROLLER (AFTERGLOW GAMEPAD FOR XBOX 360)",
                 "CONTROLLER (XBOX 360 WIRELESS RECEIVER FOR WINDOWS)", "MICROSOFT X-BOX 360 PAD",
                 "CONTROLLER (XBOX 360 FOR WINDOWS)", "XBOX 360 FOR WINDOWS (CONTROLLER)"}))
        return byPlatform(xboxMacMapping(), xboxOuyaMapping(), xboxPCMapping());
    if (isOneOf({"MOTIONINJOY VIRTUAL GAME CONTROLLER", "PLAYSTATION(R)3 CONTROLLER",
                 "SONY PLAYSTATION(R)3 CONTROLLER"}))
        return byPlatform(ps3MacMapping(), ps3OuyaMapping(), ps3PCMapping());
    if (isOneOf({"UNKNOWN MOGA PRO HID", "MOGA PRO HID"}))
        return byPlatform(macMogaProMapping(), androidMogaProMapping(), androidMogaProMapping());
    if (n == "GS GAMEPAD") return gsGamepadMapping();
    // Must come before the platform default, or an empty name would be given a real pad's layout.
    if (n.empty()) return nullMapping();
    // Tested ahead of PLAYSTATION, so a name holding both words gets the Vita layout.
    if (Contains(n, "VITA")) return psVitaMapping();
    if (Contains(n, "NVIDIA")) return nvidiaShieldMapping();
    if (Contains(n, "PLAYSTATION")) return ps3PCMapping();
    if (Contains(n, "APPLE")) return appleGamepadMapping();
    switch (platform) {
        case Platform::Mac: return xboxMacMapping();
        case Platform::IOS: return appleGamepadMapping();
        case Platform::Android: return ps3OuyaMapping();
        case Platform::Windows: break;
    }
    return xboxPCMapping();
}

const GamepadMapping::Map& GamepadMapping::GetButtonMapping(int playerNumber) {
    const auto& names = Engine::Input::GetJoystickNames();
    // With two names, players 0 and 1 pass and player 2 gets the null mapping. The size is cast to
    // int so that the comparison stays signed.
    if (playerNumber < 0 || playerNumber >= static_cast<int>(names.size())) return nullMapping();
    return MappingForName(names[static_cast<std::size_t>(playerNumber)], CurrentPlatform());
}
