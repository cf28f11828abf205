// The runner's jobs and its report.
#include "app/Runner.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/ActCensus.h"
#include "app/BakeJob.h"
#include "app/CampaignJob.h"
#include "app/DeathmatchJob.h"
#include "app/FrameOutput.h"
#include "app/HudLog.h"
#include "app/InputScript.h"
#include "app/LauncherJob.h"
#include "app/LifecycleLogger.h"
#include "app/MenuLogger.h"
#include "app/RunLog.h"
#include "app/StopSignal.h"
#include "app/TitleReport.h"
#include "app/WindowPlay.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/Application.h"
#include "engine/core/Census.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/network/RelayRoomClient.h"
#include "engine/network/RoomService.h"
#include "engine/platform/Device.h"
#include "engine/platform/PublisherKit.h"
#include "game/CutsceneController.h"
#include "menus/TitleMenu.h"
#include "registration/RegisterGameTypes.h"

namespace {

constexpr const char* LifecycleScene = "RunnerLifecycle";
constexpr const char* BootScene = "Boot";
// How long the kit's advert stays on screen in a run: one frame, so the roads keep their timing.
constexpr int AdvertFrames = 1;

// The runner's own scene, the lifecycle logger's. The game's first scene is its own file, Scenes/Boot.json: the
// start-up check, which waits for the expansion content and then loads the title.
void RegisterRunnerScenes() {
    Engine::RegisterType<LifecycleLogger>();
    Engine::SceneManager::Register(LifecycleScene, [] {
        Engine::SceneObject::Create("Logger")->AddComponent<LifecycleLogger>();
    });
}

// The start-up intro's shots, a line for each as it comes on screen.
class IntroShots {
public:
    void Observe(std::FILE* out) {
        const CutsceneController* controller = CutsceneController::instance();
        if (!controller) {
            _shown = -1;
            return;
        }
        const int index = controller->currentShotIndex();
        const auto& shots = controller->cutsceneShots();
        if (index == _shown || index < 0 || index >= static_cast<int>(shots.size())) return;
        _shown = index;
        std::fprintf(out, "boot: %s shot %d of %zu: %s\n", Engine::SceneManager::GetActiveScene().name().c_str(),
                     index + 1, shots.size(), shots[static_cast<std::size_t>(index)].name.c_str());
    }

private:
    int _shown = -1;
};

// The game's quit sends it to the background rather than ending it; the run says when that happened.
void ReportGoingToBackground() {
    Engine::PlayerActivity::movedToBackground().AddListener([] {
        std::printf("game: sent to the background at frame %d\n", Engine::Time::frameCount());
        std::fflush(stdout);
    });
}

// One line per game component type with the components of it the run made, then a summary, then the census of
// acts; printed whatever the log level, for the census of the game's roads (tools/roads, tools/census-check).
void PrintCensus() {
    const std::vector<const Engine::TypeInfo*> types = GameComponentTypes();
    std::size_t made = 0;
    for (const Engine::TypeInfo* type : types) {
        const std::uint64_t count = Engine::Census::Created(*type);
        if (count > 0) ++made;
        std::printf("census: %s %llu\n", type->name().c_str(), static_cast<unsigned long long>(count));
    }
    std::printf("census: %zu of %zu game component types made\n", made, types.size());
    ActCensus::Print(stdout);
}

// Stops the engine, then ends the room client the run installed, so its connection to the relay (and the backend
// it calls back, gone with the engine's objects) does not outlive the run; the log's last counts are written last.
void EndRun(const RunnerOptions& options, RunLog& log) {
    WindowPlay::Finish(stdout);
    FrameOutput::Finish(stdout);
    if (!options.audioOut.empty()) {
        const double seconds = static_cast<double>(Engine::AudioOutput::framesMixed()) / Engine::AudioOutput::SampleRate;
        if (std::string error; Engine::AudioOutput::Close(error))
            std::printf("sound: %.3f s mixed to %s\n", seconds, options.audioOut.c_str());
        else
            std::fprintf(stderr, "game: --audio-out: %s\n", error.c_str());
    }
    Engine::EngineLoop::Shutdown();
    if (options.relayRoomService) Engine::RoomService::Install(nullptr);
    log.Close();
    if (options.census) PrintCensus();
}

// A log file that could not be written (a full disk) is reported on standard error, and the run fails.
int LogResult(const RunnerOptions& options, const RunLog& log, int result) {
    if (options.logFile.empty() || log.writeError() == 0) return result;
    std::fprintf(stderr, "game: the log file %s could not be written: %s\n", options.logFile.c_str(),
                 std::strerror(log.writeError()));
    return result == 0 ? 1 : result;
}

// A write of the preference store that failed (a full disk, a folder made read-only) loses the player's settings
// and saves: the run says which folder and why after its results, and fails.
int StoreResult(const RunnerOptions& options, int result) {
    const std::string& failure = Engine::PlayerPrefs::writeFailure();
    if (failure.empty()) return result;
    std::printf("game: the data folder %s could not be written: %s\n", options.dataFolder.c_str(), failure.c_str());
    std::fflush(stdout);
    return result == 0 ? 1 : result;
}

// A run that a signal stopped says so after its results, and exits as the shell reports that signal.
int StopResult(int result) {
    if (!StopSignal::requested()) return result;
    std::printf("game: stopped by %s at frame %d, %.3f s of game time\n", StopSignal::name(),
                Engine::Time::frameCount(), static_cast<double>(Engine::Time::time()));
    std::fflush(stdout);
    return StopSignal::exitCode();
}

// Every job reads its content from the asset folder: one without the game's resources and scenes, or without the
// game's first scene for a job that starts the game, is refused before anything runs, so a mistyped --assets
// never plays other content.
bool CheckAssetsFolder(const std::filesystem::path& folder, const std::string& job) {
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
    const std::string first = std::string("Scenes/") + BootScene + ".json";
    if (job != "lifecycle" && job != "bake" && !std::filesystem::is_regular_file(folder / first, ignored)) {
        std::fprintf(stderr, "game: the asset folder %s holds no %s, the game's first scene\n", folder.c_str(),
                     first.c_str());
        return false;
    }
    return true;
}

// A scene that failed to load is the likely cause of a failed run: the run says which and why after its job's own
// failure line.
void ReportLoadFailure(int result) {
    const std::string& failure = Engine::SceneManager::loadFailure();
    if (result == 0 || failure.empty()) return;
    std::printf("game: %s\n", failure.c_str());
    std::fflush(stdout);
}

}  // namespace

int Runner::Main(const std::vector<std::string>& arguments) {
    std::string error;
    auto options = RunnerOptions::Parse(arguments, error);
    if (!options) {
        std::fprintf(stderr, "game: %s\nTry 'game --help' for the options.\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::printf("%s", RunnerOptions::Usage().c_str());
        return 0;
    }
    if (options->version) {
        std::printf("%s\n", RunnerOptions::Version().c_str());
        return 0;
    }
    return Run(*options);
}

int Runner::Run(const RunnerOptions& options) {
    if (!CheckAssetsFolder(options.assetsFolder, options.job)) return 2;
    std::optional<InputScript> script;
    if (std::string error; !options.inputFile.empty() && !(script = InputScript::Load(options.inputFile, error))) {
        std::fprintf(stderr, "game: input script %s: %s\n", options.inputFile.c_str(), error.c_str());
        return 2;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> logFile(nullptr, std::fclose);
    if (!options.logFile.empty()) {
        logFile.reset(std::fopen(options.logFile.c_str(), "w"));
        if (!logFile) {
            std::fprintf(stderr, "game: the log file %s cannot be written: %s\n", options.logFile.c_str(),
                         std::strerror(errno));
            return 2;
        }
        std::setvbuf(logFile.get(), nullptr, _IOLBF, 0);  // whole lines, as they come, for a reader following it
    }
    // Last of the checks, as it makes the folder when it is missing.
    if (std::string error; !options.dataFolder.empty() && !RunnerOptions::CheckDataFolder(options.dataFolder, error)) {
        std::fprintf(stderr, "game: %s\n", error.c_str());
        return 2;
    }
    RegisterGameTypes();
    if (options.census) ActCensus::Start(options.assetsFolder);

    // A quiet run writes no log line at all, its results alone.
    RunLog log(options.quiet ? nullptr : logFile ? logFile.get() : stderr,
               options.quiet ? Engine::LogLevel::Error : options.logLevel);
    HudLog::Reset();
    HudLog::Show(options.hud);
    const StopSignalScope stopSignals;

    Engine::EngineSettings settings;
    settings.wallClock = options.wallClock;
    settings.assetsFolder = options.assetsFolder;
    settings.dataFolder = options.dataFolder;
    Engine::EngineLoop::Initialize(settings);
    Engine::Application::isDevelopmentBuild(!options.releaseBuild);
    Engine::Application::platform(options.platform);
    if (std::string error; !FrameOutput::Start(options, error) || !WindowPlay::Start(options, error)) {
        std::fprintf(stderr, "game: %s\n", error.c_str());
        FrameOutput::Finish(stderr);
        Engine::EngineLoop::Shutdown();
        return 2;
    }
    if (std::string error; !options.audioOut.empty() && !Engine::AudioOutput::WriteFile(options.audioOut, error)) {
        std::fprintf(stderr, "game: --audio-out %s: %s\n", options.audioOut.c_str(), error.c_str());
        Engine::EngineLoop::Shutdown();
        return 2;
    }
    // A window is played by a person, who hears it: the mix goes to the audio device (silently, said once, without
    // one).
    if (options.window) Engine::AudioOutput::OpenDevice();
    // The device's services answer as a signed-in player's would, and the kit's adverts end by themselves.
    Engine::PublisherKit::current()->completeAdvertsAfter(AdvertFrames);
    if (options.musicLevel || options.effectLevel) {
        const std::shared_ptr<Engine::PublisherKit> kit = Engine::PublisherKit::current();
        kit->SetVolumesFromKit(options.musicLevel.value_or(kit->musicVolume()),
                               options.effectLevel.value_or(kit->soundFxVolume()));
    }
    log.FollowFrames();
    MenuLogger::Follow();
    if (options.relayRoomService) {
        Engine::RelayClientSettings relay;
        relay.port = static_cast<std::uint16_t>(options.relayPort);
        Engine::RoomService::Install(std::make_shared<Engine::RelayRoomClient>(relay));
        Engine::Debug::Log("room service: the relay at " + relay.host + ":" + std::to_string(relay.port));
    }
    RegisterRunnerScenes();
    ReportGoingToBackground();
    if (options.expansionMissing) Engine::ExpansionContent::present(false);
    Engine::SceneManager::sceneLoaded().AddListener([](Engine::Scene scene, Engine::LoadSceneMode) {
        Engine::Debug::Log("scene '" + scene.name() + "' loaded");
    });

    if (options.job == "deathmatch" || options.job == "campaign" || options.job == "bake" ||
        options.job == "launcher") {
        const int result = options.job == "deathmatch" ? DeathmatchJob::Run(options)
                           : options.job == "bake"     ? BakeJob::Run(options.bakeScene)
                           : options.job == "launcher" ? LauncherJob::Run(options)
                                                       : CampaignJob::Run(options);
        ReportLoadFailure(result);
        EndRun(options, log);
        return StopResult(StoreResult(options, LogResult(options, log, result)));
    }
    const bool boot = options.job == "boot";
    Engine::SceneManager::LoadScene(boot ? BootScene : LifecycleScene);
    int frames = 0;
    IntroShots intro;
    while (frames < options.frames && !Engine::Application::isQuitRequested() && !StopSignal::requested()) {
        if (script) script->QueueFrame(frames + 1);
        Engine::EngineLoop::RunFrame();
        ++frames;
        if (boot) intro.Observe(stdout);
    }
    // The boot job shows the title it reached, and fails when it reached none; without the expansion content it
    // shows the start-up scene still waiting with its message, and fails when it is not.
    // A window is played by a person, who may have gone on from the title into play.
    const bool inPlay = options.window && !TitleMenu::hasInstance() && WindowPlay::playerInPlay();
    const bool titleUp = !boot || inPlay ||
                         (options.expansionMissing ? TitleReport::PrintStartUpWait(stdout) : TitleReport::Print(stdout));
    float seconds = Engine::Time::time();
    std::string scene = Engine::SceneManager::GetActiveScene().name();
    int targetFrameRate = Engine::Application::targetFrameRate();
    ReportLoadFailure(titleUp ? 0 : 1);
    EndRun(options, log);
    std::printf("ran %d frames, %.3f s of game time, %s clock; target frame rate %d; last scene: %s\n", frames,
                seconds, options.wallClock ? "wall" : "simulated", targetFrameRate, scene.c_str());
    return StopResult(StoreResult(options, LogResult(options, log, titleUp ? 0 : 1)));
}
