// MultiAudioSource: the positional sound of scene objects and actors. Its platform source lives under the split-
// screen audio manager and follows the nearest listener's view; the component is enabled only while it sounds.
#pragma once

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class MultiSoundBank;

class MultiAudioSource : public Engine::Behaviour {
public:
    Engine::Ref<Engine::AudioSource> _audioSource;
    bool _playOnStart = false;
    Engine::Ref<Engine::AudioClip> _clip;
    bool _loop = false;
    int _priority = 128;
    float _volume = 1;
    float _pitch = 1;
    float _dopplerLevel = 1;
    Engine::AudioRolloffMode _rolloffMode = Engine::AudioRolloffMode::Linear;
    float _minDistance = 1;
    float _panLevel = 1;  // the source's spatial blend: 1 fully positional
    float _spread = 0;
    float _maxDistance = 500;  // audible range; also the radius of a static loop's trigger sphere
    float _timeBeforeDisable = 0;  // seconds of game time
    int _soundLayer = -1;
    float _volumeAdjustment = 1;
    // The object is marked static in the scene: a looping one gets a trigger sphere that switches it on and off.
    bool _static = false;

    Engine::AudioClip* clip() const { return _clip.get(); }
    void clip(Engine::AudioClip* value);
    bool loop() const { return _loop; }
    void loop(bool value);
    int priority() const { return _priority; }
    void priority(int value);
    float volume() const { return _volume; }
    void volume(float value);
    float pitch() const { return _pitch; }
    void pitch(float value);
    float volumeAdjustment() const { return _volumeAdjustment; }
    void volumeAdjustment(float value);
    float dopplerLevel() const { return _dopplerLevel; }
    void dopplerLevel(float value);
    Engine::AudioRolloffMode rolloffMode() const { return _rolloffMode; }
    void rolloffMode(Engine::AudioRolloffMode value);
    float minDistance() const { return _minDistance; }
    void minDistance(float value);
    float maxDistance() const { return _maxDistance; }
    void maxDistance(float value);
    float panLevel() const { return _panLevel; }
    void panLevel(float value);
    float spread() const { return _spread; }
    void spread(float value);
    bool isPlaying() const;

    void Play();
    void Stop();
    void Pause();
    void PlayOneShot(Engine::AudioClip* oneShot, float volumeScale = 1);
    // A clip of the bank at its volume and a pitch of its range; the bank asked again within the frame it started
    // adds no second copy.
    void PlayOneShot(const MultiSoundBank& bank);
    void UpdatePosition();
    void CreateAudioSource();
    void SetupAudioParameters();

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTriggerEnter(Engine::Collider* other) override;
    void OnTriggerStay(Engine::Collider* other) override;
    void OnTriggerExit(Engine::Collider* other) override;

private:
    // A one-shot of the clip, whether asked for alone or picked from a bank (the census of acts counts the ask).
    void PlayClipOnce(Engine::AudioClip* oneShot, float volumeScale);
    // Volume x adjustment x the effect level: what every start of a sound sets.
    void ApplyPlayingVolume();
    void TriggerEntered();

    // The banks whose sound this source started in frame `_banksFrame`, for PlayOneShot of a bank (only compared).
    std::vector<const MultiSoundBank*> _banksThisFrame;
    int _banksFrame = -1;
};
