// A frame's trails and particles on Mesa's llvmpipe at 1280x720: 50 mutant trails of the player's own template and
// 21 small explosions of theirs (504 live particles) in front of one camera, drawn again and again at one moment of
// play; the draws a frame printed beside the time, and beside it the same camera's clear alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/RunnerOptions.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/ParticleSystem.h"
#include "engine/rendering/RenderDevice.h"
#include "engine/rendering/TrailRenderer.h"
#include "engine/rendering/gl/GlRenderer.h"
#include "registration/RegisterGameTypes.h"

namespace {

// The effects are set up once per benchmark call by stepping the engine through 24 frames, after
// which no more frames run. The timed loop only renders the camera, so the trails and particles
// stay at one moment and each round draws the same picture. If the device or a template is
// missing, `ready` stays false and the benchmark reports an error instead of a time. The draw
// count is taken from the renderer and divided by the rounds.
constexpr int Trails = 50;
constexpr int Explosions = 21;

// Holds the engine, the device and the scene for one benchmark call. The constructor may return
// early with `ready` false, but the object still counts as built, so the destructor runs and shuts
// the engine down.
class Effects {
public:
    Effects() {
        // The game's types are registered before the templates that use them are loaded.
        RegisterGameTypes();
        Engine::Debug::SetMinimumLevel(Engine::LogLevel::Error);
        Engine::EngineSettings settings;
        settings.assetsFolder = RunnerOptions::DefaultAssetsFolder();
        settings.dataFolder = std::filesystem::temp_directory_path() / "bench-trails";
        Engine::EngineLoop::Initialize(settings);
        Engine::Screen::SetResolution(1280, 720);
        std::string error;
        renderer = Engine::GlRenderer::Create(error);
        if (!renderer) {
            std::fprintf(stderr, "no OpenGL device: %s\n", error.c_str());
            return;
        }
        // The engine gets a plain pointer, and `renderer` stays the owner.
        Engine::RenderDevice::Install(renderer.get());
        Engine::SceneObject* eye = Engine::SceneObject::Create("Eye");
        camera = eye->AddComponent<Engine::Camera>();
        camera->backgroundColor = {0, 0, 0, 1};

        const Engine::SceneObject* player = Engine::SceneFile::LoadTemplate("Players/Player");
        const Engine::Transform* trail = player ? player->transform()->Find("MutantTrail") : nullptr;
        const Engine::SceneObject* blast = Engine::SceneFile::LoadTemplate("Effects/SmallExplosion");
        if (!trail || !blast) return;
        std::vector<Engine::SceneObject*> movers;
        for (int i = 0; i < Trails; ++i) {
            Engine::SceneObject* mover = Engine::Instantiate(trail->sceneObject());
            // The copy is switched on, both the object and its trail, whatever state the template
            // keeps them in.
            mover->SetActive(true);
            mover->GetComponent<Engine::TrailRenderer>()->enabled(true);
            movers.push_back(mover);
        }
        // Each trail sweeps across the view at its own height and depth, dropping a point a frame.
        for (int frame = 0; frame < 24; ++frame) {
            // x runs from -6 to 5.5 over the frames. The trails are spread from -3 to 2.88 in
            // height and from 8 to 12.9 in depth.
            for (int i = 0; i < Trails; ++i)
                movers[static_cast<std::size_t>(i)]->transform()->position(
                    {-6.0f + 0.5f * static_cast<float>(frame), -3.0f + 0.12f * static_cast<float>(i),
                     8.0f + 0.1f * static_cast<float>(i)});
            // Started at frame 18, the explosions have run for six frames when the particles are
            // counted. They stand in a row from x = -5 to 5, at five heights from -1 to 1.
            if (frame == 18)
                for (int i = 0; i < Explosions; ++i)
                    Engine::Instantiate(blast)->transform()->position(
                        {-5.0f + 0.5f * static_cast<float>(i), 0.5f * static_cast<float>(i % 5) - 1.0f, 10});
            Engine::EngineLoop::RunFrame();
        }
        std::vector<Engine::ParticleSystem::Particle> particles;
        // One list is handed to every system and its final size taken as the total, so the count
        // relies on GetParticles adding to the list. The 504 particles are 24 for each explosion.
        for (const Engine::ParticleSystem* system : Engine::FindObjectsOfType<Engine::ParticleSystem>())
            system->GetParticles(particles);
        live = static_cast<int>(particles.size());
        ready = live > 0;
    }
    // The order matters: the device is uninstalled before the renderer is freed, so the engine is
    // never left with a pointer to a dead one, and the engine shuts down last.
    ~Effects() {
        Engine::RenderDevice::Install(nullptr);
        renderer.reset();
        Engine::EngineLoop::Shutdown();
    }
    Effects(const Effects&) = delete;
    Effects& operator=(const Effects&) = delete;

    bool ready = false;
    int live = 0;
    Engine::Camera* camera = nullptr;
    std::unique_ptr<Engine::GlRenderer> renderer;
};

void BM_TrailsAndParticlesFrameOnLlvmpipe(benchmark::State& state) {
    Effects effects;
    if (!effects.ready) {
        state.SkipWithError("the effects were not made");
        return;
    }
    // Range 0: the camera's clear alone, which the effects' figure includes.
    if (state.range(0) == 0) effects.camera->cullingMask = 0;
    // Throws away the draws counted during set-up, so that the figure below covers the timed
    // rounds only.
    effects.renderer->TakeDrawCalls();
    for (auto _ : state) {
        effects.camera->Render();
        // Waits for the drawing inside the timed round, so the time isn't just that of handing
        // over the commands.
        effects.renderer->Finish();
    }
    state.counters["draws/frame"] =
        static_cast<double>(effects.renderer->TakeDrawCalls()) / static_cast<double>(state.iterations());
    state.counters["particles"] = effects.live;
    state.counters["trails"] = Trails;
}

}  // namespace

// Wall-clock time is used because llvmpipe draws on worker threads, whose work the main thread's
// CPU time would leave out. Each case runs for at least two seconds.
BENCHMARK(BM_TrailsAndParticlesFrameOnLlvmpipe)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

BENCHMARK_MAIN();
