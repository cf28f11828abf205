// EngineLoop: starts and stops the one engine of the process and runs its frames on a simulated or a wall clock.
#pragma once

#include <filesystem>
#include <functional>

namespace Engine {

struct EngineSettings {
    bool wallClock = false;          // false: every frame lasts frameTime seconds of real time
    float frameTime = 1.0f / 60.0f;  // seconds of real time per simulated frame
    std::filesystem::path dataFolder;    // stored preferences and run-time data; empty: none is written
    std::filesystem::path assetsFolder;  // the asset root holding Resources/ and the scene files
    int asyncLoadFrames = 1;             // frames an asynchronous scene load takes at the least
};

// The phases of a frame, in the order they run.
enum class FramePhase {
    Input,       // queued input applied
    Start,       // pending Starts
    Fixed,       // each fixed step: FixedUpdate, then physics (the hooks), then routines waiting for a fixed step
    Update,      // Updates, then the routines due this frame
    LateUpdate,
    Render,
    EndOfFrame,  // end-of-frame waits
    Destroy,     // the destruction queue
    SceneLoad,   // pending scene loads
};

class EngineLoop {
public:
    // Starts a fresh engine: an empty active scene, the clocks at zero, the class-wide resets run.
    static void Initialize(const EngineSettings& settings = {});
    // Destroys every object (each gets OnDisable and OnDestroy) and stops the engine.
    static void Shutdown();
    static bool isRunning();
    static const EngineSettings& settings();

    // One frame: simulated, of the settings' frame time; on the wall clock, of the real time since the last frame.
    static void RunFrame();
    // One frame of the given real seconds.
    static void RunFrame(float realSeconds);

    // Runs after the phase's own work each frame (each fixed step, for Fixed), in the order added. Hooks belong to
    // the running engine and go with it.
    static void AddPhaseHook(FramePhase phase, std::function<void()> hook);
    // Class-wide state that must start fresh with every engine; runs at each Initialize, in the order added.
    static void AddReset(std::function<void()> reset);
};

}  // namespace Engine
