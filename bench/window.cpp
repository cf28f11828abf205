// The window's cost each frame: a frame's worth of a player's events (the mouse moving, keys, a click) turned into
// the engine's queued input with the keyboard pad, and the next frame's input phase applying them.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSetUp.h"
#include "engine/core/Application.h"
#include "engine/input/Input.h"
#include "engine/platform/GameWindow.h"

namespace {

std::vector<SDL_Event> AFrameOfPlay() {
    std::vector<SDL_Event> events;
    for (int i = 0; i < 16; ++i) {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = 300 + i;
        motion.motion.y = 200;
        motion.motion.xrel = 1;
        events.push_back(motion);
    }
    for (SDL_Keycode key : {SDLK_w, SDLK_d}) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        events.push_back(e);
        e.type = SDL_KEYUP;
        events.push_back(e);
    }
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        events.push_back(e);
    }
    return events;
}

void WindowEventsOfAFrameToQueuedInput(benchmark::State& state) {
    Bench::GameEngine engine;
    Engine::Application::platform(Engine::RuntimePlatform::LinuxPlayer);
    Engine::GameWindowSettings settings;
    settings.keyboardPad = true;
    std::string error;
    std::unique_ptr<Engine::GameWindow> window = Engine::GameWindow::Attach(nullptr, settings, error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::vector<SDL_Event> events = AFrameOfPlay();
    for (auto _ : state) {
        for (const SDL_Event& e : events) window->Handle(e);
        window->FinishPump();
        Engine::Input::ApplyQueued();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(events.size()));
}
BENCHMARK(WindowEventsOfAFrameToQueuedInput);

}  // namespace

BENCHMARK_MAIN();
