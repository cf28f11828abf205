// InputScript: a timed script of input events (keys, joystick buttons and axes, mouse, touches, gamepad devices,
// the screen and the device) that the runner queues frame by frame; its format is in docs/input-script.md.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/input/GamepadDevices.h"

class InputScript {
public:
    static constexpr std::size_t MaxFileBytes = 1 << 20;
    static constexpr std::size_t MaxLineLength = 1024;
    static constexpr int MaxEvents = 100000;
    static constexpr int MaxFrame = 10000000;
    static constexpr int MaxDevices = 16;

    // Null, with "line N: reason" in error, when the script does not read.
    static std::optional<InputScript> Parse(std::string_view text, std::string& error);
    static std::optional<InputScript> Load(const std::filesystem::path& path, std::string& error);

    // What a "wait" line waits for: "clear" (no living enemy in the level), "unseen" (no living enemy in the
    // player's sight), "playing" (the level in play with the local player alive), "reach" (the first local player
    // can revive its downed partner, or none is downed), "revived" (no local player downed), "results" or "continue" (the end-of-level screen or its continue button showing), "beaten" (the
    // level's boss has died), "title" (the title's menus are up after a campaign's end), "paused" (the first
    // player's pause menu is shown over the level), "open"
    // with a door's name, or "near" with a scene object's name (the player within a metre of it on the floor
    // plane).
    struct Wait {
        std::string what;
        std::string name;
    };
    using Condition = std::function<bool(const Wait&)>;
    static constexpr int FirePeriodFrames = 20;  // "fire": the trigger is pulled for half of each period

    // Queues the events of the frame about to run (frames count from 1), in the order the script gives them;
    // "wait" lines are passed over as met.
    void QueueFrame(int frame);
    // Runs the script one frame of play on its own clock: queues the events of its next frame, except that a
    // "wait" line holds the clock (and the lines after it) until `met` says its condition holds. A held key, axis
    // or the scripted fire goes on while the script waits.
    void QueueStep(const Condition& met);
    bool isWaiting() const { return _context.waiting; }
    const Wait& waitingFor() const { return _context.wait; }
    int waitedFrames() const { return _waitedFrames; }
    // The script's own frame, which a wait holds: the frame of the last lines QueueStep queued.
    int clock() const { return _clock; }
    // What the runner turns the scripted player toward each frame: "" for nothing ("aim off"), EnemyTarget for
    // the nearest living enemy in sight ("aim enemy"), else the name of a scene object ("aim at NAME").
    static constexpr std::string_view EnemyTarget = "*enemy";
    static constexpr std::string_view BuddyTarget = "*buddy";  // "aim buddy": the other local player's body
    // "aim boss": the level boss's hit box while hits on it count, else the nearest living enemy in sight
    static constexpr std::string_view BossTarget = "*boss";
    const std::string& aimTarget() const { return _context.aim; }
    // Whether the runner's aim found its target at the last frame: "fire LABEL aimed" pulls the trigger only then.
    void aimOnTarget(bool onTarget) { _aimOnTarget = onTarget; }
    // The pad whose player the runner walks after the first local player ("follow LABEL"); none after
    // "follow off".
    const std::optional<Engine::GamepadDeviceId>& following() const { return _context.following; }
    // Whether a "die" line came in the frame just queued: the runner then kills the local player, once.
    bool TakeDeath() { return std::exchange(_context.die, false); }
    // Whether a "down" line came in the frame just queued: the runner then downs the second local player, once.
    bool TakeDown() { return std::exchange(_context.down, false); }
    int eventCount() const { return static_cast<int>(_events.size()); }
    int lastFrame() const { return _events.empty() ? 0 : _events.back().frame; }
    // The scene the run must reach in play ("goal scene NAME"); empty when the script names none.
    const std::string& goalScene() const { return _goalScene; }

private:
    struct Context {
        std::map<std::string, Engine::GamepadDeviceId, std::less<>> devices;  // the script's labels
        std::string aim;
        bool die = false;
        bool down = false;
        bool waiting = false;
        Wait wait;
        std::optional<Engine::GamepadDeviceId> firing;  // the pad whose trigger "fire" pulls
        std::optional<Engine::GamepadDeviceId> following;  // the pad "follow" walks after the first player
        int fireFrame = 0;
        bool fireAimed = false;  // "fire LABEL aimed": only while the aim has a target
    };
    struct TimedEvent {
        int frame = 0;
        std::function<void(Context&)> queue;
    };

    std::vector<TimedEvent> _events;  // by frame, then by line
    // Queues the events up to `frame`; stops after a "wait" line that `met` (when given) does not meet yet.
    void QueueUntil(int frame, const Condition* met);
    void QueueFire();

    std::size_t _next = 0;
    int _clock = 0;
    int _waitedFrames = 0;
    bool _aimOnTarget = false;
    std::string _goalScene;
    Context _context;
};
