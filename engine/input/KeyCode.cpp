// Key code names and the joystick button blocks.
#include "engine/input/KeyCode.h"

#include <array>
#include <cctype>
#include <charconv>
#include <utility>

namespace Engine {
namespace {

// Converts between key codes, joystick and button pairs, and text names. The joystick codes form
// five consecutive blocks of 20, the any-joystick block first, so JoystickButtonKey and
// AsJoystickButton are plain arithmetic and undo each other. KeyName and KeyFromName share the
// NamedKeys table for keys with a name of their own, and treat letters, digits, mouse and joystick
// buttons by rule. A change to the code layout or to a name's wording has to be made in both
// directions.
constexpr int AnyJoystickBase = static_cast<int>(KeyCode::JoystickButton0);
constexpr int JoystickBase = static_cast<int>(KeyCode::Joystick1Button0);

// The keys whose names are not their character.
constexpr std::array<std::pair<KeyCode, std::string_view>, 19> NamedKeys{{
    {KeyCode::Backspace, "backspace"},
    {KeyCode::Tab, "tab"},
    {KeyCode::Return, "return"},
    {KeyCode::Pause, "pause"},
    {KeyCode::Escape, "escape"},
    {KeyCode::Space, "space"},
    {KeyCode::Delete, "delete"},
    {KeyCode::UpArrow, "up"},
    {KeyCode::DownArrow, "down"},
    {KeyCode::RightArrow, "right"},
    {KeyCode::LeftArrow, "left"},
    {KeyCode::RightShift, "right shift"},
    {KeyCode::LeftShift, "left shift"},
    {KeyCode::RightControl, "right ctrl"},
    {KeyCode::LeftControl, "left ctrl"},
    {KeyCode::RightAlt, "right alt"},
    {KeyCode::LeftAlt, "left alt"},
    {KeyCode::Menu, "menu"},
    {KeyCode::None, "none"},
}};

// Succeeds only if the whole text is a number, so "3x" fails. Three characters at most keep the
// value far inside int.
bool ParseSmallInt(std::string_view text, int& value) {
    if (text.empty() || text.size() > 3) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

KeyCode JoystickButtonKey(int joystick, int button) {
    if (button < 0 || button >= JoystickButtonCount || joystick < 0 || joystick > JoystickCount) return KeyCode::None;
    if (joystick == 0) return static_cast<KeyCode>(AnyJoystickBase + button);
    // Joystick 2, button 3 gives 350 + 1 * 20 + 3 = 373.
    return static_cast<KeyCode>(JoystickBase + (joystick - 1) * JoystickButtonCount + button);
}

std::optional<JoystickButton> AsJoystickButton(KeyCode code) {
    int value = static_cast<int>(code);
    if (value < AnyJoystickBase || value > static_cast<int>(KeyCode::Last)) return std::nullopt;
    // Counting from the any-joystick block makes that block joystick 0 and the others 1 to 4: 373
    // gives offset 43, so joystick 2, button 3. The last code, 429, gives 99, so joystick 4,
    // button 19.
    int offset = value - AnyJoystickBase;
    return JoystickButton{offset / JoystickButtonCount, offset % JoystickButtonCount};
}

std::string KeyName(KeyCode code) {
    for (const auto& [key, name] : NamedKeys)
        if (key == code) return std::string(name);
    int value = static_cast<int>(code);
    if (auto joy = AsJoystickButton(code)) {
        if (joy->joystick == 0) return "joystick button " + std::to_string(joy->button);
        return "joystick " + std::to_string(joy->joystick) + " button " + std::to_string(joy->button);
    }
    if (value >= static_cast<int>(KeyCode::Mouse0) && value < AnyJoystickBase)
        return "mouse " + std::to_string(value - static_cast<int>(KeyCode::Mouse0));
    if ((value >= 'a' && value <= 'z') || (value >= '0' && value <= '9'))
        return std::string(1, static_cast<char>(value));
    // A fallback for display and logs: KeyFromName does not read the "key 200" form back.
    return "key " + std::to_string(value);
}

std::optional<KeyCode> KeyFromName(std::string_view rawName) {
    if (rawName.size() > 32) return std::nullopt;
    std::string name;
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char may hold.
    for (char c : rawName) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& [key, keyName] : NamedKeys)
        if (keyName == name) return key;
    // Works because letter and digit codes equal their characters, the letters in lower case.
    if (name.size() == 1 && ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= '0' && name[0] <= '9')))
        return static_cast<KeyCode>(name[0]);
    std::string_view rest = name;
    int number = 0;
    if (StartsWith(rest, "mouse ")) {
        if (!ParseSmallInt(rest.substr(6), number) || number > 6) return std::nullopt;
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + number);
    }
    // Must be tested before the shorter "joystick " prefix, which also matches this form and would
    // fail on reading "button" as the joystick's number.
    if (StartsWith(rest, "joystick button ")) {
        if (!ParseSmallInt(rest.substr(16), number)) return std::nullopt;
        KeyCode code = JoystickButtonKey(0, number);
        // None means out of range here and becomes nullopt, so that a bad button is not mistaken
        // for the valid name "none".
        return code == KeyCode::None ? std::nullopt : std::optional(code);
    }
    if (StartsWith(rest, "joystick ")) {
        rest.remove_prefix(9);
        auto space = rest.find(' ');
        int joystick = 0;
        if (space == std::string_view::npos || !ParseSmallInt(rest.substr(0, space), joystick)) return std::nullopt;
        rest.remove_prefix(space + 1);
        // Joystick 0 is refused because JoystickButtonKey would take it as any joystick. For
        // "joystick 2 button 3", rest is "button 3" by now and the code becomes 373.
        if (!StartsWith(rest, "button ") || !ParseSmallInt(rest.substr(7), number) || joystick < 1) return std::nullopt;
        KeyCode code = JoystickButtonKey(joystick, number);
        return code == KeyCode::None ? std::nullopt : std::optional(code);
    }
    return std::nullopt;
}

}  // namespace Engine
