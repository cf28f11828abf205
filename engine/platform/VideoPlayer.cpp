// The video player's preparation, playback clock and reports.
#include "engine/platform/VideoPlayer.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/EnumInfo.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/Texture.h"

namespace Engine {

namespace {

// Runs a video player as a small state machine that is moved on once per Update. Prepare and Play
// only set flags; the next Update checks the clip, reports success or an error, and starts
// playback if it is wanted. Later Updates add unscaled time until the clip's length is reached,
// then wrap or stop. Events are raised in the middle of these steps, so the flags are set before
// each report where a handler may call back into the player.
bool ValidTrack(int track) {
    return track >= 0 && track < VideoPlayer::MaxAudioTracks;
}

}  // namespace

void VideoPlayer::Prepare() {
    if (_prepared || _preparing) return;
    _preparing = true;
}

// Playback does not begin here: the wish is kept until Update finds the player prepared, so Play
// may be called before, during or after preparing.
void VideoPlayer::Play() {
    _wantsToPlay = true;
    if (!_prepared) Prepare();
}

// Raises no event, and leaves the audio targets and enabled tracks as they were set.
void VideoPlayer::Stop() {
    _preparing = false;
    _prepared = false;
    _wantsToPlay = false;
    _playing = false;
    _time = 0;
}

void VideoPlayer::SetTargetAudioSource(int track, AudioSource* source) {
    // The range check comes before the cast, since a negative track would turn into a huge index.
    if (ValidTrack(track)) _audioTargets[static_cast<std::size_t>(track)] = source;
}

AudioSource* VideoPlayer::GetTargetAudioSource(int track) const {
    return ValidTrack(track) ? _audioTargets[static_cast<std::size_t>(track)].get() : nullptr;
}

void VideoPlayer::EnableAudioTrack(int track, bool enabled) {
    if (ValidTrack(track)) _audioTrackEnabled[static_cast<std::size_t>(track)] = enabled;
}

bool VideoPlayer::IsAudioTrackEnabled(int track) const {
    return ValidTrack(track) && _audioTrackEnabled[static_cast<std::size_t>(track)];
}

void VideoPlayer::FinishPreparing() {
    // Cleared before any event, so an error handler that calls Play or Prepare again is not turned
    // away by the guard in Prepare and gets a new attempt in the next Update.
    _preparing = false;
    const VideoClip* source = clip.get();
    std::string error;
    if (!source)
        error = "VideoPlayer has no clip to play";
    else if (!std::isfinite(source->length) || source->length <= 0)
        error = "VideoClip " + source->name() + " holds no frames";
    else if (!source->decodable)
        error = "VideoClip " + source->name() + " cannot be decoded on this device";
    if (!error.empty()) {
        _wantsToPlay = false;
        errorReceived.Invoke(this, error);
        return;
    }
    // Set before the event: a handler that calls Play then only records the wish, and playback
    // starts within this same Update.
    _prepared = true;
    prepareCompleted.Invoke(this);
}

void VideoPlayer::Update() {
    if (_preparing) {
        FinishPreparing();
        if (!_prepared) return;
    }
    // Checked again after preparing because a prepareCompleted handler may have called Stop.
    if (!_prepared || !_wantsToPlay) return;
    const VideoClip* source = clip.get();
    if (!source) {
        // The clip reference can become empty after preparing. The state is reset before the
        // report, so the handler sees a stopped player at time 0.
        Stop();
        errorReceived.Invoke(this, "VideoPlayer lost its clip");
        return;
    }
    if (!_playing) {
        _playing = true;
        started.Invoke(this);
        return;  // the first frame shows at the current time
    }
    // The unscaled delta keeps the clip at its own speed when the game's time scale changes.
    _time += Time::unscaledDeltaTime();
    if (_time < source->length) return;
    // Handlers run before the time is wrapped or held, so time() there is at or past the length.
    // isLooping is read afterwards, so a handler can still change it.
    loopPointReached.Invoke(this);
    if (isLooping) {
        // Keeps the overshoot: with a length of 2, a time of 2.5 becomes 0.5. A long frame that
        // reaches 5.5 becomes 1.5 and has still raised the event once.
        _time = std::fmod(_time, static_cast<double>(source->length));
        return;
    }
    // The time rests exactly on the length instead of the overshoot; Stop is what puts it back to
    // 0.
    _time = source->length;
    _playing = false;
    _wantsToPlay = false;
}

const TypeInfo& VideoClip::Type() {
    static const auto info = TypeInfo::Define<VideoClip, DataAsset>("VideoClip")
                                 .Field("length", &VideoClip::length)
                                 .Field("width", &VideoClip::width)
                                 .Field("height", &VideoClip::height)
                                 .Field("decodable", &VideoClip::decodable);
    return info;
}

// Only settings are registered as fields; the playback flags, the time and the audio track arrays
// are not among them.
const TypeInfo& VideoPlayer::Type() {
    static const auto info = TypeInfo::Define<VideoPlayer, Behaviour>("VideoPlayer")
                                 .Enum(EnumInfo::Define<VideoRenderMode>("VideoRenderMode")
                                           .Value("CameraFarPlane", VideoRenderMode::CameraFarPlane)
                                           .Value("CameraNearPlane", VideoRenderMode::CameraNearPlane)
                                           .Value("RenderTexture", VideoRenderMode::RenderTexture)
                                           .Value("MaterialOverride", VideoRenderMode::MaterialOverride)
                                           .Value("APIOnly", VideoRenderMode::APIOnly))
                                 .Enum(EnumInfo::Define<VideoAudioOutputMode>("VideoAudioOutputMode")
                                           .Value("None", VideoAudioOutputMode::None)
                                           .Value("AudioSource", VideoAudioOutputMode::AudioSource)
                                           .Value("Direct", VideoAudioOutputMode::Direct)
                                           .Value("APIOnly", VideoAudioOutputMode::APIOnly))
                                 .Field("clip", &VideoPlayer::clip)
                                 .Field("renderMode", &VideoPlayer::renderMode)
                                 .Field("targetTexture", &VideoPlayer::targetTexture)
                                 .Field("audioOutputMode", &VideoPlayer::audioOutputMode)
                                 .Field("isLooping", &VideoPlayer::isLooping);
    return info;
}

}  // namespace Engine
