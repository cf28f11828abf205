// Animation: the clip animation player: named clip states over clips, played over time or set by hand, and sampled
// onto the bones of its object's hierarchy.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace Engine {

enum class AnimationBlendMode { Blend, Additive };
// Its member names, for the tables of the types that store it.
EnumInfo DescribeEnum(AnimationBlendMode);

// One clip state of a player. Its time is kept exactly as set (never wrapped); the wrap mode applies when the
// state is sampled. Code that keeps a state across calls that may remove it holds weak_from_this().
class AnimationState : public std::enable_shared_from_this<AnimationState> {
public:
    std::string name;
    Ref<AnimationClip> clip;
    bool enabled = false;  // playing, and sampled
    float time = 0;        // seconds, as last set or advanced
    float speed = 1;
    float weight = 1;
    int layer = 0;  // higher layers receive weight first
    WrapMode wrapMode = WrapMode::Default;
    AnimationBlendMode blendMode = AnimationBlendMode::Blend;

    float length() const;
    // time / length; 0 for a clip of no length. Setting it sets time = value * length.
    float normalizedTime() const;
    void normalizedTime(float value);
    WrapMode EffectiveWrapMode() const;
    // The time the clip is sampled at: looped, ping-ponged or clamped into 0..length by the wrap mode.
    float WrappedTime() const;

    // Restricts the state to the bone (and, when recursive, all its descendants). No mixing bones: every bone.
    void AddMixingTransform(Transform* bone, bool recursive = true);
    void RemoveMixingTransform(Transform* bone);
    const std::vector<Ref<Transform>>& mixingTransforms() const { return _mixing; }

private:
    friend class Animation;
    std::vector<Ref<Transform>> _mixing;
    // Fades started by CrossFade or Blend, advanced by automatic playback.
    float _fadeTarget = 0;
    float _fadeRate = 0;  // weight per second; 0: no fade
    bool _stopWhenFaded = false;
    // Which of the player's bones each of the clip's tracks writes; rebuilt when the bones or the clip change.
    struct Binding {
        int bone;
        int track;
    };
    std::vector<Binding> _bindings;
    std::uint64_t _bindingVersion = 0;
    const AnimationClip* _boundClip = nullptr;
    std::size_t _boundTrackCount = 0;
};

// What one state looked like when the player sampled: tests read the player's sample log.
struct AnimationStateSnapshot {
    std::string name;
    bool enabled = false;
    float time = 0;
    float normalizedTime = 0;
    float speed = 0;
    float weight = 0;
    int layer = 0;
    AnimationBlendMode blendMode = AnimationBlendMode::Blend;
    WrapMode wrapMode = WrapMode::Default;
    int mixingTransforms = 0;
};

// Sampling, per bone (a transform under the player's object named by a track of one of its clips):
//  - non-additive enabled states of positive weight that write the bone take weight from the highest layer down:
//    each layer takes at most what is left of 1, shared out in proportion to its states' weights; a total below 1
//    is scaled up to 1. Positions are weighted sums, rotations weighted and normalised sums (same hemisphere);
//  - additive states (lowest layer first) then add weight * (value(t) - value(0)), rotations slerped from identity;
//  - a bone that no enabled state writes returns to its bind pose (its pose when the player first bound it), so
//    sampled poses never compound.
// With automatic playback on, the player's Update advances the enabled states, runs fades, fires the clips' events
// as messages to its object (no receiver required), stops clips played once at their end, and samples. Switched
// off, nothing moves or samples unless asked.
class Animation : public Behaviour {
public:
    Ref<AnimationClip> clip;        // the default clip
    // The clips the player holds from the start, each as a state under the clip's own name (a scene lists them
    // from clip files); the default clip need not be among them.
    std::vector<Ref<AnimationClip>> clips;
    bool playAutomatically = true;  // play the default clip when the component goes live
    bool automaticPlayback = true;  // advance and sample in Update
    int sampleLogLimit = 0;  // snapshots kept (the oldest go first), for a test or a debug tool; the count runs on

    // Adds a state playing the clip under the name (the clip's own name when empty); replaces one of that name.
    void AddClip(AnimationClip* clip, std::string name = {});
    // Removes the state of that name only; other states of the same clip stay. An unknown name does nothing.
    void RemoveClip(std::string_view name);
    AnimationState* operator[](std::string_view name) { return GetState(name); }
    AnimationState* GetState(std::string_view name) const;
    // The clip of the state of that name; null when there is none.
    AnimationClip* GetClip(std::string_view name) const;
    // The states in order, read as references (a plain range: clang 14's ranges reject libstdc++ 12's views).
    class StateRange {
    public:
        using Inner = std::vector<std::shared_ptr<AnimationState>>::const_iterator;
        class iterator {
        public:
            explicit iterator(Inner at) : _at(at) {}
            const AnimationState& operator*() const { return **_at; }
            iterator& operator++() {
                ++_at;
                return *this;
            }
            bool operator==(const iterator& other) const { return _at == other._at; }
            bool operator!=(const iterator& other) const { return _at != other._at; }

        private:
            Inner _at;
        };
        StateRange(Inner first, Inner last) : _first(first), _last(last) {}
        iterator begin() const { return iterator(_first); }
        iterator end() const { return iterator(_last); }

    private:
        Inner _first, _last;
    };
    StateRange states() const { return StateRange(_states.begin(), _states.end()); }
    int GetClipCount() const { return static_cast<int>(_states.size()); }

    // Plays the state from its start at full weight, stopping the others of its layer. False when there is no
    // such state.
    bool Play(std::string_view name);
    // Plays the default clip.
    bool Play();
    // Fades the state in to weight 1 over fadeLength seconds and the others of its layer out, stopping them when
    // they reach 0. A fade of no length plays at once.
    bool CrossFade(std::string_view name, float fadeLength = 0.3f);
    // Fades the state's weight toward targetWeight over fadeLength seconds, leaving the others alone.
    bool Blend(std::string_view name, float targetWeight = 1, float fadeLength = 0.3f);
    void Stop();
    void Stop(std::string_view name);
    bool isPlaying() const;
    bool IsPlaying(std::string_view name) const;

    // Writes every enabled state onto the bones now (see above) and logs a snapshot of every state.
    void Sample();
    int sampleCount() const { return _sampleCount; }
    const std::deque<std::vector<AnimationStateSnapshot>>& sampleLog() const { return _sampleLog; }
    // Finds the bones again (and takes their current poses as the bind poses), as after a change of hierarchy.
    void RebindBones();

    static const TypeInfo& Type();

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    struct Bone {
        Ref<Transform> transform;
        Vector3 bindPosition{0.0f};
        Quaternion bindRotation = QuaternionIdentity;
        // Accumulators of one sample.
        Vector3 position{0.0f};
        Quaternion rotation{0.0f, 0.0f, 0.0f, 0.0f};
        float total = 0;
        float remaining = 1;
        Vector3 layerPosition{0.0f};
        Quaternion layerRotation{0.0f, 0.0f, 0.0f, 0.0f};
        float layerWeight = 0;
        bool written = false;
    };

    static void ClearFade(AnimationState& state);
    void Advance(AnimationState& state, float delta);
    void FireEvents(const AnimationState& state, float from, float to);
    void BindBones();
    void Bind(AnimationState& state);
    void FlushLayer(Bone& bone);
    void LogSample();

    std::vector<std::shared_ptr<AnimationState>> _states;
    std::vector<Bone> _bones;
    bool _bonesBound = false;
    std::uint64_t _bonesVersion = 1;
    std::vector<AnimationState*> _order;  // scratch: the states of one sample
    int _sampleCount = 0;
    std::deque<std::vector<AnimationStateSnapshot>> _sampleLog;
};

}  // namespace Engine
