// AudioOutput: the engine's sound made audible. At the end of every frame it mixes every playing source for the
// time since the last frame, on the unscaled clock the sources play on, and hands the block to a WAV file, to the
// platform's audio device through SDL2, or to both. Nothing is mixed until one of them is opened.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

namespace Engine {

class AudioOutput {
public:
    static constexpr int SampleRate = 48000;  // frames a second, stereo 16-bit
    // Placed sounds lean no further than this from the centre, so one heard from the side stays in both ears.
    static constexpr float MaxPan = 0.8f;

    // Writes the mix to a WAV file from this frame on. False with the reason when it cannot be made. The engine is
    // running.
    static bool WriteFile(const std::filesystem::path& file, std::string& error);
    // Plays the mix on the default audio device. Without one the game plays silently, said once in the log, and
    // false comes back; the file, if any, is written all the same.
    static bool OpenDevice();
    // Finishes the file and lets the device go; false when the file could not be written whole. Harmless when
    // nothing was opened.
    static bool Close(std::string& error);

    static bool isMixing();
    static bool hasDevice();
    static const std::filesystem::path& file();
    // Sample frames mixed since the output opened.
    static std::uint64_t framesMixed();
    // Called with every mixed block (interleaved stereo), after the file and device have it; null removes it.
    static void OnBlock(std::function<void(std::span<const std::int16_t>)> listener);

    // Closes what is open and forgets the frame loop's hook; every engine start runs it, since hooks go with the
    // engine.
    static void Reset();

    // Mixes the time since the last call. The frame loop calls it at the end of each frame once an output is open.
    static void MixFrame();
};

}  // namespace Engine
