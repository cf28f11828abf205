// The mix of the engine's sources each frame: each source's clip position, volume, pitch and placement around the
// one listener become a voice of the software mixer; the block goes to the file and the device.
#include "engine/audio/AudioOutput.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SoftwareMixer.h"
#include "engine/audio/WavFile.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace Engine {
namespace {

// The gains a voice ended its last block with, so a change of volume or place ramps over the next block
// instead of clicking. Keyed by the source and the start of the play.
using VoiceKey = std::pair<int, double>;

struct OutputState {
    bool hooked = false;
    bool mixing = false;
    double startedAt = 0;  // unscaled time of the first mixed frame
    std::uint64_t mixed = 0;
    WavFile wav;
    std::filesystem::path file;
    SDL_AudioDeviceID device = 0;
    bool saidNoDevice = false;
    std::map<VoiceKey, SoftwareMixer::Gains> lastGains;
    std::vector<AudioSource::Sounding> sounding;
    std::vector<SoftwareMixer::Voice> voices;
    std::vector<float> mix;
    std::vector<std::int16_t> block;
    std::function<void(std::span<const std::int16_t>)> listener;
};

OutputState& State() {
    static OutputState state;
    return state;
}

// Queued sound beyond this is dropped rather than let the device fall further behind a fast clock.
constexpr std::uint32_t MaxQueuedBytes = AudioOutput::SampleRate / 5 * 4;

void Begin() {
    OutputState& s = State();
    if (s.mixing) return;
    s.mixing = true;
    s.startedAt = static_cast<double>(Time::unscaledTime());
    s.mixed = 0;
    s.lastGains.clear();
    if (!s.hooked) {
        s.hooked = true;
        EngineLoop::AddPhaseHook(FramePhase::EndOfFrame, &AudioOutput::MixFrame);
    }
}

// The frame the mix is heard in: the first enabled listener's, or the world's own when there is none.
const Transform* ListenerFrame() {
    for (AudioListener* listener : FindObjectsOfType<AudioListener>())
        if (listener->isActiveAndEnabled()) return listener->transform();
    return nullptr;
}

SoftwareMixer::Gains Placement(const AudioSource& source, const Transform* listener, float volume) {
    const float blend = std::clamp(source.spatialBlend, 0.0f, 1.0f);
    float pan = source.panStereo;
    float gain = volume;
    if (blend > 0) {
        const Vector3 world = source.transform()->position();
        const Vector3 local = listener ? listener->InverseTransformPoint(world) : world;
        const float across = std::sqrt(local.x * local.x + local.z * local.z);
        // Within a metre of the ear a sound leans less, so one at the listener's own place sits in the middle.
        const float side = local.x / std::max(across, 1.0f);
        const float distance = std::sqrt(local.x * local.x + local.y * local.y + local.z * local.z);
        pan += blend * side * AudioOutput::MaxPan;
        gain *= (1 - blend) + blend * SoftwareMixer::Rolloff(source.rolloffMode, distance, source.minDistance,
                                                             source.maxDistance);
    }
    return SoftwareMixer::Pan(pan, gain);
}

}  // namespace

bool AudioOutput::WriteFile(const std::filesystem::path& file, std::string& error) {
    OutputState& s = State();
    if (!s.wav.Open(file, SampleRate, error)) return false;
    s.file = file;
    Begin();
    return true;
}

bool AudioOutput::OpenDevice() {
    OutputState& s = State();
    if (s.device != 0) return true;
    std::string reason;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        reason = SDL_GetError();
    } else {
        SDL_AudioSpec wanted{};
        wanted.freq = SampleRate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 2;
        wanted.samples = 1024;
        SDL_AudioSpec given{};
        s.device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &given, 0);
        if (s.device == 0) {
            reason = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    if (s.device == 0) {
        if (!s.saidNoDevice)
            Debug::LogWarning("audio: no audio device (" + (reason.empty() ? std::string("none found") : reason) +
                              "); the game plays silently");
        s.saidNoDevice = true;
        return false;
    }
    SDL_PauseAudioDevice(s.device, 0);
    Debug::Log(std::string("audio: playing on ") + SDL_GetCurrentAudioDriver());
    Begin();
    return true;
}

bool AudioOutput::Close(std::string& error) {
    OutputState& s = State();
    bool whole = true;
    if (s.wav.isOpen() && !s.wav.Close()) {
        whole = false;
        error = s.file.string() + " could not be written whole";
    }
    if (s.device != 0) {
        SDL_CloseAudioDevice(s.device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.device = 0;
    }
    s.mixing = false;
    s.lastGains.clear();
    return whole;
}

void AudioOutput::Reset() {
    std::string ignored;
    Close(ignored);
    State().hooked = false;
    State().file.clear();
}

bool AudioOutput::isMixing() { return State().mixing; }
bool AudioOutput::hasDevice() { return State().device != 0; }
const std::filesystem::path& AudioOutput::file() { return State().file; }
std::uint64_t AudioOutput::framesMixed() { return State().mixed; }
void AudioOutput::OnBlock(std::function<void(std::span<const std::int16_t>)> listener) {
    State().listener = std::move(listener);
}

void AudioOutput::MixFrame() {
    OutputState& s = State();
    if (!s.mixing) return;
    const double now = static_cast<double>(Time::unscaledTime());
    const auto target = static_cast<std::int64_t>(std::llround((now - s.startedAt) * SampleRate));
    const std::int64_t frames = target - static_cast<std::int64_t>(s.mixed);
    if (frames <= 0) return;

    const Transform* listener = ListenerFrame();
    const float master = AudioListener::volume();
    s.voices.clear();
    std::map<VoiceKey, SoftwareMixer::Gains> gains;
    for (AudioSource* source : FindObjectsOfType<AudioSource>()) {
        if (!source->isActiveAndEnabled()) continue;
        s.sounding.clear();
        source->CollectSounding(s.sounding);
        if (s.sounding.empty()) continue;
        const float step = std::abs(source->pitch());
        for (const AudioSource::Sounding& sound : s.sounding) {
            const std::vector<float>& samples = sound.clip->samples();
            if (samples.empty()) continue;
            const SoftwareMixer::Gains end = Placement(*source, listener, sound.volume * master);
            const VoiceKey key{source->GetInstanceID(), sound.startedAt};
            const auto last = s.lastGains.find(key);
            const SoftwareMixer::Gains start = last == s.lastGains.end() ? end : last->second;
            gains[key] = end;
            SoftwareMixer::Voice voice;
            voice.samples = &samples;
            // The block ends now, so it starts this many frames of the clip earlier.
            voice.position = sound.clipSeconds * SampleRate - static_cast<double>(frames) * step;
            voice.step = step;
            voice.loop = sound.loop;
            voice.startLeft = start.left;
            voice.startRight = start.right;
            voice.endLeft = end.left;
            voice.endRight = end.right;
            s.voices.push_back(voice);
        }
    }
    s.lastGains = std::move(gains);

    const auto count = static_cast<std::size_t>(frames) * 2;
    s.mix.assign(count, 0.0f);
    SoftwareMixer::Render(s.voices, s.mix);
    s.block.resize(count);
    SoftwareMixer::Clip(s.mix, s.block);
    s.mixed += static_cast<std::uint64_t>(frames);
    if (s.wav.isOpen()) s.wav.Write(s.block);
    if (s.device != 0 && SDL_GetQueuedAudioSize(s.device) < MaxQueuedBytes)
        SDL_QueueAudio(s.device, s.block.data(), static_cast<std::uint32_t>(count * sizeof(std::int16_t)));
    if (s.listener) s.listener(s.block);
}

}  // namespace Engine
