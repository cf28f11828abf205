// InputFixture: a fresh engine with the service kit's object made, helpers that drive pads through the device
// library's queued events, and a recorder of joypad events.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/input/GamepadDevices.h"
#include "engine/input/Input.h"
#include "engine/testing/EngineTest.h"
#include "input/Gamepad.h"
#include "input/OVJoypadEvent.h"
#include "services/Orvane.h"

namespace Testing {

// Runs the test's reading inside the frame's updates, where the game reads input (before the end of the frame).
class FrameReader : public Engine::Behaviour {
public:
    std::function<void()> read;
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<FrameReader, Engine::Behaviour>("TestFrameReader");
        return info;
    }

protected:
    void Update() override {
        if (read) read();
    }
};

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

    // One frame, with the reading done during its updates.
    void StepReading(std::function<void()> reading) {
        if (!_reader) {
            Engine::RegisterType<FrameReader>();
            _reader = Engine::SceneObject::Create("reader")->AddComponent<FrameReader>();
        }
        _reader->read = std::move(reading);
        Step();
        _reader->read = nullptr;
    }

    // Every joypad event of the run, as (slot, kind).
    std::vector<std::pair<int, OVJoypadEventSource>> events;
    void RecordEvents() {
        Orvane::RegisterJoypadCallback(
            [this](const OVJoypadEvent& e) { events.emplace_back(e.joypad.index, e.source); }, "recorder");
    }

private:
    Engine::Ref<FrameReader> _reader;
};

}  // namespace Testing
