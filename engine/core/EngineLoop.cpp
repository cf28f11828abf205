// Starting, running and stopping the engine.
#include "engine/core/EngineLoop.h"

#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/EngineArea.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace Engine {
namespace {

// Keeps the process's one World in a function-local static and passes frames and phase hooks on to
// it. The pointer doubles as the running flag, which is why most calls test it first. Initialize
// clears the core's static state, runs the stored resets, builds the World and then starts the
// areas against it. Shutdown takes this down again, with the areas stopped in reverse order.
std::unique_ptr<World>& TheWorld() {
    static std::unique_ptr<World> world;
    return world;
}

// The list outlives each World, so a reset added once runs at every later Initialize, and one
// added twice runs twice.
std::vector<std::function<void()>>& Resets() {
    static std::vector<std::function<void()>> resets;
    return resets;
}

std::chrono::steady_clock::time_point& LastFrame() {
    static std::chrono::steady_clock::time_point last;
    return last;
}

}  // namespace

void EngineLoop::Initialize(const EngineSettings& settings) {
    if (TheWorld()) {
        Debug::LogWarning("EngineLoop::Initialize: an engine was running; it is shut down first");
        Shutdown();
    }
    Time::state() = Time::State{};
    Screen::state() = Screen::State{};
    Application::state() = Application::State{};
    Application::state().dataPath = settings.dataFolder;
    PlayerPrefs::Open(settings.dataFolder);
    Resources::SetRoot(settings.assetsFolder);
    Random::Reset();
    SceneManager::ForgetRegistered();
    // Runs before the World is built, so its constructor and the areas' start functions already
    // see fresh state.
    for (const auto& reset : Resets()) reset();
    TheWorld() = std::make_unique<World>(settings);
    for (const EngineArea& area : EngineAreas())
        if (area.start) area.start(*TheWorld());
    Application::state().isPlaying = true;
    // Taken last, so the first wall-clock frame does not count the time spent starting up.
    LastFrame() = std::chrono::steady_clock::now();
}

void EngineLoop::Shutdown() {
    if (!TheWorld()) return;
    Application::state().isPlaying = false;
    // TheWorld still holds the World during this call, so isRunning stays true for code that runs
    // as the objects go.
    TheWorld()->Shutdown();
    const auto areas = EngineAreas();
    for (auto area = areas.rbegin(); area != areas.rend(); ++area)
        if (area->stop) area->stop();
    // After the objects are gone, so what their OnDisable and OnDestroy store is written, and the assets they
    // read stay loaded until then.
    PlayerPrefs::Close();
    Resources::Clear();
    TheWorld().reset();
    Application::state().quitting = false;
}

bool EngineLoop::isRunning() { return TheWorld() != nullptr; }

const EngineSettings& EngineLoop::settings() {
    // Static, so the returned reference stays valid when there is no World to take settings from.
    static const EngineSettings none;
    return TheWorld() ? TheWorld()->settings() : none;
}

void EngineLoop::RunFrame() {
    FAIL_IF(!TheWorld(), "RunFrame called with no engine running");
    if (!TheWorld()->settings().wallClock) {
        RunFrame(TheWorld()->settings().frameTime);
        return;
    }
    auto now = std::chrono::steady_clock::now();
    float seconds = std::chrono::duration<float>(now - LastFrame()).count();
    LastFrame() = now;
    TheWorld()->RunFrame(seconds);
}

void EngineLoop::RunFrame(float realSeconds) {
    FAIL_IF(!TheWorld(), "RunFrame called with no engine running");
    TheWorld()->RunFrame(realSeconds);
}

void EngineLoop::AddPhaseHook(FramePhase phase, std::function<void()> hook) {
    FAIL_IF(!TheWorld(), "AddPhaseHook called with no engine running");
    TheWorld()->AddPhaseHook(phase, std::move(hook));
}

void EngineLoop::AddReset(std::function<void()> reset) { Resets().push_back(std::move(reset)); }

}  // namespace Engine
