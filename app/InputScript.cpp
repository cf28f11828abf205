// Reading the runner's input script and queueing its events frame by frame.
#include "app/InputScript.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"

namespace {

using Engine::GamepadDeviceAxis;
using Engine::GamepadDeviceButton;
using Engine::GamepadDevices;
using Engine::Input;

// Reads a text script into events and plays them into the engine's input. Load bounds and reads
// the file, and Parse checks each line and stores its frame with a closure that does the work
// later, so nothing is queued while parsing. QueueFrame plays by the caller's frame number and
// passes over waits, while QueueStep keeps its own clock, which stands still until a wait's
// condition is met. The closures share one context, holding the devices by label, the aim, the
// firing pad and the open wait. Playing only moves forward, so events must be in frame order,
// which Parse enforces.
constexpr float MaxCoordinate = 1e6f;
constexpr int MaxFinger = 63;

// One line's words, with the rest of the line from any word on kept whole.
class Words {
public:
    // Splits on spaces and tabs but notes where each word began, so that a name of several words
    // can be cut from the line with its inner spaces. The words are views into the line, whose
    // text must outlive this object.
    explicit Words(std::string_view line) {
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
            if (i >= line.size()) break;
            std::size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
            _words.push_back(line.substr(start, i - start));
            _starts.push_back(start);
        }
        _line = line;
    }
    std::size_t size() const { return _words.size(); }
    // A missing word reads as empty, so commands can compare w[2] or w[3] before they check the
    // word count.
    std::string_view operator[](std::size_t i) const { return i < _words.size() ? _words[i] : std::string_view{}; }
    // The text from word i to the end of the line, trimmed.
    std::string Rest(std::size_t i) const {
        // For "12 key down left shift", Rest(3) gives "left shift".
        if (i >= _words.size()) return {};
        std::string_view rest = _line.substr(_starts[i]);
        while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r'))
            rest.remove_suffix(1);
        return std::string(rest);
    }
    // The text from word i up to, not including, the last word.
    std::string Between(std::size_t i) const {
        // For "9 axis Mouse X 0.5", Between(2) gives "Mouse X". It is empty when word i is the
        // last one or beyond it.
        if (i + 1 >= _words.size()) return {};
        std::string_view part = _line.substr(_starts[i], _starts.back() - _starts[i]);
        while (!part.empty() && (part.back() == ' ' || part.back() == '\t')) part.remove_suffix(1);
        return std::string(part);
    }

private:
    std::string_view _line;
    std::vector<std::string_view> _words;
    std::vector<std::size_t> _starts;
};

// The whole word must be a number within low and high: "12a" fails because parsing stops early,
// and a number too big for int fails through the error code. The value may have been written even
// when the result is false, so callers must not use it then.
bool ToInt(std::string_view text, int& value, int low, int high) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

bool ToFloat(std::string_view text, float& value, float limit) {
    // from_chars for floats is not in every standard library we build with; strtof on a bounded copy is.
    if (text.empty() || text.size() > 32) return false;
    // strtof needs a terminating zero, which a view into the line does not have.
    std::string copy(text);
    char* end = nullptr;
    value = std::strtof(copy.c_str(), &end);
    // strtof also accepts "inf" and "nan" and turns "1e99" into infinity; the finite test refuses
    // these.
    return end == copy.c_str() + copy.size() && std::isfinite(value) && std::fabs(value) <= limit;
}

// A scene's name as the scene loader takes it: letters, digits, '_', '-', '.' and spaces, no leading dot.
bool IsSceneName(std::string_view name) {
    // A slash fails the character test below, so together with these checks a name cannot spell a
    // path to another folder.
    if (name.empty() || name.size() > 64 || name.front() == '.' || name.find("..") != std::string_view::npos)
        return false;
    // The cast matters: isalnum is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.' && c != ' ') return false;
    return true;
}

// Looks a word up in a table of (word, value); false when it is not there.
template <class T, std::size_t N>
bool Lookup(const std::pair<std::string_view, T> (&table)[N], std::string_view text, T& value) {
    // The match is exact, capitals included, and the value is left untouched when no word fits.
    for (const auto& [name, entry] : table)
        if (name == text) {
            value = entry;
            return true;
        }
    return false;
}

bool ToState(std::string_view text, bool& down) {
    static const std::pair<std::string_view, bool> Names[] = {{"down", true}, {"up", false}};
    return Lookup(Names, text, down);
}

bool ToPhase(std::string_view text, Engine::TouchPhase& phase) {
    using P = Engine::TouchPhase;
    static const std::pair<std::string_view, P> Names[] = {
        {"began", P::Began}, {"moved", P::Moved}, {"stationary", P::Stationary}, {"ended", P::Ended},
        {"canceled", P::Canceled}};
    return Lookup(Names, text, phase);
}

bool ToDeviceButton(std::string_view text, GamepadDeviceButton& button) {
    using D = GamepadDeviceButton;
    static const std::pair<std::string_view, D> Names[] = {
        {"action1", D::Action1},       {"action2", D::Action2},         {"action3", D::Action3},
        {"action4", D::Action4},       {"leftbumper", D::LeftBumper},   {"rightbumper", D::RightBumper},
        {"command", D::Command},       {"dpadleft", D::DPadLeft},       {"dpadright", D::DPadRight},
        {"dpadup", D::DPadUp},         {"dpaddown", D::DPadDown},
    };
    return Lookup(Names, text, button);
}

bool ToDeviceAxis(std::string_view text, GamepadDeviceAxis& axis) {
    using D = GamepadDeviceAxis;
    static const std::pair<std::string_view, D> Names[] = {
        {"leftx", D::LeftStickX},   {"lefty", D::LeftStickY},         {"rightx", D::RightStickX},
        {"righty", D::RightStickY}, {"lefttrigger", D::LeftTrigger}, {"righttrigger", D::RightTrigger},
    };
    return Lookup(Names, text, axis);
}

bool ToPlatform(std::string_view text, Engine::RuntimePlatform& platform) {
    using P = Engine::RuntimePlatform;
    static const std::pair<std::string_view, P> Names[] = {{"android", P::Android},
                                                           {"ios", P::IPhonePlayer},
                                                           {"mac", P::OSXPlayer},
                                                           {"windows", P::WindowsPlayer},
                                                           {"linux", P::LinuxPlayer}};
    return Lookup(Names, text, platform);
}

// Blank names keep their place: "Pad A||Pad B" gives three names, the middle one empty. A single
// '|' at the end adds nothing, and an empty text gives an empty list.
std::vector<std::string> SplitNames(const std::string& text) {
    std::vector<std::string> names;
    std::string name;
    std::istringstream in(text);
    while (std::getline(in, name, '|')) {
        auto first = name.find_first_not_of(" \t");
        auto last = name.find_last_not_of(" \t");
        names.push_back(first == std::string::npos ? std::string() : name.substr(first, last - first + 1));
    }
    return names;
}

}  // namespace

std::optional<InputScript> InputScript::Load(const std::filesystem::path& path, std::string& error) {
    std::error_code code;
    // The size is checked before anything is read into memory, and this overload reports a missing
    // file through the code instead of throwing.
    auto size = std::filesystem::file_size(path, code);
    if (code) {
        error = "cannot read " + path.string();
        return std::nullopt;
    }
    if (size > MaxFileBytes) {
        error = path.string() + " is larger than " + std::to_string(MaxFileBytes) + " bytes";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened ends up here, with the stream failed but not at its end.
    if (!in && !in.eof()) {
        error = "cannot read " + path.string();
        return std::nullopt;
    }
    return Parse(text, error);
}

// The first bad line ends the parse and no partial script is returned. The text is only viewed, so
// whatever a closure needs from it is copied into the closure.
std::optional<InputScript> InputScript::Parse(std::string_view text, std::string& error) {
    InputScript script;
    // Labels are checked here but the devices themselves exist only once the script plays. As a
    // label must be declared on an earlier line and events play in order, the attaching event has
    // filled c.devices before another event looks the label up.
    std::map<std::string, bool, std::less<>> labels;  // declared device labels
    int lineNumber = 0;
    int lastFrame = 1;
    std::size_t position = 0;
    // The test is <= so that a last line without a line break is still read; a text that ends in a
    // break only yields one more empty line, which is skipped.
    while (position <= text.size()) {
        std::size_t end = text.find('\n', position);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(position, end - position);
        position = end + 1;
        ++lineNumber;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNumber) + ": " + why;
            return std::nullopt;
        };
        // Measured with the comment still on the line.
        if (line.size() > MaxLineLength) return fail("longer than " + std::to_string(MaxLineLength) + " characters");
        // A '#' starts a comment wherever it stands, so a name in a script cannot contain one.
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        Words w(line);
        if (w.size() == 0) continue;
        if (script.eventCount() >= MaxEvents) return fail("more than " + std::to_string(MaxEvents) + " events");

        int frame = 0;
        if (!ToInt(w[0], frame, 1, MaxFrame))
            return fail("a line starts with its frame, 1 to " + std::to_string(MaxFrame) + ", not '" +
                        std::string(w[0]) + "'");
        // Equal frames are allowed and play in the order they are written. A smaller one is
        // refused because QueueUntil stops at the first event that is not yet due.
        if (frame < lastFrame) return fail("frames go in order; " + std::to_string(frame) + " comes after " +
                                           std::to_string(lastFrame));
        lastFrame = frame;
        std::string_view command = w[1];
        // Filled by the command's branch below and run when the event falls due, long after this
        // loop's locals are gone; that is why the closures capture by value.
        std::function<void(Context&)> queue;

        if (command == "key") {
            bool down = false;
            // The key's name is the rest of the line, so it may have spaces in it.
            auto key = Engine::KeyFromName(w.Rest(3));
            if (w.size() < 4 || !ToState(w[2], down)) return fail("key takes down or up, then a key name");
            if (!key) return fail("unknown key '" + w.Rest(3) + "'");
            queue = [key = *key, down](Context&) { Input::QueueKey(key, down); };
        } else if (command == "joybutton") {
            int joystick = 0, button = 0;
            bool down = false;
            if (w.size() != 5 || !ToInt(w[2], joystick, 1, Engine::JoystickCount) ||
                !ToInt(w[3], button, 0, Engine::JoystickButtonCount - 1) || !ToState(w[4], down))
                return fail("joybutton takes a joystick 1 to 4, a button 0 to 19, and down or up");
            queue = [=](Context&) { Input::QueueJoystickButton(joystick, button, down); };
        } else if (command == "joysticks") {
            // The position in the list counts, so an unnamed slot is written as nothing between
            // two bars.
            auto names = SplitNames(w.Rest(2));
            if (names.size() > 16) return fail("no more than 16 joystick names");
            queue = [names](Context&) { Input::QueueJoystickNames(names); };
        } else if (command == "axis") {
            float value = 0;
            // Axis names contain spaces, so the value is taken from the last word and the name
            // from everything between: "5 axis Joy2 Axis 3 -0.5" gives "Joy2 Axis 3" and -0.5.
            std::string name = w.Between(2);
            if (w.size() < 4 || !ToFloat(w[w.size() - 1], value, MaxCoordinate))
                return fail("axis takes an axis name, then a value");
            if (name != "Mouse X" && name != "Mouse Y" && name != "Mouse ScrollWheel") {
                int joystick = 0, axis = 0;
                Words n(name);
                // The prefix test must stay ahead of substr(3), which throws on a word shorter
                // than three characters. The two numbers are read only to check their ranges; the
                // name is queued as written.
                if (n.size() != 3 || n[0].substr(0, 3) != "Joy" || n[1] != "Axis" ||
                    !ToInt(n[0].substr(3), joystick, 1, 4) || !ToInt(n[2], axis, 1, 10))
                    return fail("unknown axis '" + name + "'");
            }
            queue = [name, value](Context&) { Input::QueueAxis(name, value); };
        } else if (command == "mouse") {
            // "move" is told apart first, because the other form expects down or up in the same
            // place.
            if (w[2] == "move") {
                float x = 0, y = 0;
                if (w.size() != 5 || !ToFloat(w[3], x, MaxCoordinate) || !ToFloat(w[4], y, MaxCoordinate))
                    return fail("mouse move takes x and y");
                queue = [=](Context&) { Input::QueueMousePosition({x, y}); };
            } else {
                bool down = false;
                int button = 0;
                if (w.size() != 4 || !ToState(w[2], down) || !ToInt(w[3], button, 0, 2))
                    return fail("mouse takes down or up and a button 0 to 2, or move x y");
                queue = [=](Context&) { Input::QueueMouseButton(button, down); };
            }
        } else if (command == "touch" || command == "touchpad") {
            int finger = 0;
            Engine::TouchPhase phase{};
            float x = 0, y = 0;
            if (w.size() != 6 || !ToInt(w[2], finger, 0, MaxFinger) || !ToPhase(w[3], phase) ||
                !ToFloat(w[4], x, MaxCoordinate) || !ToFloat(w[5], y, MaxCoordinate))
                return fail(std::string(command) + " takes a finger 0 to " + std::to_string(MaxFinger) +
                            ", a phase (began, moved, stationary, ended, canceled), x and y");
            // Both commands have the same form; only the queue the touch goes into differs.
            Engine::Touch touch{finger, {x, y}, phase};
            if (command == "touch") queue = [touch](Context&) { Input::QueueTouch(touch); };
            else queue = [touch](Context&) { Input::QueueTouchpadTouch(touch); };
        } else if (command == "touchpad-size") {
            float width = 0, height = 0;
            if (w.size() != 4 || !ToFloat(w[2], width, MaxCoordinate) || !ToFloat(w[3], height, MaxCoordinate) ||
                width < 0 || height < 0)
                return fail("touchpad-size takes a width and a height");
            queue = [=](Context&) { Input::touchpadSize({width, height}); };
        } else if (command == "screen") {
            int width = 0, height = 0;
            // -1 stands for no dpi given and leaves the screen's value alone, while a written 0 is
            // applied. A written negative is refused, so the two cannot be confused.
            float dpi = -1;
            if ((w.size() != 4 && w.size() != 5) || !ToInt(w[2], width, 1, 100000) ||
                !ToInt(w[3], height, 1, 100000) || (w.size() == 5 && (!ToFloat(w[4], dpi, 10000) || dpi < 0)))
                return fail("screen takes a width and a height in pixels, then the dpi if known");
            queue = [=](Context&) {
                Engine::Screen::SetResolution(width, height);
                if (dpi >= 0) Engine::Screen::dpi(dpi);
            };
        } else if (command == "platform") {
            Engine::RuntimePlatform platform{};
            if (w.size() != 3 || !ToPlatform(w[2], platform))
                return fail("platform takes android, ios, mac, windows or linux");
            queue = [platform](Context&) { Engine::Application::platform(platform); };
        } else if (command == "activity") {
            // The platform sends the game to the background and brings it back, as the home key and the task list do.
            if (w.size() != 3 || (w[2] != "back" && w[2] != "front")) return fail("activity takes back or front");
            if (w[2] == "back") queue = [](Context&) { Engine::PlayerActivity::MoveToBack(); };
            else queue = [](Context&) { Engine::PlayerActivity::ReturnToFront(); };
        } else if (command == "model") {
            // Taken whole, spaces included; with no words after the command the model is set to an
            // empty text.
            std::string model = w.Rest(2);
            queue = [model](Context&) { Input::deviceModel(model); };
        } else if (command == "aim") {
            // Stays empty for "off", which clears the aim in the context. The word "at" lets an
            // object carry a reserved name: "aim at boss" means an object called "boss", "aim
            // boss" the built-in target.
            std::string target;
            if (w.size() == 3 && w[2] == "enemy") target = EnemyTarget;
            else if (w.size() == 3 && w[2] == "buddy") target = BuddyTarget;
            else if (w.size() == 3 && w[2] == "boss") target = BossTarget;
            else if (w[2] == "at" && IsSceneName(w.Rest(3))) target = w.Rest(3);
            else if (w.size() != 3 || w[2] != "off") return fail("aim takes enemy, buddy, boss, at and an object's name, or off");
            queue = [target](Context& c) { c.aim = target; };
        } else if (command == "fire") {
            std::string label(w[2]);
            if (w.size() != 4 || (w[3] != "on" && w[3] != "off" && w[3] != "aimed"))
                return fail("fire takes a device's label, then on, aimed or off");
            if (!labels.count(label)) return fail("device '" + label + "' is not attached earlier in the script");
            // Even "off" needs an attached label, yet it stops whichever pad is firing, as the
            // closure resets the context's one firing slot.
            const bool on = w[3] != "off";
            const bool aimed = w[3] == "aimed";
            queue = [label, on, aimed](Context& c) {
                // Lets go of the trigger of the pad that was firing. Without this, a change in the
                // middle of a pull would leave that trigger down, since QueueFire only serves the
                // current pad.
                if (c.firing) GamepadDevices::QueueAxis(*c.firing, GamepadDeviceAxis::RightTrigger, 0);
                c.firing.reset();
                if (on) c.firing = c.devices[label];
                c.fireAimed = aimed;
                // Starting the count at 0 makes the next QueueFire begin with a pull.
                c.fireFrame = 0;
            };
        } else if (command == "follow") {
            std::string label(w[2]);
            if (w.size() != 3) return fail("follow takes a device's label, or off");
            // "off" is a reserved word here, so a device with that label cannot be followed.
            if (label != "off" && !labels.count(label))
                return fail("device '" + label + "' is not attached earlier in the script");
            queue = [label](Context& c) {
                c.following.reset();
                if (label != "off") c.following = c.devices[label];
            };
        } else if (command == "down") {
            if (w.size() != 2) return fail("down takes nothing");
            // Only raises a flag in the context; no input is queued by the event itself.
            queue = [](Context& c) { c.down = true; };
        } else if (command == "die") {
            if (w.size() != 2) return fail("die takes nothing");
            queue = [](Context& c) { c.die = true; };
        } else if (command == "wait") {
            // For "wait open Main Door" this holds "open" and "Main Door". The words without a
            // name must end the line, so a stray word after "clear" is an error and not ignored.
            Wait wait{std::string(w[2]), w.Rest(3)};
            const bool clear = wait.what == "clear" && w.size() == 3;
            const bool open = (wait.what == "open" || wait.what == "near") && IsSceneName(wait.name);
            const bool bare = (wait.what == "unseen" || wait.what == "playing" || wait.what == "revived" ||
                               wait.what == "reach" || wait.what == "results" || wait.what == "continue" ||
                               wait.what == "exposed" || wait.what == "sighted" || wait.what == "beaten" ||
                               wait.what == "title" || wait.what == "paused") &&
                              w.size() == 3;
            if (!clear && !open && !bare)
                return fail("wait takes clear, unseen, playing, reach, revived, results, continue, exposed, sighted, beaten, "
                            "title, paused, open and a door's name, or near and an object's name");
            // The event only marks the context as waiting; QueueUntil sees the mark right after
            // the call and holds back the events that follow.
            queue = [wait](Context& c) {
                c.waiting = true;
                c.wait = wait;
            };
        } else if (command == "goal") {
            // What the whole run must reach; it queues nothing.
            std::string scene = w.Rest(3);
            if (w[2] != "scene" || !IsSceneName(scene)) return fail("goal takes scene, then a scene's name");
            // An empty goal means none has been set yet, which works because IsSceneName refuses
            // empty names.
            if (!script._goalScene.empty()) return fail("a script has one goal");
            script._goalScene = std::move(scene);
            // Skips the push at the end of the loop, so a goal makes no event, though its line
            // still needs a frame in order.
            continue;
        } else if (command == "device") {
            std::string_view verb = w[2];
            std::string label(w[3]);
            if (label.empty() || label.size() > 32) return fail("device takes what to do, then the device's label");
            bool declared = labels.count(label) > 0;
            if (verb == "attach" || verb == "present") {
                if (declared) return fail("device '" + label + "' is named twice");
                // Detaching does not remove a label, so the limit is on the devices named in the
                // whole script, not on those connected at once.
                if (static_cast<int>(labels.size()) >= MaxDevices)
                    return fail("no more than " + std::to_string(MaxDevices) + " devices");
                labels[label] = true;
                std::string name = w.Rest(4);
                bool present = verb == "present";
                // The device's id is known only when this runs, so it is stored under the label
                // for the later events to find.
                queue = [label, name, present](Context& c) {
                    c.devices[label] =
                        present ? GamepadDevices::AddPresentDevice(name) : GamepadDevices::QueueAttach(name);
                };
            } else {
                // A detached device still counts as declared, which is what lets "reattach" name
                // it.
                if (!declared) return fail("device '" + label + "' is not attached earlier in the script");
                if (verb == "detach" || verb == "reattach") {
                    if (w.size() != 4) return fail("device " + std::string(verb) + " takes a label only");
                    bool detach = verb == "detach";
                    queue = [label, detach](Context& c) {
                        if (detach) GamepadDevices::QueueDetach(c.devices[label]);
                        else GamepadDevices::QueueReattach(c.devices[label]);
                    };
                } else if (verb == "button") {
                    GamepadDeviceButton button{};
                    bool down = false;
                    if (w.size() != 6 || !ToDeviceButton(w[4], button) || !ToState(w[5], down))
                        return fail("device button takes a label, a button (action1 to action4, leftbumper, "
                                    "rightbumper, command, dpadleft, dpadright, dpadup, dpaddown) and down or up");
                    queue = [=](Context& c) { GamepadDevices::QueueButton(c.devices[label], button, down); };
                } else if (verb == "axis") {
                    GamepadDeviceAxis axis{};
                    float value = 0;
                    // The limit of 1 covers both signs, and it holds for the triggers as well as
                    // the sticks.
                    if (w.size() != 6 || !ToDeviceAxis(w[4], axis) || !ToFloat(w[5], value, 1))
                        return fail("device axis takes a label, an axis (leftx, lefty, rightx, righty, lefttrigger, "
                                    "righttrigger) and a value from -1 to 1");
                    queue = [=](Context& c) { GamepadDevices::QueueAxis(c.devices[label], axis, value); };
                } else {
                    return fail("device takes attach, present, detach, reattach, button or axis");
                }
            }
        } else {
            return fail("unknown command '" + std::string(command) + "'");
        }
        script._events.push_back({frame, std::move(queue)});
    }
    return script;
}

// Plays the events due up to and including the frame. If a wait is not yet met it returns with the
// waiting flag still up, so later events of the same frame are held back too. Without a condition
// the flag is dropped at once and the script runs straight through its waits.
void InputScript::QueueUntil(int frame, const Condition* met) {
    while (_next < _events.size() && _events[_next].frame <= frame) {
        // The index moves on before the event runs, so a wait that returns below is not queued a
        // second time.
        _events[_next++].queue(_context);
        if (_context.waiting) {
            if (met && !(*met)(_context.wait)) return;
            _context.waiting = false;
        }
    }
}

void InputScript::QueueFire() {
    if (!_context.firing) return;
    // The counter already points at the next step, so the trigger is down while it is between 1
    // and half the period. Were the period 10, the pull at 0 is let go at 5, and counts 1 to 5
    // need the release queued here; at 0 or from 6 on the trigger is already up.
    if (_context.fireAimed && !_aimOnTarget) {
        // Held back while the aim has nothing to point at; the next target starts a fresh pull.
        if (_context.fireFrame % FirePeriodFrames != 0 && _context.fireFrame % FirePeriodFrames <= FirePeriodFrames / 2)
            GamepadDevices::QueueAxis(*_context.firing, GamepadDeviceAxis::RightTrigger, 0);
        _context.fireFrame = 0;
        return;
    }
    // One full pull and release each period: with a period of 10, it pulls on calls 0, 10 and 20
    // and lets go on 5, 15 and 25.
    const int phase = _context.fireFrame++ % FirePeriodFrames;
    if (phase == 0) GamepadDevices::QueueAxis(*_context.firing, GamepadDeviceAxis::RightTrigger, 1);
    if (phase == FirePeriodFrames / 2) GamepadDevices::QueueAxis(*_context.firing, GamepadDeviceAxis::RightTrigger, 0);
}

// Follows the caller's frame number and leaves the script's own clock alone.
void InputScript::QueueFrame(int frame) {
    QueueUntil(frame, nullptr);
    QueueFire();
}

// Plays one step on the script's own clock, which does not advance during a wait. Given a wait at
// frame 100, an event at frame 101 plays one step after the wait ends, however long it took, so
// scripts need not guess durations.
void InputScript::QueueStep(const Condition& met) {
    if (_context.waiting) {
        if (!met(_context.wait)) {
            ++_waitedFrames;
            // Firing goes on during a wait, since the condition may depend on it.
            QueueFire();
            return;
        }
        // The clock is not moved in this step, so events written after the wait for the same frame
        // play now, before those of the next frame.
        _context.waiting = false;
    } else {
        ++_clock;
    }
    // The condition is passed on so that another wait reached in this step is tested at once and,
    // if already met, costs no step.
    QueueUntil(_clock, &met);
    // Comes after the events so that a fire command takes effect in the same step.
    QueueFire();
}
