// Application flags and the device's screen, as settable state.
#include "engine/core/Application.h"

#include "engine/core/Screen.h"

namespace Engine {

// Holds the settings of the application and of the screen in two separate static records, each
// created with its defaults on first use. The public methods read or write those records directly
// and notify nobody, so other code sees a change when it next asks. World and EngineLoop are
// friends of Application and can reach its record without going through the setters.
Application::State& Application::state() {
    static State s;
    return s;
}

bool Application::isPlaying() { return state().isPlaying; }
bool Application::isDevelopmentBuild() { return state().isDevelopmentBuild; }
void Application::isDevelopmentBuild(bool value) { state().isDevelopmentBuild = value; }
RuntimePlatform Application::platform() { return state().platform; }
void Application::platform(RuntimePlatform value) { state().platform = value; }
int Application::targetFrameRate() { return state().targetFrameRate; }
void Application::targetFrameRate(int value) { state().targetFrameRate = value; }
const std::filesystem::path& Application::persistentDataPath() { return state().dataPath; }
// Refers to the stored string itself, so a reference kept by a caller sees later changes of the
// name.
const std::string& Application::deviceName() { return state().deviceName; }
void Application::deviceName(std::string value) { state().deviceName = std::move(value); }
// Only raises a flag, which the running loop has to look at; nothing is stopped here.
void Application::Quit() { state().quitRequested = true; }
bool Application::isQuitRequested() { return state().quitRequested; }
bool Application::isQuitting() { return state().quitting; }

Screen::State& Screen::state() {
    static State s;
    return s;
}

int Screen::width() { return state().width; }
int Screen::height() { return state().height; }

void Screen::SetResolution(int width, int height) {
    state().width = width;
    state().height = height;
    // The safe area follows the full screen until one is set explicitly: 1080 by 1920 gives {0, 0,
    // 1080, 1920}.
    if (!state().safeAreaSet)
        state().safeArea = Rect{0, 0, static_cast<float>(width), static_cast<float>(height)};
}

float Screen::dpi() { return state().dpi; }
void Screen::dpi(float value) { state().dpi = value; }
ScreenOrientation Screen::orientation() { return state().orientation; }
void Screen::orientation(ScreenOrientation value) { state().orientation = value; }
Rect Screen::safeArea() { return state().safeArea; }

void Screen::safeArea(const Rect& value) {
    state().safeArea = value;
    // From here on SetResolution leaves the area alone, so after a later change of size the caller
    // must set a matching one.
    state().safeAreaSet = true;
}

}  // namespace Engine
