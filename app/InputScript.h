// InputScript: a timed script of input events (keys, joystick buttons and axes, mouse, touches, gamepad devices,
// the screen and the device) that the runner queues frame by frame; its format is in docs/input-script.md.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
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

    // Queues the events of the frame about to run (frames count from 1), in the order the script gives them.
    void QueueFrame(int frame);
    int eventCount() const { return static_cast<int>(_events.size()); }
    int lastFrame() const { return _events.empty() ? 0 : _events.back().frame; }
    // The scene the run must reach in play ("goal scene NAME"); empty when the script names none.
    const std::string& goalScene() const { return _goalScene; }

private:
    struct Context {
        std::map<std::string, Engine::GamepadDeviceId, std::less<>> devices;  // the script's labels
    };
    struct TimedEvent {
        int frame = 0;
        std::function<void(Context&)> queue;
    };

    std::vector<TimedEvent> _events;  // by frame, then by line
    std::size_t _next = 0;
    std::string _goalScene;
    Context _context;
};
