// Audio sources: playback as time on the unscaled clock, and the log of what was played.
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/audio/AudioLog.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"

namespace Engine {

// Works out playback from the unscaled clock instead of advancing it every frame: while the main
// clip runs, its position is _positionAtStart plus the time since _startedAt multiplied by the
// pitch's magnitude. Play, Pause, UnPause and pitch move these two anchors, and isPlaying, time
// and CollectSounding derive their answers from them when asked. One-shots sit in a separate list,
// each with its own start and end time. CollectSounding gives both kinds to the output's mix, and
// Record enters each start in the AudioLog.
EnumInfo DescribeEnum(AudioRolloffMode) {
    return EnumInfo::Define<AudioRolloffMode>("AudioRolloffMode")
        .Value("Logarithmic", AudioRolloffMode::Logarithmic)
        .Value("Linear", AudioRolloffMode::Linear)
        .Value("Custom", AudioRolloffMode::Custom);
}

const TypeInfo& AudioSource::Type() {
    static const auto info = TypeInfo::Define<AudioSource, Behaviour>("AudioSource")
                                 .Enum<AudioRolloffMode>()
                                 .Field("clip", &AudioSource::clip)
                                 .Field("loop", &AudioSource::loop)
                                 .Field("priority", &AudioSource::priority)
                                 .Field("minDistance", &AudioSource::minDistance)
                                 .Field("maxDistance", &AudioSource::maxDistance)
                                 .Field("spatialBlend", &AudioSource::spatialBlend)
                                 .Field("spread", &AudioSource::spread)
                                 .Field("dopplerLevel", &AudioSource::dopplerLevel)
                                 .Field("panStereo", &AudioSource::panStereo)
                                 .Field("rolloffMode", &AudioSource::rolloffMode)
                                 .Field("playOnAwake", &AudioSource::playOnAwake)
                                 .Field("_volume", &AudioSource::_volume)
                                 .Field("_pitch", &AudioSource::_pitch);
    return info;
}

namespace {

double Now() { return static_cast<double>(Time::unscaledTime()); }

// Seconds of the clock a clip of this length lasts at this pitch; a still pitch never ends it.
double Duration(float length, float pitch) {
    // The sign of the pitch does not matter: a 2 second clip lasts 4 seconds at pitch 0.5 and at
    // -0.5.
    const float rate = std::abs(pitch);
    if (rate <= 0) return std::numeric_limits<double>::infinity();
    return static_cast<double>(length) / rate;
}

}  // namespace

void AudioSource::volume(float value) { _volume = std::clamp(value, 0.0f, 1.0f); }

void AudioSource::pitch(float value) {
    // While paused, _positionAtStart already holds the whole position, so there is nothing to fold
    // in. While playing, 2 seconds at pitch 1 followed by 3 at pitch 2 give 2 + 6 = 8 clip
    // seconds.
    if (_playing && !_paused) {
        // Keep the position reached so far; from now on it advances at the new rate.
        _positionAtStart += Elapsed();
        _startedAt = Now();
    }
    // Set last, because Elapsed above must still count with the old pitch.
    _pitch = value;
}

double AudioSource::Elapsed() const { return (Now() - _startedAt) * std::abs(_pitch); }

void AudioSource::Play() {
    const AudioClip* played = clip.get();
    if (!played || !isActiveAndEnabled()) return;
    _playing = true;
    _paused = false;
    _startedAt = Now();
    _positionAtStart = 0;
    // Kept apart from the clip field, so the end and the loop length stay those of the clip that
    // was started.
    _playedLength = played->length;
    Record(*played, _volume, false);
}

void AudioSource::Pause() {
    // A second Pause must not get through: _startedAt does not move here, so Elapsed would be
    // added twice.
    if (!_playing || _paused) return;
    _positionAtStart += Elapsed();
    _paused = true;
}

void AudioSource::UnPause() {
    if (!_playing || !_paused) return;
    _paused = false;
    // Starting the clock afresh leaves the paused time out of the position.
    _startedAt = Now();
}

void AudioSource::Stop() {
    _playing = false;
    _paused = false;
    _positionAtStart = 0;
    // Pause lets one-shots run on, but Stop, and through it OnDisable, ends them as well.
    _oneShots.clear();
}

void AudioSource::PlayOneShot(AudioClip* oneShotClip, float volumeScale) {
    if (!oneShotClip || !isActiveAndEnabled()) return;
    const double now = Now();
    // Nothing else removes ended shots before Stop, so each new one clears them out first. A shot
    // started at pitch 0 has an infinite end and stays until Stop.
    std::erase_if(_oneShots, [now](const OneShot& shot) { return shot.endsAt <= now; });
    _oneShots.push_back(OneShot{Ref<AudioClip>(oneShotClip), now, now + Duration(oneShotClip->length, _pitch),
                                volumeScale});
    Record(*oneShotClip, _volume * volumeScale, true);
}

bool AudioSource::isPlaying() const {
    if (!_playing || _paused) return false;
    if (loop) return true;
    // _playing stays true when a clip runs out by itself, so the end is found by comparing the
    // position with the length.
    return _positionAtStart + Elapsed() < static_cast<double>(_playedLength);
}

float AudioSource::time() const {
    if (!_playing) return 0;
    double position = _positionAtStart + (_paused ? 0.0 : Elapsed());
    // 7.5 seconds into a looping 3 second clip this gives 1.5. The length test keeps fmod from a
    // divisor of 0; the min below holds a finished clip at its length.
    if (loop && _playedLength > 0) position = std::fmod(position, static_cast<double>(_playedLength));
    return static_cast<float>(std::min(position, static_cast<double>(_playedLength)));
}

int AudioSource::oneShotCount() const {
    const double now = Now();
    return static_cast<int>(
        std::count_if(_oneShots.begin(), _oneShots.end(), [now](const OneShot& shot) { return shot.endsAt > now; }));
}

void AudioSource::CollectSounding(std::vector<Sounding>& out) const {
    if (isPlaying())
        if (const AudioClip* played = clip.get())
            out.push_back(Sounding{played, _positionAtStart + (_paused ? 0.0 : Elapsed()), _volume, loop, _startedAt});
    // A one-shot follows the source's volume as it is now, times its own scale.
    const double now = Now();
    const float rate = std::abs(_pitch);
    for (const OneShot& shot : _oneShots) {
        const AudioClip* played = shot.clip.get();
        // This method is const and cannot prune the list, so shots that have ended may still be in
        // it and are skipped.
        if (!played || shot.endsAt <= now) continue;
        // A shot started 2 seconds ago has reached 3 clip seconds at pitch 1.5. It does not loop,
        // even when the source does.
        out.push_back(Sounding{played, (now - shot.startedAt) * rate, _volume * shot.scale, false, shot.startedAt});
    }
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

// Because this drops the position, enabling the source again starts the clip over if playOnAwake
// is set, and does not resume it.
void AudioSource::OnDisable() { Stop(); }

void AudioSource::Record(const AudioClip& played, float playedVolume, bool oneShot) const {
    AudioLogEntry entry;
    entry.source = sceneObject()->name();
    entry.clip = played.name();
    entry.volume = playedVolume;
    entry.pitch = _pitch;
    entry.loop = loop && !oneShot;
    entry.oneShot = oneShot;
    entry.position = transform()->position();
    entry.frame = Time::frameCount();
    AudioLog::Record(std::move(entry));
}

}  // namespace Engine
