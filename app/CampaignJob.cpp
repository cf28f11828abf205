// The campaign job: boot, the title's new-game call, the loading road and the first level's match states.
#include "app/CampaignJob.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/EngineLoop.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "game/GameController.h"
#include "game/GameSession.h"
#include "game/GameStarter.h"
#include "game/LevelMetadata.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "menus/TitleMenu.h"

namespace {

constexpr const char* TitleScene = "MainMenu";
constexpr int MinimumFrames = 1200;  // the road takes some 200 frames; this bounds a stuck one

GameStarter* TitleStarter() {
    const MenuManagerFactory* factory = MenuManagerFactory::instance();
    MenuManager* manager = factory ? factory->GetMenuManager(0) : nullptr;
    return manager ? manager->gameStarter.get() : nullptr;
}

// The asset folder with the scene files: the engine's setting when it has them, else the nearest "assets" above
// the working folder or the executable.
std::filesystem::path FindAssets() {
    namespace fs = std::filesystem;
    std::error_code ignored;
    auto holdsScenes = [&ignored](const fs::path& folder) { return fs::is_directory(folder / "Scenes", ignored); };
    if (!Engine::Resources::root().empty() && holdsScenes(Engine::Resources::root())) return Engine::Resources::root();
    for (fs::path start : {fs::current_path(ignored), fs::read_symlink("/proc/self/exe", ignored).parent_path()})
        for (fs::path folder = start; !folder.empty(); folder = folder.parent_path()) {
            if (holdsScenes(folder / "assets")) return folder / "assets";
            if (folder == folder.root_path()) break;
        }
    return {};
}

}  // namespace

int CampaignJob::Run(const RunnerOptions& options) {
    const std::filesystem::path assets = FindAssets();
    if (assets.empty()) {
        std::printf("campaign: no asset folder with scene files was found\n");
        return 1;
    }
    Engine::Resources::SetRoot(assets);
    // The title is the game's own scene file, in place of the runner's small stand-in.
    Engine::SceneManager::Register(TitleScene, [] { Engine::SceneFile::Build(TitleScene); });
    Engine::SceneManager::LoadScene("Boot");
    std::string scene;
    bool started = false;
    bool hasState = false;
    GameController::State state = GameController::State::Initialising;
    std::string firstLevel;
    const int frames = options.frames > MinimumFrames ? options.frames : MinimumFrames;
    for (int frame = 0; frame < frames; ++frame) {
        Engine::EngineLoop::RunFrame();
        const int now = Engine::Time::frameCount();
        if (const std::string active = Engine::SceneManager::GetActiveScene().name(); active != scene) {
            scene = active;
            std::printf("campaign: frame %d: scene %s\n", now, scene.c_str());
        }
        if (const GameController* controller = GameController::instance()) {
            if (!hasState || controller->state() != state) {
                hasState = true;
                state = controller->state();
                std::printf("campaign: frame %d: match state %s\n", now,
                            std::string(GameController::StateName(state)).c_str());
            }
        } else {
            hasState = false;
        }
        // The title's new-game button, once the title and its menus are up.
        if (!started && scene == TitleScene && TitleMenu::hasInstance()) {
            if (GameStarter* starter = TitleStarter()) {
                if (const LevelMetadata* metadata = LevelMetadata::instance();
                    metadata && !metadata->episodes.empty() && !metadata->episodes.front().levels.empty())
                    firstLevel = metadata->episodes.front().levels.front()->sceneName;
                std::printf("campaign: frame %d: new single-player game from the title\n", now);
                starter->StartNewSinglePlayerGame(0, GameSession::Difficulty::Medium);
                started = true;
            }
        }
        if (hasState && state == GameController::State::Playing && !firstLevel.empty() && scene == firstLevel) {
            std::printf("campaign: reached Playing in %s at frame %d\n", scene.c_str(), now);
            return 0;
        }
    }
    std::printf("campaign: the road broke: %s, last scene %s, match state %s\n",
                started ? "the game was started" : "no game was started from the title", scene.c_str(),
                hasState ? std::string(GameController::StateName(state)).c_str() : "none");
    return 1;
}
