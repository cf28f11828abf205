// Video playback as data: a clip with a length and a frame size, and a player that prepares it, plays it for its
// length on the unscaled clock and reports each step; it renders into a named render texture and routes its audio
// tracks to audio sources, but decodes and draws nothing.
#pragma once

#include <array>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace Engine {

class AudioSource;
class RenderTexture;
class TypeInfo;

class VideoClip : public DataAsset {
public:
    float length = 1;  // seconds
    int width = 1280;  // pixels
    int height = 720;
    // A clip the device cannot decode reports an error when it is prepared.
    bool decodable = true;

    static const TypeInfo& Type();
};

enum class VideoRenderMode { CameraFarPlane, CameraNearPlane, RenderTexture, MaterialOverride, APIOnly };
enum class VideoAudioOutputMode { None, AudioSource, Direct, APIOnly };

class VideoPlayer : public Behaviour {
public:
    static constexpr int MaxAudioTracks = 8;

    Ref<VideoClip> clip;
    VideoRenderMode renderMode = VideoRenderMode::CameraFarPlane;
    Ref<RenderTexture> targetTexture;
    VideoAudioOutputMode audioOutputMode = VideoAudioOutputMode::Direct;
    bool isLooping = false;

    // Prepares the clip; preparing takes one frame, after which the player either is prepared or has reported an
    // error (no clip, a clip of no length, a clip the device cannot decode).
    void Prepare();
    // Prepares if needed, then plays from the current time once prepared.
    void Play();
    // Stops and forgets the preparation; the time goes back to 0.
    void Stop();

    bool isPrepared() const { return _prepared; }
    bool isPlaying() const { return _playing; }
    double time() const { return _time; }  // seconds into the clip

    // Tracks 0 to MaxAudioTracks - 1; others are ignored (and read as none or off).
    void SetTargetAudioSource(int track, AudioSource* source);
    AudioSource* GetTargetAudioSource(int track) const;
    void EnableAudioTrack(int track, bool enabled);
    bool IsAudioTrackEnabled(int track) const;

    Event<VideoPlayer*> prepareCompleted;
    Event<VideoPlayer*> started;
    Event<VideoPlayer*> loopPointReached;  // the end of the clip, looping or not
    Event<VideoPlayer*, std::string> errorReceived;

    static const TypeInfo& Type();

protected:
    void Update() override;

private:
    void FinishPreparing();

    bool _preparing = false;
    bool _prepared = false;
    bool _wantsToPlay = false;
    bool _playing = false;
    double _time = 0;
    std::array<Ref<AudioSource>, MaxAudioTracks> _audioTargets{};
    std::array<bool, MaxAudioTracks> _audioTrackEnabled{};
};

}  // namespace Engine
