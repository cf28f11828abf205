// Application and the device: build flags, platform, frame rate, data folder, quitting.
#pragma once

#include <filesystem>
#include <string>

namespace Engine {

enum class RuntimePlatform { Android, IPhonePlayer, LinuxPlayer, WindowsPlayer, OSXPlayer };

class Application {
public:
    static bool isEditor() { return false; }
    // True while an engine runs its frames (false during start-up and shutdown).
    static bool isPlaying();
    // A setting, true by default: the game on our machines is a development build.
    static bool isDevelopmentBuild();
    static void isDevelopmentBuild(bool value);
    static RuntimePlatform platform();
    static void platform(RuntimePlatform value);
    static int targetFrameRate();
    static void targetFrameRate(int value);
    // The folder of the stored preferences and other data written at run time.
    static const std::filesystem::path& persistentDataPath();
    static const std::string& deviceName();
    static void deviceName(std::string value);

    // Asks the runner to stop after the current frame.
    static void Quit();
    static bool isQuitRequested();
    // True from the start of the engine's shutdown until it is done.
    static bool isQuitting();

private:
    friend class World;
    friend class EngineLoop;
    struct State {
        bool isPlaying = false;
        bool isDevelopmentBuild = true;
        RuntimePlatform platform = RuntimePlatform::Android;
        int targetFrameRate = -1;
        std::filesystem::path dataPath;
        std::string deviceName = "Headless Device";
        bool quitRequested = false;
        bool quitting = false;
    };
    static State& state();
};

}  // namespace Engine
