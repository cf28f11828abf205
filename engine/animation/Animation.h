// Animation: the clip animation player: named clip states that play over time. Headless: nothing is sampled onto
// bones yet; the states' times and playing flags follow the clock.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace Engine {

struct AnimationState {
    std::string name;
    Ref<AnimationClip> clip;
    float time = 0;   // seconds, as last set or advanced
    float speed = 1;
    float weight = 1;
    bool enabled = false;  // playing
    WrapMode wrapMode = WrapMode::Default;

    float length() const;
    WrapMode EffectiveWrapMode() const;
};

class Animation : public Behaviour {
public:
    Ref<AnimationClip> clip;       // the default clip
    bool playAutomatically = true;  // play the default clip when the component goes live

    // Adds a state playing the clip under the name (the clip's own name when empty); replaces one of that name.
    void AddClip(AnimationClip* clip, std::string name = {});
    void RemoveClip(std::string_view name);
    AnimationState* operator[](std::string_view name);
    AnimationState* GetState(std::string_view name);
    const std::vector<AnimationState>& states() const { return _states; }
    int GetClipCount() const { return static_cast<int>(_states.size()); }

    // Plays the state from its start, stopping the others. False when there is no such state.
    bool Play(std::string_view name);
    // Plays the default clip.
    bool Play();
    void Stop();
    void Stop(std::string_view name);
    bool isPlaying() const;
    bool IsPlaying(std::string_view name) const;

    static const TypeInfo& Type();

protected:
    void OnEnable() override;
    void Update() override;

private:
    std::vector<AnimationState> _states;
};

}  // namespace Engine
