// The debug launcher's road: the title first, then the launcher with its scripted server.
#include "app/LauncherJob.h"

#include <string>

#include "app/RunnerOptions.h"
#include "app/StopSignal.h"
#include "debug/DebugMenu.h"
#include "engine/core/Application.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/gui/GUI.h"
#include "engine/platform/WebRequest.h"
#include "framework/BuildPrefs.h"
#include "menus/TitleMenu.h"

namespace {

// Both limits are ceilings, not fixed waits: StepUntil returns as soon as its condition holds, so
// the full count is spent only when a step fails to come.
constexpr int TitleFrames = 600;
constexpr int LauncherFrames = 120;

// A room of one lit floor, as the server would send a level a developer is working on.
constexpr const char* ServerSceneJson = R"({"objects": [{"name": "Debug Room Floor", "components": []}]})";

// The condition is asked before each frame, so one that already holds runs no frame, and once more
// after the loop, so the last frame counts too: with 120 frames it is asked up to 121 times. A
// stop request ends the loop early and the condition is returned as it then stands, so the caller
// sees an ordinary failed step.
bool StepUntil(int frames, const auto& done) {
    for (int i = 0; i < frames && !StopSignal::requested(); ++i) {
        if (done()) return true;
        Engine::EngineLoop::RunFrame();
    }
    return done();
}

std::string Scene() { return Engine::SceneManager::GetActiveScene().name(); }

}  // namespace

int LauncherJob::Run(const RunnerOptions&, std::FILE* out) {
    // The developers' server as the build setting names it: its list holds the scene, an empty entry and a name
    // that is no scene name, which the launcher drops.
    const std::string origin = BuildPrefs::GetString(DebugMenu::ServerSetting);
    const std::string bundlePath = std::string("/Projects/get.php?level=") + ServerScene + DebugMenu::SceneFileExtension;
    // Both answers are registered before the first scene loads, so they are in place whenever the
    // launcher asks.
    Engine::WebRequest::Answer(origin + "/Projects/list.php",
                               std::string(ServerScene) + ".scene;;../Boot.scene;MP01.scene", 3);
    Engine::WebRequest::Answer(origin + bundlePath, Engine::AssetBundle::Make(ServerScene, ServerSceneJson), 5);

    Engine::SceneManager::LoadScene("Boot");
    if (!StepUntil(TitleFrames, [] { return TitleMenu::hasInstance(); })) {
        std::fprintf(out, "launcher: the title never came up\n");
        return 1;
    }
    Engine::SceneManager::LoadScene(LauncherScene);
    // The result is dropped on purpose: the check below fails the run on the scene name alone, and
    // the GUI pass only prolongs the wait, up to the limit.
    StepUntil(LauncherFrames, [] { return Scene() == LauncherScene && Engine::GUI::passCount() > 0; });
    if (Scene() != LauncherScene) {
        std::fprintf(out, "launcher: the launcher scene never loaded\n");
        return 1;
    }

    // In a release build silence is the success: after one more frame no GUI element may belong to
    // the launcher and no web request may be on record. The job ends here, as there is no button
    // to press.
    if (!Engine::Application::isDevelopmentBuild()) {
        Engine::EngineLoop::RunFrame();
        bool drawn = false;
        for (const Engine::GuiElement& e : Engine::GUI::elements()) drawn = drawn || e.owner == "Debug Launcher";
        const bool silent = !drawn && Engine::WebRequest::requests().empty();
        std::fprintf(out, "launcher: release build: %s\n",
                     silent ? "the launcher draws nothing and asks no server" : "the launcher is active");
        return silent ? 0 : 1;
    }

    // The result is not tested here, so that the buttons are printed even when the wanted one is
    // missing, which shows what the launcher offered instead.
    StepUntil(LauncherFrames, [] { return Engine::GUI::FindButton(ServerScene) != nullptr; });
    std::string buttons;
    for (const Engine::GuiElement& e : Engine::GUI::elements())
        if (e.kind == Engine::GuiElement::Kind::Button) buttons += (buttons.empty() ? "" : ", ") + e.text;
    std::fprintf(out, "launcher: buttons: %s\n", buttons.c_str());
    if (!Engine::GUI::FindButton(ServerScene)) {
        std::fprintf(out, "launcher: the server's scene %s is not offered\n", ServerScene);
        return 1;
    }
    Engine::GUI::Click(ServerScene);
    // The click only starts the work; the scene arrives over the frames run here, and it counts as
    // started once the active scene bears its name.
    if (!StepUntil(LauncherFrames, [] { return Scene() == ServerScene; })) {
        std::fprintf(out, "launcher: the downloaded scene %s never started\n", ServerScene);
        return 1;
    }
    std::fprintf(out, "launcher: downloaded %s from %s and started it\n", ServerScene, origin.c_str());
    return 0;
}
