// The bot deathmatch job: the match's set-up through the title's starter, the scripted player's pad, a witness of
// every death, and the check of the score table against the kills seen.
#include "app/DeathmatchJob.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Behaviour.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "framework/Starter.h"
#include "game/GameController.h"
#include "game/GameSession.h"
#include "game/GameStarter.h"
#include "game/LevelMetadata.h"
#include "game/PlayerScore.h"
#include "game/ScoreController.h"
#include "input/Gamepad.h"
#include "input/IGamepadBackend.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "menus/TitleMenu.h"
#include "multiplayer/PlayerBot.h"
#include "player/Actor.h"
#include "player/DeathInfo.h"
#include "player/Player.h"
#include "player/PlayerInfo.h"
#include "player/PlayerManager.h"

namespace {

constexpr const char* BootScene = "Boot";
constexpr const char* TitleScene = "MainMenu";
constexpr int FramesPerSecond = 60;
constexpr int SetUpFrames = 1200;  // the road from boot to play takes some 200 frames

// What the witnesses have seen of the match.
struct Tally {
    int kills = 0;
    int suicides = 0;
    bool wasPlaying = false;        // at the end of the last frame
    bool endingDeathTaken = false;  // the death that ended the match
};
Tally& Seen() {
    static Tally tally;
    return tally;
}

bool IsPlaying() {
    const GameController* controller = GameController::instance();
    return controller && controller->state() == GameController::State::Playing;
}

// Sits on each player and counts its deaths at a player's hand as the score table should: while the match is
// played, and the one death that ended it.
class DeathWitness : public Engine::Behaviour {
public:
    void OnDeath(DeathInfo info) {
        const Actor* killerActor = info.killer.get();
        const Player* killer = killerActor ? killerActor->GetComponent<Player>() : nullptr;
        if (!killer || !killer->playerInfo) return;
        Tally& tally = Seen();
        if (!IsPlaying()) {
            if (!tally.wasPlaying || tally.endingDeathTaken) return;
            tally.endingDeathTaken = true;
        }
        if (killer->sceneObject() == sceneObject()) ++tally.suicides;
        else ++tally.kills;
    }

    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<DeathWitness, Engine::Behaviour>("DeathWitness")
                                     .Message("OnDeath", &DeathWitness::OnDeath);
        return info;
    }
};

// The scripted player's pad: walks forward weaving, turns slowly to the right and taps the trigger.
class ScriptedPad : public IGamepadBackend {
public:
    Gamepad::GamepadType GetGamepadType(int) override { return Gamepad::GamepadType::Unknown; }
    std::string GetGamepadName(int) override { return "Scripted"; }
    bool IsGamepadAvailable(int playerNumber) override { return playerNumber == 0; }
    Engine::Vector2 GetAnalogStick(Gamepad::AnalogStick stick, int) override {
        const float t = Engine::Time::timeSinceLevelLoad();
        if (stick == Gamepad::AnalogStick::LeftAnalog) return {0.5f * std::sin(0.7f * t), -1};
        return {0.35f, 0};
    }
    bool GetButton(Gamepad::Button button, int) override {
        return button == Gamepad::Button::RightTrigger && Engine::Time::frameCount() % 20 < 10;
    }
    bool GetButtonUp(Gamepad::Button, int) override { return false; }
    bool GetButtonDown(Gamepad::Button, int) override { return false; }
};

GameStarter* TitleStarter() {
    const MenuManagerFactory* factory = MenuManagerFactory::instance();
    MenuManager* manager = factory ? factory->GetMenuManager(0) : nullptr;
    return manager ? manager->gameStarter.get() : nullptr;
}

std::string ActiveScene() { return Engine::SceneManager::GetActiveScene().name(); }

// Every player gets its witness; in an auto-bots match the local players think with their brains too.
void WatchPlayers(bool autoBots) {
    const PlayerManager* players = PlayerManager::instance();
    if (!players) return;
    for (Player* player : players->GetLocalPlayers()) {
        Engine::SceneObject* object = player->sceneObject();
        if (!object->GetComponent<DeathWitness>()) object->AddComponent<DeathWitness>();
        if (autoBots && player->playerInfo && player->playerInfo->isLocal) {
            PlayerBot* brain = object->GetComponent<PlayerBot>();
            if (!brain) brain = object->AddComponent<PlayerBot>();
            if (!brain->enabled()) brain->enabled(true);
        }
    }
}

}  // namespace

bool DeathmatchJob::SetUpMatch(RoomServiceChoice service, const Settings& settings) {
    if (service != RoomServiceChoice::Offline) {
        std::printf("deathmatch: only the offline match is built\n");
        return false;
    }
    Engine::RegisterType<DeathWitness>();
    Seen() = Tally{};
    if (!Engine::SceneFile::Exists(TitleScene) || !Engine::SceneFile::Exists(settings.map)) {
        std::printf("deathmatch: the asset folder %s lacks the title or %s\n", Engine::Resources::root().c_str(),
                    settings.map.c_str());
        return false;
    }
    // The boot scene's starter, then the title as the game's own scene file.
    Engine::SceneManager::Register(BootScene, [] { Engine::SceneObject::Create("Starter")->AddComponent<Starter>(); });
    Engine::SceneManager::Register(TitleScene, [] { Engine::SceneFile::Build(TitleScene); });
    Engine::SceneManager::LoadScene(BootScene);
    bool started = false;
    for (int frame = 0; frame < SetUpFrames; ++frame) {
        Engine::EngineLoop::RunFrame();
        if (!started && ActiveScene() == TitleScene && TitleMenu::hasInstance()) {
            GameStarter* starter = TitleStarter();
            const LevelMetadata* metadata = LevelMetadata::instance();
            const auto details = metadata ? metadata->GetMultiplayerDetails(settings.map) : nullptr;
            GameSession* session = GameSession::instance();
            if (!details) {
                std::printf("deathmatch: the level metadata has no multiplayer map %s\n", settings.map.c_str());
                return false;
            }
            if (!starter || !session) continue;  // the title's menus and session come up over a few frames
            session->autoEnableBots = settings.autoBots && Engine::Application::isDevelopmentBuild();
            std::printf("deathmatch: frame %d: %d bots on %s to %d frags%s\n", Engine::Time::frameCount(),
                        settings.numBots, settings.map.c_str(), settings.fragLimit,
                        session->autoEnableBots ? ", the local player driven by its bot brain" : "");
            starter->StartNewMultiplayerGame(GameSession::Connectivity::Offline, GameSession::GameMode::Multiplayer,
                                             GameSession::MultiplayerMode::Deathmatch, 1, settings.numBots,
                                             settings.fragLimit, *details);
            started = true;
        }
        if (started && ActiveScene() == settings.map && IsPlaying()) {
            if (!settings.autoBots) Gamepad::RegisterBackend(std::make_shared<ScriptedPad>());
            WatchPlayers(settings.autoBots);
            Seen().wasPlaying = true;
            std::printf("deathmatch: frame %d: playing %s\n", Engine::Time::frameCount(), settings.map.c_str());
            return true;
        }
    }
    std::printf("deathmatch: the match never started playing (last scene %s)\n", ActiveScene().c_str());
    return false;
}

DeathmatchJob::Result DeathmatchJob::PlayMatch(const Settings& settings) {
    Result result;
    result.started = true;
    const float start = Engine::Time::time();
    const int maxFrames = settings.maxSimulatedSeconds * FramesPerSecond;
    for (int frame = 0; frame < maxFrames && IsPlaying(); ++frame) {
        Engine::EngineLoop::RunFrame();
        Seen().wasPlaying = IsPlaying();
        if (frame % FramesPerSecond == 0) WatchPlayers(settings.autoBots);
    }
    result.simulatedSeconds = Engine::Time::time() - start;
    result.kills = Seen().kills;
    result.suicides = Seen().suicides;
    if (const ScoreController* scores = ScoreController::instance())
        for (const auto& score : scores->GetSortedScores()) {
            result.tableFrags += score->frags;
            result.tableDeaths += score->deaths;
            result.topFrags = std::max(result.topFrags, static_cast<int>(score->frags));
        }
    result.reachedFragLimit = !IsPlaying() && result.topFrags >= settings.fragLimit;
    return result;
}

int DeathmatchJob::Run(const RunnerOptions& options) {
    Settings settings;
    settings.autoBots = options.autoBots;
    if (options.fragLimit > 0) settings.fragLimit = options.fragLimit;
    if (!SetUpMatch(RoomServiceChoice::Offline, settings)) return 1;
    const Result result = PlayMatch(settings);

    std::printf("deathmatch: %.1f s of play\n", static_cast<double>(result.simulatedSeconds));
    std::printf("deathmatch: %-12s %6s %6s\n", "player", "frags", "deaths");
    if (const ScoreController* scores = ScoreController::instance())
        for (const auto& score : scores->GetSortedScores())
            std::printf("deathmatch: %-12s %6d %6d\n", score->playerInfo ? score->playerInfo->name().c_str() : "?",
                        score->frags, score->deaths);
    std::printf("deathmatch: %d kills and %d suicides seen; the table holds %d frags and %d deaths\n", result.kills,
                result.suicides, result.tableFrags, result.tableDeaths);
    if (!result.reachedFragLimit) {
        std::printf("deathmatch: the match did not reach its frag limit of %d\n", settings.fragLimit);
        return 1;
    }
    if (!result.Consistent()) {
        std::printf("deathmatch: the score table does not add up to the kills\n");
        return 1;
    }
    std::printf("deathmatch: the frag limit was reached and the table adds up\n");
    return 0;
}
