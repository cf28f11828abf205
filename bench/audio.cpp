// Audio costs: firing a one-shot event and a music start through the sound controller, and one frame of the
// split-screen mapping for four listeners and 32 playing positional sources.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "audio/MultiAudioListener.h"
#include "audio/MultiAudioManager.h"
#include "audio/MultiAudioSource.h"
#include "audio/SoundController.h"
#include "audio/TovikSoundManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "registration/RegisterGameTypes.h"

namespace {

// Sets up a small sound system for each benchmark: two events, the banks they play from, and a
// controller over a pool of channels. The two event benchmarks call the static FireEvent, so the
// scene only has to be alive, and they recycle the channels outside the timing. The split-screen
// benchmark uses the same engine but adds its own listeners and sources and calls their position
// step directly.
struct AudioScene {
    AudioScene() {
        // A function static, so the types are registered once per process although every benchmark
        // run makes a new scene.
        static const bool registered = (RegisterGameTypes(), true);
        (void)registered;
        Engine::Debug::SetMinimumLevel(Engine::LogLevel::Error);
        Engine::EngineLoop::Initialize();
        // Names tie the parts together: FireEvent is given the event's name, and its sound
        // attribute must equal a bank's name below, as "Shot" leads to "Shots".
        Engine::Resources::AddText("SoundEvents", R"(<Events>
            <PlaySound name="Shot" sound="Shots" pitchRange="0.9,1.1" />
            <StartMusic name="Music_Start" sound="Theme" fadeTime="0" startEndVolume="1,1" loop="false" />
        </Events>)");
        Engine::SceneObject* channel = Engine::SceneObject::CreateTemplate("Channel");
        channel->AddComponent<Engine::AudioSource>();

        Engine::SceneObject* soundObject = Engine::SceneObject::Create("Sound");
        // Kept inactive until the channel template, the library and the controller are wired, so
        // nothing on it runs half set up.
        soundObject->SetActive(false);
        sounds = soundObject->AddComponent<TovikSoundManager>();
        sounds->m_channelTemplate = channel;
        auto* library = soundObject->AddComponent<SoundLibrary>();
        auto shots = std::make_shared<SoundBank>();
        shots->name = "Shots";
        // The bank points at this scene's own clip members, so a scene must stay where it was
        // built and not be copied.
        shots->_sounds = {&shot, &shot2};
        auto theme = std::make_shared<SoundBank>();
        theme->name = "Theme";
        theme->_sounds = {&music};
        library->_soundLibrary = {shots, theme};
        auto* controller = soundObject->AddComponent<SoundController>();
        controller->_library = library;
        soundObject->SetActive(true);
        Engine::EngineLoop::RunFrame();
    }
    // The body runs before the members are destroyed, so the clips still exist while the engine
    // shuts down.
    ~AudioScene() { Engine::EngineLoop::Shutdown(); }

    // Runs frames until every channel is back in the pool.
    void Recycle() {
        Engine::EngineLoop::RunFrame();
        Engine::EngineLoop::RunFrame();
    }

    Engine::AudioClip shot{"Shot", 0};
    Engine::AudioClip shot2{"Shot2", 0};
    Engine::AudioClip music{"Theme", 0};
    TovikSoundManager* sounds = nullptr;
};

void FireOneShotEvent(benchmark::State& state) {
    AudioScene scene;
    int fired = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SoundController::FireEvent("Shot", -1));
        // Channels pile up for 32 shots and are then given back with the clock stopped; without
        // this the pool would keep growing, and the frames would count as firing.
        if (++fired % 32 == 0) {
            state.PauseTiming();
            scene.Recycle();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(FireOneShotEvent);

void FireMusicStartEvent(benchmark::State& state) {
    AudioScene scene;
    int fired = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SoundController::FireEvent("Music_Start", -1));
        if (++fired % 32 == 0) {
            state.PauseTiming();
            scene.Recycle();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(FireMusicStartEvent);

void SplitScreenFrame(benchmark::State& state) {
    AudioScene scene;
    auto* manager = Engine::SceneObject::Create("Split audio")->AddComponent<MultiAudioManager>();
    // Listeners stand at x = 0, 20, 40 and 60, each turned 90 degrees further. The sources run
    // along the same line from 0 to 62, so every listener is the nearest one for some of them.
    for (int i = 0; i < 4; ++i) {
        Engine::SceneObject* camera = Engine::SceneObject::Create("Camera");
        camera->transform()->position(Engine::Vector3(static_cast<float>(i) * 20, 0, 0));
        camera->transform()->eulerAngles(Engine::Vector3(0, static_cast<float>(i) * 90, 0));
        camera->AddComponent<MultiAudioListener>();
    }
    Engine::AudioClip hum("Hum", 1);
    std::vector<MultiAudioSource*> sources;
    for (int i = 0; i < 32; ++i) {
        Engine::SceneObject* object = Engine::SceneObject::Create("Walker");
        object->transform()->position(Engine::Vector3(static_cast<float>(i * 2), 0, static_cast<float>(i % 5)));
        object->SetActive(false);
        auto* source = object->AddComponent<MultiAudioSource>();
        source->_clip = &hum;
        // Looping keeps all sources playing however many iterations are run.
        source->_loop = true;
        object->SetActive(true);
        sources.push_back(source);
    }
    Engine::EngineLoop::RunFrame();
    for (MultiAudioSource* source : sources) source->Play();
    benchmark::DoNotOptimize(manager);
    // What the sources' per-frame step does for each playing source: find the nearest listener and re-place it.
    for (auto _ : state)
        for (MultiAudioSource* source : sources) source->UpdatePosition();
    // Gives time per source: an iteration of 3.2 microseconds reports 0.1. The 32 must follow the
    // number of sources made above.
    state.counters["per source"] = benchmark::Counter(32, benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}
BENCHMARK(SplitScreenFrame);

}  // namespace

BENCHMARK_MAIN();
