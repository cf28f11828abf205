// A clip's samples: its sound file read once, from inside the asset root's Resources/ folder only.
#include "engine/audio/AudioClip.h"

#include <filesystem>

#include "engine/audio/AudioOutput.h"
#include "engine/audio/WavFile.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"

namespace Engine {

// Reads a clip's sound file at the first request and hands out the cached samples from then on.
const std::vector<float>& AudioClip::samples() const {
    if (_samples) return *_samples;
    auto read = std::make_shared<std::vector<float>>();
    // Stored before the checks, so a refused or unreadable file is remembered as empty and neither
    // tried nor warned about again. The local pointer shares the vector and can still fill it.
    _samples = read;
    if (soundFile.empty()) return *read;
    const std::filesystem::path relative(soundFile);
    // On Windows a path such as C:door.wav counts as relative yet names a drive, hence the second
    // test.
    bool inside = relative.is_relative() && !relative.has_root_name();
    for (const auto& part : relative)
        if (part == "..") inside = false;
    if (!inside) {
        Debug::LogWarning("audio: the sound file of " + name() + " lies outside Resources/: " + soundFile);
        return *read;
    }
    const std::filesystem::path file = EngineLoop::settings().assetsFolder / "Resources" / relative;
    if (std::string error; !WavFile::Read(file, AudioOutput::SampleRate, *read, error)) {
        read->clear();
        Debug::LogWarning("audio: the sound file of " + name() + " (" + soundFile + "): " + error);
    }
    return *read;
}

}  // namespace Engine
