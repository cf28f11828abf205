// AudioSource: plays a clip on its scene object. Playback follows the unscaled clock times the pitch; the source
// stops when it is disabled or its object goes inactive.
#pragma once

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace Engine {

class TypeInfo;

enum class AudioRolloffMode { Logarithmic, Linear, Custom };
// Its member names, for the tables of the types that store it.
class EnumInfo;
EnumInfo DescribeEnum(AudioRolloffMode);

class AudioSource : public Behaviour {
public:
    Ref<AudioClip> clip;
    bool loop = false;
    int priority = 128;  // 0 the highest, 256 the lowest
    float minDistance = 1;
    float maxDistance = 500;
    float spatialBlend = 0;  // 0 flat, 1 fully positional
    float spread = 0;        // degrees
    float dopplerLevel = 1;
    float panStereo = 0;  // -1 left to 1 right, added to the placement a positional source gets from where it is
    AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
    bool playOnAwake = true;  // starts whenever the source is enabled on an active object

    float volume() const { return _volume; }
    void volume(float value);  // clamped to 0..1
    float pitch() const { return _pitch; }
    void pitch(float value);

    // Starts the clip from its beginning (nothing without a clip, or while the source is not live).
    void Play();
    void Pause();
    void UnPause();
    void Stop();
    // Plays a clip once over whatever plays, at the volume times the scale; isPlaying does not count it.
    void PlayOneShot(AudioClip* oneShotClip, float volumeScale = 1);

    // The main clip plays: started, not paused, not stopped, and (unless looping) not past its end.
    bool isPlaying() const;
    bool isPaused() const { return _playing && _paused; }
    // Seconds into the main clip.
    float time() const;
    // One-shots still sounding.
    int oneShotCount() const;

    // What the mix plays of this source now: the main clip (when it plays) and each one-shot still sounding, with
    // the clip seconds reached (unwrapped, unclamped) and the volume before the master volume.
    struct Sounding {
        const AudioClip* clip = nullptr;
        double clipSeconds = 0;
        float volume = 1;
        bool loop = false;
        double startedAt = 0;  // unscaled time it started: the mix tells one play from the next by it
    };
    void CollectSounding(std::vector<Sounding>& out) const;

    static const TypeInfo& Type();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    double Elapsed() const;  // clip seconds since the last start or resume, at the current pitch
    void Record(const AudioClip& played, float playedVolume, bool oneShot) const;

    float _volume = 1;
    float _pitch = 1;
    bool _playing = false;
    bool _paused = false;
    double _startedAt = 0;     // unscaled time of the last start or resume
    double _positionAtStart = 0;  // clip seconds already played at that moment
    float _playedLength = 0;   // the length of the clip that was started
    struct OneShot {
        Ref<AudioClip> clip;
        double startedAt = 0;  // unscaled time
        double endsAt = 0;     // unscaled time
        float scale = 1;       // of the source's volume, which it follows as a platform one-shot does
    };
    std::vector<OneShot> _oneShots;  // the one-shots, until they end
};

}  // namespace Engine
