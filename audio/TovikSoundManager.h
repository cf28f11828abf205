// TovikSoundManager: the game's channel-pool mixer. A fixed pool of channels, cloned from one template, plays every
// effect and music; the music and effect levels live in the service kit and are read from it whenever applied, and
// fades run on the real-time clock.
#pragma once

#include <memory>
#include <vector>

#include "audio/AudioChannel.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "framework/SingletonBehaviour.h"

class SoundBank;

class TovikSoundManager : public SingletonBehaviour<TovikSoundManager> {
public:
    // One running fade of a source's output volume toward level x target.
    class FadeInfo {
    public:
        Engine::Ref<Engine::AudioSource> m_source;
        AudioChannelPtr m_channel;
        float m_targetVolume = 0;  // before the level
        float m_fadeSpeed = 1;     // volume per second of real time
        bool m_freeOnCompletion = false;
        bool m_isMusic = false;
    };
    using FadeInfoPtr = std::shared_ptr<FadeInfo>;

    int m_numberOfChannels = 32;
    Engine::Ref<Engine::SceneObject> m_channelTemplate;
    Engine::Ref<Engine::AudioClip> m_buttonClickSound;

    std::vector<AudioChannelPtr> m_freeChannels;
    std::vector<AudioChannelPtr> m_usedChannels;
    std::vector<AudioChannelPtr> m_channelsToFree;
    std::vector<AudioChannelPtr> m_musicChannels;
    std::vector<AudioChannelPtr> m_externalSources;
    std::vector<FadeInfoPtr> m_fadingChannels;
    std::vector<FadeInfoPtr> m_fadingChannelsToFree;

    Engine::Event<float> onSoundLevelChanged;
    Engine::Event<float> onMusicLevelChanged;

    // The kit's levels; setting one stores it in the kit and applies it.
    float MusicLevel() const;
    void MusicLevel(float value);
    float SoundLevel() const;
    void SoundLevel(float value);
    // The same kit values, without applying them.
    float m_baseMusicLevel() const;
    void m_baseMusicLevel(float value);
    float m_baseSoundLevel() const;
    void m_baseSoundLevel(float value);

    AudioChannelPtr PlaySound(Engine::AudioClip* clip);
    AudioChannelPtr PlaySoundAt(Engine::AudioClip* clip, const Engine::Vector3& position, float volume, float pitch,
                                bool loop);
    // With a delay above 0 the clip starts after that many seconds of game time; the channel is taken at once.
    AudioChannelPtr PlaySoundAt(Engine::AudioClip* clip, const Engine::Vector3& position, float volume, float pitch,
                                bool loop, float delay);
    void PlaySoundAt(const AudioChannelPtr& channel, Engine::AudioClip* clip, const Engine::Vector3& position,
                     float volume, float pitch, bool loop);
    void PlayRandomAt(SoundBank& bank, const Engine::Vector3& position, float volume);
    void PlayAt(SoundBank& bank, int index, const Engine::Vector3& position, float volume);
    AudioChannelPtr PlayMusic(Engine::AudioClip* clip, float startVolume, float endVolume, float fadeTime, bool loop);

    FadeInfoPtr FadeChannel(const AudioChannelPtr& channel, float endVolume, float fadeTime);
    void FadeSource(Engine::AudioSource* source, float endVolume, float fadeTime);
    void FadeMusic(const AudioChannelPtr& channel, float endVolume, float fadeTime, bool keepChanelAlive);

    void StopChannel(const AudioChannelPtr& channel);
    void StopAllSounds(bool stopExternal);
    void MuteAllSounds();
    void UnmuteAllSounds();
    void PauseAllEffects();
    void ResumeAllEffects();
    void CancelPausedEffects();
    void PlayButtonClickSound();

    void RegisterExternalSource(Engine::AudioSource* source);
    void DeregisterExternalSource(Engine::AudioSource* source);
    bool IsSourceFading(const Engine::AudioSource* source) const;
    AudioChannelPtr GetFreeChannel();
    static AudioChannelPtr FindChannelFromSource(const std::vector<AudioChannelPtr>& channels,
                                                 const Engine::AudioSource* source);

    void SetNewMusicLevel(float level);
    void SetNewSoundLevel(float level);

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Update() override;

private:
    // The kit's volume handler: the float it is given is ignored; both levels are read from the kit.
    void OnVolumeChanged(float ignored);
    Engine::Enumerator DelayedStart(AudioChannelPtr channel, Engine::Ref<Engine::AudioClip> clip,
                                    Engine::Vector3 position, float volume, float pitch, bool loop, float delay);
    void RecycleFinishedChannels();
    void StepFades();
    void FreeChannelOf(std::vector<AudioChannelPtr>& list, const Engine::AudioSource* source);

    float _defaultMaxDistance = 500;  // the template's audible range, given back to a channel when it is taken
    float _defaultSpatialBlend = 0;   // and its placement, which a split-screen one-shot changes
    float _defaultPanStereo = 0;
};
