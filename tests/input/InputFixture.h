// InputFixture: a fresh engine with the service kit's object made, helpers that drive pads through the device
// library's queued events, and a recorder of joypad events.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/input/GamepadDevices.h"
#include "engine/input/Input.h"
#include "engine/testing/EngineTest.h"
#include "input/Gamepad.h"
#include "input/OVJoypadEvent.h"
#include "services/Orvane.h"

namespace Testing {

class InputFixture : public Engine::Testing::EngineTest {
protected:
    using Button = Engine::GamepadDeviceButton;
    using Axis = Engine::GamepadDeviceAxis;

    void SetUp() override {
        EngineTest::SetUp();
        Orvane::instance();
    }

    static Engine::GamepadDeviceId Attach(const std::string& name = "pad") {
        return Engine::GamepadDevices::QueueAttach(name);
    }
    static void Press(Engine::GamepadDeviceId pad, Button button) {
        Engine::GamepadDevices::QueueButton(pad, button, true);
    }
    static void Release(Engine::GamepadDeviceId pad, Button button) {
        Engine::GamepadDevices::QueueButton(pad, button, false);
    }
    static void Move(Engine::GamepadDeviceId pad, Axis axis, float value) {
        Engine::GamepadDevices::QueueAxis(pad, axis, value);
    }

    // Every joypad event of the run, as (slot, kind).
    std::vector<std::pair<int, OVJoypadEventSource>> events;
    void RecordEvents() {
        Orvane::RegisterJoypadCallback(
            [this](const OVJoypadEvent& e) { events.emplace_back(e.joypad.index, e.source); }, "recorder");
    }
};

}  // namespace Testing
