// MultiAudioManager: gives every local player's surroundings to the one real listener. A positional sound is heard
// where it lies relative to the nearest player's listener, carried into the frame of this manager's object.
#pragma once

#include <functional>
#include <vector>

#include "audio/MultiAudioListener.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "framework/SingletonBehaviour.h"

class MultiAudioSource;
class MultiSoundBank;

class MultiAudioManager : public SingletonBehaviour<MultiAudioManager> {
public:
    std::vector<Engine::Ref<MultiAudioListener>> _audioListeners;
    std::vector<Engine::Ref<MultiAudioSource>> _audioSources;
    Engine::Ref<Engine::Transform> _transform;
    float _baseMusicVolume = 1;
    float _gameVolume = 1;

    const std::vector<Engine::Ref<MultiAudioListener>>& listeners() const { return _audioListeners; }
    float gameVolume() const { return _gameVolume; }
    void gameVolume(float value);

    // The first enabled listener of the nearest distance to the point; null when none is enabled.
    MultiAudioListener* NearestListener(const Engine::Vector3& worldPosition) const;
    Engine::Vector3 ConvertWorldToAudioPosition(const Engine::Vector3& worldPosition) const;
    // How far a sound heard by this listener leans to its player's side of the one real listener, -1 left to 1
    // right: 0 for a lone player; in split screen the side of the player's viewport (a full-width viewport of two
    // stacked ones: the top leans right, the bottom left, as the first and second player sit side by side), so
    // each player's sounds come from their half.
    float SplitScreenPan(const MultiAudioListener* listener) const;
    static constexpr float SplitScreenLean = 0.5f;
    void PlayOneShot(Engine::AudioClip* clip, const Engine::Vector3& worldPosition, float volume, float pitch,
                     float maxDistance, float delay);
    void PlayOneShot(const MultiSoundBank& bank, const Engine::Vector3& worldPosition, float maxDistance, float delay);

    void RegisterListener(MultiAudioListener* listener);
    void UnregisterListener(MultiAudioListener* listener);
    void RegisterAudioSource(MultiAudioSource* source);
    void DeregisterAudioSource(MultiAudioSource* source);
    void SetAudioSourcesVolume();
    void OnSoundLevelChanged(float level);
    void EachListener(const std::function<void(MultiAudioListener&)>& action) const;
    void PlayLoopedMusic(Engine::AudioClip* clip, float baseVolume);

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // A one-shot of the clip, whether asked for alone or picked from a bank (the census of acts counts the ask).
    void PlayClipAt(Engine::AudioClip* clip, const Engine::Vector3& worldPosition, float volume, float pitch,
                    float maxDistance, float delay);
};
