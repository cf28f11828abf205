// The campaign job: boot, the title's new-game call, the loading road, the first level's match states, and the
// scripted walks and the two-level road played from an input script.
#include "app/CampaignJob.h"
#include "app/CampaignRoad.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "app/CampaignSteps.h"
#include "app/HudLog.h"
#include "app/InputScript.h"
#include "app/RoadWatch.h"
#include "app/RunResults.h"
#include "app/RunSeed.h"
#include "app/StopSignal.h"
#include "app/StoryLog.h"
#include "app/TitleRoad.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/rendering/RenderLog.h"
#include "framework/SaveGameManager.h"
#include "game/GameController.h"
#include "game/GameSession.h"
#include "game/GameStarter.h"
#include "game/LevelMetadata.h"
#include "game/MusicManager.h"
#include "menus/Menu.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "menus/TitleMenu.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "player/PlayerMovement.h"
#include "player/Weapon.h"

namespace {

using namespace CampaignSteps;

constexpr int MinimumFrames = 1200;  // the road takes some 200 frames; this bounds a stuck one
// A continued game: the title, the walk into the elevator, the ending and its credits, and the title again come
// well within three minutes.
constexpr int ContinueLimitFrames = 3 * 60 * 60;
constexpr float DoorReach = 1.0f;                       // metres from the player's eye to the exit door
constexpr float FacingCosine = 0.9f;                    // within some 25 degrees of looking straight at the door
constexpr int RoadMarginFrames = 60 * FramesPerSecond;  // the road may run a minute past the script's last event

// Plays the walk: the script's frame 1 is the first frame of play; it runs a second past the script's last line,
// so the player comes to rest. Prints the timeline, the kills and the player's place each second and judges where it
// ended against the exit door ("Exit" tag). 0 when it ends within reach, facing the door; 1 when not, when the
// player died or a wait held the script too long.
int Walk(InputScript& script) {
    RescueState() = {};
    RoadWatch watch({}, stdout);
    for (int frame = 1; script.clock() < script.lastFrame() + FramesPerSecond && !StopSignal::requested(); ++frame)
        if (!StepScript(script, stdout) || !watch.Observe(frame)) return 1;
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

// The asset folder with the scene files: the engine's own root, and no other, so a run never plays content it was
// not given.
std::filesystem::path FindAssets() {
    std::error_code ignored;
    const std::filesystem::path& root = Engine::Resources::root();
    if (!root.empty() && std::filesystem::is_directory(root / "Scenes", ignored)) return root;
    return {};
}

// Starts the game from the title as its menus do: a new single-player game, or a new co-op game from the
// split-screen menu with its player count, both on slot 0 at the difficulty chosen; with a level, the slot and the
// session are set up as for a new game and that level is loaded in place of the first, as the level select does.
bool StartGame(GameStarter& starter, const CampaignJob::Start& start, int frame, std::FILE* out) {
    const bool coop = start.localPlayers > 1;
    const char* kind = coop ? "co-op" : "single-player";
    GameSession* session = GameSession::instance();
    if (start.level.empty()) {
        std::fprintf(out, "campaign: frame %d: new %s game from the title\n", frame, kind);
        if (coop)
            starter.StartNewCoopGame(0, start.difficulty);
        else
            starter.StartNewSinglePlayerGame(0, start.difficulty);
    } else {
        SaveGameManager* saves = SaveGameManager::instance();
        if (!saves || !session) {
            std::fprintf(out, "campaign: the title has no save manager or session to start %s from\n",
                         start.level.c_str());
            return false;
        }
        std::fprintf(out, "campaign: frame %d: new %s game at %s from the level select\n", frame, kind,
                     start.level.c_str());
        saves->SelectSlot(coop, 0);
        if (coop ? static_cast<bool>(saves->GetMultiplayerSaveGame(0))
                 : static_cast<bool>(saves->GetSingleplayerSaveGame(0)))
            saves->Clear(coop, 0);
        if (coop)
            session->SetupSessionForCoop(start.difficulty);
        else
            session->SetupSessionForSinglePlayer(start.difficulty);
        starter.playingCoop = coop;
        starter.LoadLevel(start.level);
    }
    // The split-screen menu's player count, written into the session as that menu does; the co-op set-up makes
    // it two.
    if (coop && session) session->numLocalPlayers = start.localPlayers;
    return true;
}

// A new game at the first level goes through the title's screens by pad: main menu, save slot and difficulty, and
// for two players the multiplayer hub's split screen and its new co-op game before the slot. A chosen level (the
// level select) and more than two local players, which the split-screen co-op menu does not offer, are started as
// the game starter starts them.
bool ThroughTheMenus(const CampaignJob::Start& start) {
    return start.level.empty() && start.localPlayers <= 2;
}

// The start of every campaign run: its records cleared, its seed, the asset root, the slower start-up's frames,
// then the first scene. False, with a line, when the asset folder holds no scenes.
bool Boot(const CampaignJob::Start& start, std::FILE* out) {
    Records().Clear();
    if (start.seed) RunSeed::Apply(*start.seed);
    const std::filesystem::path assets = FindAssets();
    if (assets.empty()) {
        std::fprintf(out, "campaign: the asset folder %s holds no scene files\n", Engine::Resources::root().c_str());
        return false;
    }
    Engine::Resources::SetRoot(assets);
    // A slower start-up: the engine runs frames before its first scene, so everything after comes that much later.
    for (int frame = 0; frame < start.bootDelay && !StopSignal::requested(); ++frame)
        Engine::EngineLoop::RunFrame();
    Engine::SceneManager::LoadScene("Boot");
    return true;
}

// One frame of a campaign run with its HUD lines and level records, and a line when the active scene changes;
// the frame's number.
int RunFrame(std::string& scene, std::FILE* out) {
    Engine::EngineLoop::RunFrame();
    HudLog::Frame(out);
    Records().Observe();
    const int now = Engine::Time::frameCount();
    if (const std::string active = Engine::SceneManager::GetActiveScene().name(); active != scene) {
        scene = active;
        std::fprintf(out, "campaign: frame %d: scene %s\n", now, scene.c_str());
    }
    return now;
}

}  // namespace

bool CampaignJob::Aim(Player& player, std::string_view target) {
    PlayerMovement* movement = player.GetComponent<PlayerMovement>();
    const Weapon* weapon = player.currentWeapon.get();
    if (!movement || !movement->lookVector()) return false;
    const Engine::Vector3 from = weapon ? weapon->transform()->position() : player.eyePosition();
    std::optional<Engine::Vector3> direction;
    if (target == InputScript::EnemyTarget) {
        direction = NearestEnemyInSight(from, Arrivals::LeftAlone);
    } else if (target == InputScript::BossTarget) {
        // The boss while it is open, its hits counting only then; what it sends in between.
        if (const std::optional<Engine::Vector3> boss = OpenBoss(); boss && Engine::Magnitude(*boss - from) > 0.01f)
            direction = Engine::Normalize(*boss - from);
        else
            direction = NearestEnemyInSight(from, Arrivals::LeftAlone);
    } else if (target == InputScript::BuddyTarget) {
        // The other local player's body, a metre above its feet.
        const PlayerManager* players = PlayerManager::instance();
        if (players)
            for (const Player* other : players->GetLocalPlayers())
                if (other != &player) {
                    const Engine::Vector3 to = other->transform()->position() + Engine::Vector3(0, 1, 0) - from;
                    if (Engine::Magnitude(to) > 0.01f) direction = Engine::Normalize(to);
                    break;
                }
    } else if (const Engine::SceneObject* object = Engine::SceneObject::Find(target)) {
        const Engine::Vector3 to = object->transform()->position() - from;
        if (Engine::Magnitude(to) > 0.01f) direction = Engine::Normalize(to);
    }
    if (!direction) return false;
    TurnToward(player, *direction);
    return true;
}

int CampaignJob::PlayRoad(InputScript& script, std::FILE* out) {
    RescueState() = {};
    RoadWatch watch(script.goalScene(), out);
    CampaignRoad story(out);
    const int lastFrame = script.lastFrame() + RoadMarginFrames;
    for (int frame = 1; script.clock() < lastFrame && !watch.goalPlayed() && !StopSignal::requested(); ++frame) {
        if (!StepScript(script, out) || !watch.Observe(frame)) return story.Judge(1);
        story.Observe(frame);
    }
    return story.Judge(watch.Judge());
}

bool CampaignJob::ReachFirstLevel(int frames, std::FILE* out) {
    return ReachFirstLevel(frames, out, Start{});
}

bool CampaignJob::ReachFirstLevel(int frames, std::FILE* out, const Start& start) {
    if (!Boot(start, out)) return false;
    // The music events pass through here on their way to the sound controller while the level is reached.
    MusicBeforeTheRoad().clear();
    MusicManager::EventSink& sink = MusicManager::fireEvent();
    struct Restore {
        MusicManager::EventSink& sink;
        MusicManager::EventSink previous;
        ~Restore() { sink = std::move(previous); }
    } restore{sink, sink};
    sink = [&restore](std::string_view name, int id) {
        MusicBeforeTheRoad().emplace_back(Engine::SceneManager::GetActiveScene().name(), std::string(name));
        return restore.previous ? restore.previous(name, id) : id;
    };
    std::string scene;
    bool started = false;
    bool hasState = false;
    GameController::State state = GameController::State::Initialising;
    std::string firstLevel;
    std::optional<TitleRoad> road;  // the pad's way through the title's screens, when the game starts there
    for (int frame = 0; frame < frames && !StopSignal::requested(); ++frame) {
        Engine::RenderLog::Clear();
        const int now = RunFrame(scene, out);
        if (const GameController* controller = GameController::instance()) {
            if (!hasState || controller->state() != state) {
                hasState = true;
                state = controller->state();
                std::fprintf(out, "campaign: frame %d: match state %s\n", now,
                             std::string(GameController::StateName(state)).c_str());
            }
        } else {
            hasState = false;
        }
        // The title's new-game button, once the title and its menus are up.
        if (!started && scene == TitleScene && TitleMenu::hasInstance()) {
            if (GameStarter* starter = TitleStarter()) {
                if (!start.level.empty()) {
                    firstLevel = start.level;
                } else if (const LevelMetadata* metadata = LevelMetadata::instance();
                           metadata && !metadata->episodes.empty() && !metadata->episodes.front().levels.empty()) {
                    firstLevel = metadata->episodes.front().levels.front()->sceneName;
                }
                if (ThroughTheMenus(start)) {
                    const bool coop = start.localPlayers > 1;
                    std::fprintf(out, "campaign: frame %d: new %s game through the title's menus\n", now,
                                 coop ? "co-op" : "single-player");
                    road.emplace(start.difficulty, out, coop);
                } else if (!StartGame(*starter, start, now, out)) {
                    break;
                }
                started = true;
            }
        }
        if (road) {
            road->Step(now);
            if (road->failed()) break;
        }
        if (hasState && state == GameController::State::Playing && !firstLevel.empty() && scene == firstLevel) {
            if (road && !road->Fault().empty()) {
                std::fprintf(out, "campaign: the road broke: %s\n", road->Fault().c_str());
                return false;
            }
            std::fprintf(out, "campaign: reached Playing in %s at frame %d\n", scene.c_str(), now);
            // What the frame that reached play asked of the device.
            std::fprintf(out, "campaign: %s\n", Engine::RenderLog::Summary().c_str());
            return true;
        }
    }
    std::fprintf(out, "campaign: the road broke: %s, last scene %s, match state %s\n",
                 started ? "the game was started" : "no game was started from the title", scene.c_str(),
                 hasState ? std::string(GameController::StateName(state)).c_str() : "none");
    return false;
}

int CampaignJob::PlayContinue(std::FILE* out, const Start& start) {
    if (!Boot(start, out)) return 1;
    // The story judges what the continue lands in as it judges the end of a whole road: every shot and the credits
    // in order, back at the title, the slot still the finished episode's.
    struct Through {
        bool previous = CampaignRoad::throughCredits();
        Through() { CampaignRoad::throughCredits() = true; }
        ~Through() { CampaignRoad::throughCredits() = previous; }
    } through;
    const bool coop = start.localPlayers > 1;
    CampaignRoad story(out);
    std::optional<TitleRoad> road;
    std::string scene, landed;
    for (int frame = 0; frame < ContinueLimitFrames && !StopSignal::requested(); ++frame) {
        const int now = RunFrame(scene, out);
        if (!road && scene == TitleScene && TitleMenu::hasInstance() && TitleStarter()) {
            std::fprintf(out, "campaign: frame %d: the saved %s game continued through the title's menus\n", now,
                         coop ? "co-op" : "single-player");
            road.emplace(TitleRoad::ContinueFinished{}, out, coop);
        }
        if (!road) continue;
        road->Step(now);
        if (road->failed()) return 1;
        if (!road->done()) continue;
        if (landed.empty()) {
            if (const std::string fault = road->Fault(); !fault.empty()) {
                std::fprintf(out, "campaign: the road broke: %s\n", fault.c_str());
                return 1;
            }
            // The walk into the elevator and the loading screens come first.
            if (scene == TitleScene || scene == "Transition") continue;
            landed = scene;
            if (landed != road->continued()) {
                std::fprintf(out, "story: the road broke: the continue landed in %s, not %s, which the slot names\n",
                             landed.c_str(), road->continued().c_str());
                return 1;
            }
            std::fprintf(out, "story: %7.2f s (frame %d): the title's continue lands in %s, the episode's last entry\n",
                         static_cast<double>(Engine::Time::time()), now, landed.c_str());
        }
        story.Observe(now);
        if (scene == TitleScene && TitleMenu::hasInstance()) break;
    }
    if (landed.empty()) {
        std::fprintf(out, "campaign: the road broke: %s, last scene %s\n",
                     road ? "the continue loaded nothing" : "the title never came up", scene.c_str());
        return 1;
    }
    return story.Judge(0);
}

namespace {

// The road the options ask for, to its exit code.
// In a window with no script, the player plays on from the first level until the window is closed.
int PlayOn(std::FILE* out) {
    std::string scene = Engine::SceneManager::GetActiveScene().name();
    while (!StopSignal::requested()) RunFrame(scene, out);
    return 0;
}

int PlayCampaign(const RunnerOptions& options) {
    CampaignJob::Start start;
    start.level = options.level;
    start.localPlayers = options.localPlayers;
    start.difficulty = options.difficulty;
    start.seed = options.seed;
    start.bootDelay = options.bootDelay;
    if (options.continueGame) return CampaignJob::PlayContinue(stdout, start);
    CampaignRoad::throughCredits() = options.through == "credits";
    if (!CampaignJob::ReachFirstLevel(MinimumFrames, stdout, start)) return 1;
    if (options.inputFile.empty()) return options.window ? PlayOn(stdout) : 0;
    std::string error;
    std::optional<InputScript> script = InputScript::Load(options.inputFile, error);
    if (!script) {
        std::printf("campaign: input script %s: %s\n", options.inputFile.c_str(), error.c_str());
        return 2;
    }
    if (!script->goalScene().empty()) {
        std::printf("campaign: the road to %s by %s: %d events to frame %d\n", script->goalScene().c_str(),
                    options.inputFile.c_str(), script->eventCount(), script->lastFrame());
        return CampaignJob::PlayRoad(*script, stdout);
    }
    std::printf("campaign: walking by %s: %d events to frame %d\n", options.inputFile.c_str(), script->eventCount(),
                script->lastFrame());
    return Walk(*script);
}

}  // namespace

int CampaignJob::Run(const RunnerOptions& options) {
    if (std::string error; !RunnerOptions::CheckContent(options, error)) {
        std::fprintf(stderr, "game: %s\n", error.c_str());
        return 2;
    }
    const StoryLog::Follow story(stdout);
    const int result = PlayCampaign(options);
    if (options.resultsFile.empty()) return result;
    RunResults::Campaign campaign;
    campaign.difficulty = RunnerOptions::DifficultyName(options.difficulty);
    campaign.localPlayers = options.localPlayers;
    campaign.levels = Records().Finish();
    std::string error;
    if (!RunResults::WriteAtomically(options.resultsFile, RunResults::ToJson(campaign, result == 0), error)) {
        std::fprintf(stderr, "game: the results file: %s\n", error.c_str());
        return result == 0 ? 1 : result;
    }
    return result;
}
