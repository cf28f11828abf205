// The campaign job: boot, the title's new-game call, the loading road and the first level's match states.
#include "app/CampaignJob.h"

#include <cstdio>
#include <optional>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/EngineLoop.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/GameController.h"
#include "game/GameSession.h"
#include "game/GameStarter.h"
#include "game/LevelMetadata.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "menus/TitleMenu.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "app/InputScript.h"

namespace {

constexpr const char* TitleScene = "MainMenu";
constexpr int MinimumFrames = 1200;  // the road takes some 200 frames; this bounds a stuck one
constexpr float DoorReach = 1.0f;       // metres from the player's eye to the exit door
constexpr float FacingCosine = 0.9f;    // within some 25 degrees of looking straight at the door
constexpr int FramesPerSecond = 60;

Player* LocalPlayer() {
    const PlayerManager* players = PlayerManager::instance();
    return players ? players->GetLocalPlayer(0) : nullptr;
}

// Plays the walk: the script's frame 1 is the first frame of play. Prints the player's position each second and
// judges where it ended against the exit door ("Exit" tag). 0 when it ends within reach, facing the door.
int Walk(InputScript& script, int lastFrame) {
    for (int frame = 1; frame <= lastFrame; ++frame) {
        script.QueueFrame(frame);
        Engine::EngineLoop::RunFrame();
        if (frame % FramesPerSecond == 0)
            if (const Player* player = LocalPlayer()) {
                const Engine::Vector3 p = player->transform()->position();
                std::printf("campaign: second %d: player at (%.2f, %.2f, %.2f)\n", frame / FramesPerSecond, p.x, p.y,
                            p.z);
            }
    }
    const Player* player = LocalPlayer();
    const Engine::SceneObject* door = Engine::SceneObject::FindWithTag("Exit");
    if (!player || !door) {
        std::printf("campaign: the walk has %s\n", player ? "no exit door" : "no player");
        return 1;
    }
    const Engine::Vector3 eye = player->eyePosition();
    const Engine::Vector3 toDoor = door->transform()->position() - eye;
    const float distance = Engine::Magnitude(toDoor);
    Engine::Vector3 forward = player->transform()->forward();
    Engine::Vector3 flat{toDoor.x, 0, toDoor.z};
    forward.y = 0;
    const float facing = Engine::Magnitude(flat) > 0 && Engine::Magnitude(forward) > 0
                             ? Engine::Dot(Engine::Normalize(flat), Engine::Normalize(forward))
                             : 1.0f;
    std::printf("campaign: the walk ended %.2f m from the exit door, facing it by %.2f\n", distance, facing);
    return distance <= DoorReach && facing >= FacingCosine ? 0 : 1;
}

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
            if (options.inputFile.empty()) return 0;
            std::string error;
            std::optional<InputScript> script = InputScript::Load(options.inputFile, error);
            if (!script) {
                std::printf("campaign: input script %s: %s\n", options.inputFile.c_str(), error.c_str());
                return 2;
            }
            // The walk runs a second past the script's last event, so the player comes to rest.
            std::printf("campaign: walking by %s: %d events to frame %d\n", options.inputFile.c_str(), script->eventCount(), script->lastFrame());
            return Walk(*script, script->lastFrame() + FramesPerSecond);
        }
    }
    std::printf("campaign: the road broke: %s, last scene %s, match state %s\n",
                started ? "the game was started" : "no game was started from the title", scene.c_str(),
                hasState ? std::string(GameController::StateName(state)).c_str() : "none");
    return 1;
}
