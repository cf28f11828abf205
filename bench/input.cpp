// Input's costs: the facade's questions through the live backend and the engine joystick backend, a frame of four
// pads' refresh, and applying a frame's queued input.
#include <benchmark/benchmark.h>

#include "engine/core/Application.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "engine/input/GamepadDevices.h"
#include "engine/input/Input.h"
#include "registration/RegisterGameTypes.h"
#include "input/EngineGamepadBackend.h"
#include "input/Gamepad.h"
#include "services/Orvane.h"

namespace {

// Declared first in each benchmark, so the engine is up before anything is queued and its
// destructor shuts it down when the benchmark returns.
struct Engine_ {
    Engine_() {
        // The benchmark library may call a function several times to settle its iteration count,
        // making a new Engine_ each time. The static's initialiser runs once per process, so the
        // types are registered once; the comma expression only gives it a value.
        static const bool registered = (RegisterGameTypes(), true);
        (void)registered;
        Engine::Debug::SetMinimumLevel(Engine::LogLevel::Error);
        Engine::EngineLoop::Initialize();
        Orvane::instance();
    }
    ~Engine_() { Engine::EngineLoop::Shutdown(); }
};

// Four pads attached, each with a button held and a stick moved.
void AttachFourPads() {
    for (int i = 0; i < 4; ++i) {
        auto pad = Engine::GamepadDevices::QueueAttach("pad");
        Engine::GamepadDevices::QueueButton(pad, Engine::GamepadDeviceButton::Action1, true);
        Engine::GamepadDevices::QueueAxis(pad, Engine::GamepadDeviceAxis::LeftStickX, 0.5f);
    }
    // This frame takes in what was queued above, so the pads are in place before any timing
    // starts.
    Engine::EngineLoop::RunFrame();
}

void FacadeGetButtonOnTheLivePad(benchmark::State& state) {
    Engine_ engine;
    AttachFourPads();
    // Index 3 is the last of the four pads.
    for (auto _ : state) benchmark::DoNotOptimize(Gamepad::GetButton(Gamepad::Button::Cross, 3));
}
BENCHMARK(FacadeGetButtonOnTheLivePad);

void FacadeGetAnalogStickOnTheLivePad(benchmark::State& state) {
    Engine_ engine;
    AttachFourPads();
    for (auto _ : state) benchmark::DoNotOptimize(Gamepad::GetAnalogStick(Gamepad::AnalogStick::LeftAnalog, 0));
}
BENCHMARK(FacadeGetAnalogStickOnTheLivePad);

// The counterpart of the live pad's question: the same button is asked for with no pad attached.
void FacadeGetButtonWithoutAPad(benchmark::State& state) {
    Engine_ engine;
    Engine::EngineLoop::RunFrame();
    for (auto _ : state) benchmark::DoNotOptimize(Gamepad::GetButton(Gamepad::Button::Cross, 0));
}
BENCHMARK(FacadeGetButtonWithoutAPad);

void EngineBackendTriggerOnASharedAxis(benchmark::State& state) {
    Engine_ engine;
    // Platform, joystick name and axis value are all set before the one frame, so the backend
    // meets them together.
    Engine::Application::platform(Engine::RuntimePlatform::WindowsPlayer);
    Engine::Input::QueueJoystickNames({"Controller (Xbox 360 For Windows)"});
    Engine::Input::QueueAxis("Joy1 Axis 3", -0.7f);
    Engine::EngineLoop::RunFrame();
    EngineGamepadBackend* backend = EngineGamepadBackend::instance();
    // Asked of the backend itself, so the facade's share is not in this figure.
    for (auto _ : state) benchmark::DoNotOptimize(backend->GetButton(Gamepad::Button::RightTrigger, 0));
}
BENCHMARK(EngineBackendTriggerOnASharedAxis);

// The joypad layer's refresh of four pads plus the rest of an otherwise empty frame.
void FrameWithFourPads(benchmark::State& state) {
    Engine_ engine;
    AttachFourPads();
    // Nothing new is queued in the loop, so the pads keep their held button and stick. Set against
    // EmptyFrame, the difference is what four attached pads add.
    for (auto _ : state) Engine::EngineLoop::RunFrame();
}
BENCHMARK(FrameWithFourPads);

void EmptyFrame(benchmark::State& state) {
    Engine_ engine;
    Engine::EngineLoop::RunFrame();
    for (auto _ : state) Engine::EngineLoop::RunFrame();
}
BENCHMARK(EmptyFrame);

// A frame's worth of queued keys and axes, applied.
void ApplyQueuedInput(benchmark::State& state) {
    Engine_ engine;
    const int events = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < events; ++i) {
            // Even events press the key and odd ones release it, so a pass of 8 makes four presses
            // and ends with the key up, as the next pass expects.
            Engine::Input::QueueKey(Engine::KeyCode::A, i % 2 == 0);
            Engine::Input::QueueAxis("Joy1 Axis 1", 0.5f);
        }
        Engine::Input::ApplyQueued();
    }
    // Each event queues a key and an axis, so 8 events count as 16 items. The time covers queueing
    // as well as applying.
    state.SetItemsProcessed(state.iterations() * events * 2);
}
// With 0 the loop queues nothing, which leaves the bare cost of applying an empty queue.
BENCHMARK(ApplyQueuedInput)->Arg(0)->Arg(8);

}  // namespace

BENCHMARK_MAIN();
