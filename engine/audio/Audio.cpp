// The small audio pieces: clips, the mixer, the listener's master volume, the play log and the area's registration.
#include "engine/audio/Audio.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioLog.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/TypeInfo.h"

namespace Engine {
namespace {

// Holds the audio state shared by the static calls of AudioListener and AudioLog, answers mixer
// parameters by name, and registers the area's types. AudioSource records its plays here, and
// AudioOutput reads the master volume for each block it mixes. RegisterAudioTypes also adds an
// engine reset that returns this state to its defaults and closes the sound output, so volume and
// log do not carry over.
struct AudioState {
    float masterVolume = 1;
    std::deque<AudioLogEntry> log;
    std::uint64_t total = 0;
};

AudioState& State() {
    static AudioState state;
    return state;
}

}  // namespace

const TypeInfo& AudioClip::Type() {
    static const auto info = TypeInfo::Define<AudioClip, DataAsset>("AudioClip")
                                 .Field("length", &AudioClip::length)
                                 .Field("soundFile", &AudioClip::soundFile);
    return info;
}

const TypeInfo& AudioMixer::Type() {
    static const auto info =
        TypeInfo::Define<AudioMixer, DataAsset>("AudioMixer").Field("exposedParameters", &AudioMixer::exposedParameters);
    return info;
}

void AudioMixer::ExposeParameter(std::string parameterName) {
    if (std::find(exposedParameters.begin(), exposedParameters.end(), parameterName) == exposedParameters.end())
        exposedParameters.push_back(std::move(parameterName));
}

bool AudioMixer::SetFloat(std::string_view parameterName, float value) {
    if (std::find(exposedParameters.begin(), exposedParameters.end(), parameterName) == exposedParameters.end())
        return false;
    // The map compares with std::less<>, so the lookup takes the view as it is; a string is built
    // just for a parameter's first value.
    auto found = _values.find(parameterName);
    if (found == _values.end())
        _values.emplace(std::string(parameterName), value);
    else
        found->second = value;
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameterName, float& value) const {
    if (std::find(exposedParameters.begin(), exposedParameters.end(), parameterName) == exposedParameters.end())
        return false;
    auto found = _values.find(parameterName);
    // An exposed parameter that was not set yet reads as 0 and still returns true; for a name that
    // is not exposed, value is left untouched.
    value = found == _values.end() ? 0.0f : found->second;
    return true;
}

const TypeInfo& AudioListener::Type() {
    static const auto info = TypeInfo::Define<AudioListener, Behaviour>("AudioListener");
    return info;
}

float AudioListener::volume() { return State().masterVolume; }
void AudioListener::volume(float value) { State().masterVolume = std::clamp(value, 0.0f, 1.0f); }

void AudioLog::Record(AudioLogEntry entry) {
    AudioState& state = State();
    // Dropping the oldest entry before adding keeps the log within Capacity: after 4097 plays it
    // holds plays 2 to 4097, while total says 4097.
    if (state.log.size() >= Capacity) state.log.pop_front();
    state.log.push_back(std::move(entry));
    ++state.total;
}

const std::deque<AudioLogEntry>& AudioLog::entries() { return State().log; }
std::uint64_t AudioLog::totalCount() { return State().total; }
// The total is left alone, so the count of plays goes on across a clear.
void AudioLog::Clear() { State().log.clear(); }

void RegisterAudioTypes() {
    // The static's initialiser runs once, so registering the types again does not add a second
    // reset.
    static const bool resetAdded = (EngineLoop::AddReset([] {
                                        State() = AudioState{};
                                        AudioOutput::Reset();
                                    }),
                                    true);
    (void)resetAdded;
    RegisterType<AudioClip>();
    RegisterType<AudioMixer>();
    RegisterType<AudioListener>();
    RegisterType<AudioSource>();
}

}  // namespace Engine
