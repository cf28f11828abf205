// The runner's jobs and its report.
#include "app/Runner.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/InputScript.h"
#include "app/BakeJob.h"
#include "app/CampaignJob.h"
#include "app/DeathmatchJob.h"
#include "app/LifecycleLogger.h"
#include "engine/core/Application.h"
#include "engine/core/Census.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/network/RelayRoomClient.h"
#include "engine/network/RoomService.h"
#include "framework/FrameworkObject.h"
#include "registration/RegisterGameTypes.h"
#include "framework/Starter.h"

namespace {

constexpr const char* LifecycleScene = "RunnerLifecycle";
constexpr const char* BootScene = "Boot";
constexpr const char* MainMenuScene = "MainMenu";

const char* LevelName(Engine::LogLevel level) {
    switch (level) {
        case Engine::LogLevel::Log: return "log";
        case Engine::LogLevel::Warning: return "warning";
        case Engine::LogLevel::Error: return "error";
    }
    return "?";
}

void RegisterRunnerScenes() {
    Engine::RegisterType<LifecycleLogger>();
    Engine::SceneManager::Register(LifecycleScene, [] {
        Engine::SceneObject::Create("Logger")->AddComponent<LifecycleLogger>();
    });
    // The game's first scene: the boot component, which loads the main menu.
    Engine::SceneManager::Register(BootScene, [] { Engine::SceneObject::Create("Starter")->AddComponent<Starter>(); });
    // Until the menus exist, the main menu is a small scene holding the framework object.
    Engine::SceneManager::Register(MainMenuScene, [] {
        Engine::SceneObject::Create("Framework")->AddComponent<FrameworkObject>();
    });
}

// One line per game component type with the components of it the run made, then a summary; printed whatever the
// log level, for the census of the game's roads (tools/census).
void PrintCensus() {
    const std::vector<const Engine::TypeInfo*> types = GameComponentTypes();
    std::size_t made = 0;
    for (const Engine::TypeInfo* type : types) {
        const std::uint64_t count = Engine::Census::Created(*type);
        if (count > 0) ++made;
        std::printf("census: %s %llu\n", type->name().c_str(), static_cast<unsigned long long>(count));
    }
    std::printf("census: %zu of %zu game component types made\n", made, types.size());
    std::fflush(stdout);
}

// Stops the engine, then ends the room client the run installed, so its connection to the relay (and the backend
// it calls back, gone with the engine's objects) does not outlive the run.
void EndRun(const RunnerOptions& options) {
    Engine::EngineLoop::Shutdown();
    if (options.relayRoomService) Engine::RoomService::Install(nullptr);
    Engine::Debug::SetSink(nullptr);
    if (options.census) PrintCensus();
}

// Every job reads its content from the asset folder: one without the game's resources and scenes is refused
// before anything runs, so a mistyped --assets never plays other content.
bool CheckAssetsFolder(const std::filesystem::path& folder) {
    std::error_code ignored;
    if (!std::filesystem::is_directory(folder, ignored)) {
        std::fprintf(stderr, "game: the asset folder %s does not exist\n", folder.c_str());
        return false;
    }
    for (const char* inner : {"Resources", "Scenes"})
        if (!std::filesystem::is_directory(folder / inner, ignored)) {
            std::fprintf(stderr, "game: the asset folder %s holds no %s/ folder; --assets names the folder that holds "
                                 "Resources/ and Scenes/\n",
                         folder.c_str(), inner);
            return false;
        }
    return true;
}

}  // namespace

int Runner::Main(const std::vector<std::string>& arguments) {
    std::string error;
    auto options = RunnerOptions::Parse(arguments, error);
    if (!options) {
        std::fprintf(stderr, "game: %s\n\n%s", error.c_str(), RunnerOptions::Usage());
        return 2;
    }
    if (options->help) {
        std::printf("%s", RunnerOptions::Usage());
        return 0;
    }
    return Run(*options);
}

int Runner::Run(const RunnerOptions& options) {
    if (!CheckAssetsFolder(options.assetsFolder)) return 2;
    std::optional<InputScript> script;
    if (std::string error; !options.inputFile.empty() && !(script = InputScript::Load(options.inputFile, error))) {
        std::fprintf(stderr, "game: input script %s: %s\n", options.inputFile.c_str(), error.c_str());
        return 2;
    }
    RegisterGameTypes();

    Engine::Debug::SetMinimumLevel(options.logLevel);
    Engine::Debug::SetSink([](const Engine::LogEntry& entry) {
        std::printf("[%s] %s\n", LevelName(entry.level), entry.text.c_str());
    });

    Engine::EngineSettings settings;
    settings.wallClock = options.wallClock;
    settings.assetsFolder = options.assetsFolder;
    settings.dataFolder = options.dataFolder;
    Engine::EngineLoop::Initialize(settings);
    if (options.relayRoomService) {
        Engine::RelayClientSettings relay;
        relay.port = static_cast<std::uint16_t>(options.relayPort);
        Engine::RoomService::Install(std::make_shared<Engine::RelayRoomClient>(relay));
        Engine::Debug::Log("room service: the relay at " + relay.host + ":" + std::to_string(relay.port));
    }
    // After the engine has found the asset root, so a scene file of the main menu is seen.
    RegisterRunnerScenes();
    Engine::SceneManager::sceneLoaded().AddListener([](Engine::Scene scene, Engine::LoadSceneMode) {
        Engine::Debug::Log("frame " + std::to_string(Engine::Time::frameCount()) + ": scene '" + scene.name() +
                           "' loaded");
    });

    if (options.job == "deathmatch") {
        const int result = DeathmatchJob::Run(options);
        EndRun(options);
        return result;
    }
    if (options.job == "campaign" || options.job == "bake") {
        const int result = options.job == "bake" ? BakeJob::Run(options.bakeScene) : CampaignJob::Run(options);
        EndRun(options);
        return result;
    }
    Engine::SceneManager::LoadScene(options.job == "boot" ? BootScene : LifecycleScene);
    int frames = 0;
    auto next = std::chrono::steady_clock::now();
    while (frames < options.frames && !Engine::Application::isQuitRequested()) {
        if (script) script->QueueFrame(frames + 1);
        Engine::EngineLoop::RunFrame();
        ++frames;
        if (options.wallClock) {
            // On the wall clock, frames come at the target frame rate, as on a device.
            int rate = Engine::Application::targetFrameRate() > 0 ? Engine::Application::targetFrameRate() : 60;
            next += std::chrono::microseconds(1000000 / rate);
            std::this_thread::sleep_until(next);
        }
    }
    float seconds = Engine::Time::time();
    std::string scene = Engine::SceneManager::GetActiveScene().name();
    int targetFrameRate = Engine::Application::targetFrameRate();
    EndRun(options);

    std::printf("ran %d frames, %.3f s of game time, %s clock; target frame rate %d; last scene: %s\n", frames,
                seconds, options.wallClock ? "wall" : "simulated", targetFrameRate, scene.c_str());
    return 0;
}
