// The runner's window: presenting, pacing, live input and the stop on close.
#include "app/WindowPlay.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <memory>
#include <thread>

#include "app/FrameOutput.h"
#include "app/HudLog.h"
#include "app/StopSignal.h"
#include "engine/core/Application.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/platform/GameWindow.h"
#include "engine/rendering/gl/GlContext.h"
#include "engine/rendering/gl/GlRenderer.h"
#include "game/GameController.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "player/PlayerMovement.h"
#include "player/Weapon.h"

namespace {

struct Play {
    std::unique_ptr<Engine::GameWindow> window;
    bool keyboardPad = false;  // the desktop family's keyboard and mouse play as a pad of their own
    std::string sceneSeen;     // the scene the player was last reported in
    bool closeReported = false;
};

Play& State() {
    static Play play;
    return play;
}

const Player* LocalPlayer() {
    const PlayerManager* players = PlayerManager::instance();
    return players ? players->GetLocalPlayer(0) : nullptr;
}

// Whether the first local player is in play with no menu of its own up: where the desktop's mouse looks.
bool InPlayWithoutMenu() {
    const GameController* controller = GameController::instance();
    if (!LocalPlayer() || !controller || controller->state() != GameController::State::Playing) return false;
    const MenuManagerFactory* factory = MenuManagerFactory::instance();
    const MenuManager* manager = factory ? factory->GetMenuManager(0) : nullptr;
    return !manager || !manager->isOpen();
}

// The desktop's mouse is the keyboard pad's look: the cursor is locked to the window in play, so the view turns
// however far the mouse travels, and free wherever a menu is up (a menu shown unlocks it too, as the game does).
void LockCursorInPlay() {
    const bool locked = Engine::Input::cursorLockState() == Engine::CursorLockMode::Locked;
    const bool wanted = InPlayWithoutMenu();
    if (wanted != locked)
        Engine::Input::cursorLockState(wanted ? Engine::CursorLockMode::Locked : Engine::CursorLockMode::None);
}

// After each frame's render: the frame is shown, the pace kept, and the input gathered since is queued for the next.
void AfterRender() {
    Play& p = State();
    Engine::GlRenderer* renderer = FrameOutput::renderer();
    if (!p.window || !renderer) return;
    renderer->Present(p.window->drawableWidth(), p.window->drawableHeight());
    p.window->Pace();
    if (p.keyboardPad) LockCursorInPlay();
    p.window->PumpEvents();
    HudLog::Frame(stdout);
    // A player who reaches a level is told where it starts, so what the hands do can be seen against it.
    const std::string scene = Engine::SceneManager::GetActiveScene().name();
    const GameController* controller = GameController::instance();
    if (scene != p.sceneSeen && LocalPlayer() && controller && controller->state() == GameController::State::Playing) {
        p.sceneSeen = scene;
        WindowPlay::PrintPlayer(stdout, "in play");
    }
    if (p.window->closeRequested() && !p.closeReported) {
        p.closeReported = true;
        std::printf("window: closed at frame %d\n", Engine::Time::frameCount());
        std::fflush(stdout);
        StopSignal::Request(SIGINT);
    }
}

// On the wall clock without a window, each frame waits for its turn at the target frame rate, as on a device:
// unpaced, the frames would race ahead of a clock that has barely moved, and whatever waits for seconds to pass
// (the start-up's splash, the menus' transitions) would still be waiting when the job's frames run out. A frame
// that comes late (a scene load) is not made up for with a burst of short ones.
void PaceWallClock() {
    using Clock = std::chrono::steady_clock;
    static Clock::time_point due;
    const Clock::time_point now = Clock::now();
    const int rate = Engine::Application::targetFrameRate() > 0 ? Engine::Application::targetFrameRate() : 60;
    const auto frame = std::chrono::microseconds(1000000 / rate);
    if (due == Clock::time_point{} || now - due > std::chrono::milliseconds(250)) due = now;
    due += frame;
    std::this_thread::sleep_until(due);
}

}  // namespace

bool WindowPlay::Start(const RunnerOptions& options, std::string& error) {
    if (!options.window) {
        if (options.wallClock) Engine::EngineLoop::AddPhaseHook(Engine::FramePhase::Render, &PaceWallClock);
        return true;
    }
    Play& p = State();
    p = Play{};
    Engine::GlRenderer* renderer = FrameOutput::renderer();
    if (!renderer) {
        error = "--window: no render device";
        return false;
    }
    Engine::GameWindowSettings settings;
    settings.touchFromMouse = options.touch;
    // The desktop family plays with the keyboard and the mouse as a pad of their own; a touch run leaves the mouse
    // to the finger.
    settings.keyboardPad = options.platform == Engine::RuntimePlatform::LinuxPlayer && !options.touch;
    p.keyboardPad = settings.keyboardPad;
    p.window = Engine::GameWindow::Attach(renderer->context().window(), settings, error);
    if (!p.window) {
        error = "--window: " + error;
        return false;
    }
    HudLog::Reset();
    p.window->PumpEvents();
    Engine::EngineLoop::AddPhaseHook(Engine::FramePhase::Render, &AfterRender);
    Engine::Debug::Log("window: " + std::to_string(p.window->drawableWidth()) + "x" +
                       std::to_string(p.window->drawableHeight()) + " at " + std::to_string(p.window->refreshRate()) +
                       " Hz" + (settings.keyboardPad ? ", keyboard and mouse as a pad" : "") +
                       (options.touch ? ", the mouse as a finger" : ""));
    return true;
}

void WindowPlay::Finish(std::FILE* out) {
    Play& p = State();
    if (!p.window) return;
    PrintPlayer(out, "at the end");
    p.window.reset();
}

bool WindowPlay::open() {
    return State().window != nullptr;
}

bool WindowPlay::playerInPlay() {
    return LocalPlayer() != nullptr;
}

bool WindowPlay::PrintPlayer(std::FILE* out, const char* when) {
    const Player* player = LocalPlayer();
    if (!player) return false;
    const Engine::Vector3 at = player->transform()->position();
    const Weapon* weapon = player->currentWeapon.get();
    // The body's heading: degrees clockwise from the level's +z, seen from above.
    const Engine::Vector3 forward = player->transform()->forward();
    const double heading = std::atan2(static_cast<double>(forward.x), static_cast<double>(forward.z)) * 180.0 / M_PI;
    // The view's tilt: degrees above the level of where the eye looks (below it negative).
    const PlayerMovement* movement = player->GetComponent<PlayerMovement>();
    const Engine::Transform* eye = movement ? movement->lookVector() : nullptr;
    const double up = eye ? std::asin(std::clamp(static_cast<double>(eye->forward().y), -1.0, 1.0)) * 180.0 / M_PI : 0.0;
    const bool locked = Engine::Input::cursorLockState() == Engine::CursorLockMode::Locked;
    std::fprintf(out,
                 "window: %s: %s, the player at (%.2f, %.2f, %.2f) m facing %.1f degrees, looking %.1f degrees up, %s ammo %d, "
                 "the cursor %s\n",
                 Engine::SceneManager::GetActiveScene().name().c_str(), when, static_cast<double>(at.x),
                 static_cast<double>(at.y), static_cast<double>(at.z), heading, up,
                 weapon ? weapon->sceneObject()->name().c_str() : "no weapon", weapon ? weapon->GetAmmoCount() : 0,
                 locked ? "locked" : "free");
    std::fflush(out);
    return true;
}
