// The clip animation player: its states, automatic playback with fades and events, and sampling onto the bones.
#include "engine/animation/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"

namespace Engine {

namespace {

// Keeps a list of named clip states and turns them into bone poses. Play, CrossFade, Blend and
// Stop only change a state's flags, time, weight and fade fields; the bones move when Sample runs.
// With automatic playback on, Update advances the enabled states, which runs their fades and fires
// their events, and then samples once. Sample sorts the contributing states, binds their tracks to
// a bone table they all share, sums poses layer by layer, adds the additive states and writes the
// transforms. States refer to bones by index into that table, so _bonesVersion marks when those
// indices go stale.
constexpr int MaxEventCycles = 16;  // loops of one clip whose events one frame's advance may fire

// Searches depth first, starting with the root itself, so when several objects share a name the
// first one met in child order wins.
Transform* FindBone(Transform* root, std::string_view boneName) {
    if (root->sceneObject()->name() == boneName) return root;
    for (Transform* child : root->children())
        if (Transform* found = FindBone(child, boneName)) return found;
    return nullptr;
}

// Leaves out the bone itself; AddMixingTransform adds that one.
void CollectDescendants(Transform* bone, std::vector<Ref<Transform>>& into) {
    for (Transform* child : bone->children()) {
        into.emplace_back(child);
        CollectDescendants(child, into);
    }
}

}  // namespace

// Leaves the weight where the fade had brought it. The old target may stay, because Advance reads
// it only while the rate is above 0.
void Animation::ClearFade(AnimationState& state) {
    state._fadeRate = 0;
    state._stopWhenFaded = false;
}

const TypeInfo& Animation::Type() {
    static const auto info = TypeInfo::Define<Animation, Behaviour>("Animation")
                                 .Field("clip", &Animation::clip)
                                 .Field("clips", &Animation::clips)
                                 .Field("playAutomatically", &Animation::playAutomatically)
                                 .Field("automaticPlayback", &Animation::automaticPlayback);
    return info;
}

float AnimationState::length() const {
    const AnimationClip* c = clip.get();
    return c ? c->length : 0;
}

float AnimationState::normalizedTime() const {
    const float l = length();
    return l > 0 ? time / l : 0.0f;
}

void AnimationState::normalizedTime(float value) {
    const float l = length();
    time = l > 0 ? value * l : 0.0f;
}

// The state's own mode wins, then the clip's, and Once is the last resort, so callers never see
// Default.
WrapMode AnimationState::EffectiveWrapMode() const {
    if (wrapMode != WrapMode::Default) return wrapMode;
    const AnimationClip* c = clip.get();
    return c && c->wrapMode != WrapMode::Default ? c->wrapMode : WrapMode::Once;
}

float AnimationState::WrappedTime() const {
    const float l = length();
    // Written as a negated test so that a length that is not a number also ends here, before it
    // can reach fmod.
    if (!(l > 0) || !std::isfinite(time)) return 0;
    switch (EffectiveWrapMode()) {
        case WrapMode::Loop: {
            // fmod keeps the sign of the time, so a negative result is moved up by one length:
            // with length 2, time -0.5 gives 1.5.
            float t = std::fmod(time, l);
            return t < 0 ? t + l : t;
        }
        case WrapMode::PingPong: {
            // One full cycle is there and back, twice the length. With length 2, time 3 is on the
            // way back and gives 1, and time 5 gives 1 on the way out again. A negative time
            // mirrors the positive one.
            float t = std::fmod(std::fabs(time), 2 * l);
            return t > l ? 2 * l - t : t;
        }
        // Once and ClampForever sample alike; they differ in Advance, which stops only a Once
        // state at its end.
        default:
            return std::clamp(time, 0.0f, l);
    }
}

void AnimationState::AddMixingTransform(Transform* bone, bool recursive) {
    FAIL_IF(!bone, "AddMixingTransform: no bone");
    _mixing.emplace_back(bone);
    if (recursive) CollectDescendants(bone, _mixing);
    // The player's version starts at 1 and only rises, so 0 never matches it and the next Bind
    // applies the new mixing list.
    _bindingVersion = 0;
}

// Takes out this bone only; descendants added with it stay in the list. Once the list is empty the
// state writes every bone its tracks find.
void AnimationState::RemoveMixingTransform(Transform* bone) {
    std::erase_if(_mixing, [bone](const Ref<Transform>& t) { return t.get() == bone; });
    _bindingVersion = 0;
}

void Animation::AddClip(AnimationClip* newClip, std::string name) {
    FAIL_IF(!newClip, "AddClip: no clip");
    if (name.empty()) name = newClip->name();
    auto state = std::make_shared<AnimationState>();
    state->name = std::move(name);
    state->clip = newClip;
    for (auto& existing : _states)
        if (existing->name == state->name) {
            // The new state takes the old one's place in the order but none of its settings: it
            // starts disabled, at time 0, on layer 0. A plain pointer to the old state is no
            // longer valid unless something else shares its ownership.
            existing = std::move(state);
            return;
        }
    _states.push_back(std::move(state));
}

void Animation::RemoveClip(std::string_view name) {
    for (auto it = _states.begin(); it != _states.end(); ++it)
        if ((*it)->name == name) {
            // An Update in progress holds its own shared pointers, so a state removed by an
            // event's receiver lives until that Update ends.
            _states.erase(it);
            return;
        }
}

AnimationState* Animation::GetState(std::string_view name) const {
    for (const auto& s : _states)
        if (s->name == name) return s.get();
    return nullptr;
}

AnimationClip* Animation::GetClip(std::string_view name) const {
    const AnimationState* state = GetState(name);
    return state ? state->clip.get() : nullptr;
}

bool Animation::Play(std::string_view name) {
    AnimationState* state = GetState(name);
    if (!state) {
        Debug::LogWarning("The animation state " + std::string(name) + " could not be played because it does not exist");
        return false;
    }
    // The loop also switches off the state about to play, which drops any fade it was in; it is
    // switched on again below. The others keep their time and weight, unlike after Stop.
    for (auto& s : _states) {
        if (s->layer != state->layer) continue;
        s->enabled = false;
        ClearFade(*s);
    }
    state->enabled = true;
    state->time = 0;
    state->weight = 1;
    return true;
}

// Adds a state for the default clip on first use. If a state of that name already exists, it is
// played with the settings it has.
bool Animation::Play() {
    AnimationClip* c = clip.get();
    if (!c) return false;
    if (!GetState(c->name())) AddClip(c);
    return Play(c->name());
}

bool Animation::CrossFade(std::string_view name, float fadeLength) {
    AnimationState* state = GetState(name);
    // Play finds no such state either, so it logs the warning and returns false.
    if (!state) return Play(name);
    if (!(fadeLength > 0)) return Play(name);
    for (auto& s : _states) {
        if (s.get() == state || s->layer != state->layer || !s->enabled) continue;
        s->_fadeTarget = 0;
        // The rate is for a whole unit of weight. With a fadeLength of 0.5 it is 2 per second, so
        // a state at weight 1 is gone after 0.5 seconds and one at 0.5 after 0.25.
        s->_fadeRate = 1 / fadeLength;
        s->_stopWhenFaded = true;
    }
    // A state already playing is not restarted: it keeps its time and fades up from its present
    // weight, so fading back to it causes no jump.
    if (!state->enabled) {
        state->enabled = true;
        state->time = 0;
        state->weight = 0;
    }
    state->_fadeTarget = 1;
    state->_fadeRate = 1 / fadeLength;
    // The state may have been fading out from an earlier CrossFade; with the flag left set, it
    // would stop on reaching full weight.
    state->_stopWhenFaded = false;
    return true;
}

bool Animation::Blend(std::string_view name, float targetWeight, float fadeLength) {
    AnimationState* state = GetState(name);
    FAIL_IF_V(!state, false, "Blend: no animation state " + std::string(name));
    if (!state->enabled) {
        state->enabled = true;
        state->time = 0;
        state->weight = 0;
    }
    if (!(fadeLength > 0)) {
        state->weight = targetWeight;
        ClearFade(*state);
        return true;
    }
    state->_fadeTarget = targetWeight;
    state->_fadeRate = 1 / fadeLength;
    // A state blended to 0 stays enabled: its time runs on and its events fire, though Sample
    // passes it over until its weight is above 0.
    state->_stopWhenFaded = false;
    return true;
}

// Touches no bone. They return to their bind poses at the next Sample, which finds no enabled
// state writing them.
void Animation::Stop() {
    for (auto& s : _states) {
        s->enabled = false;
        s->time = 0;
        ClearFade(*s);
    }
}

void Animation::Stop(std::string_view name) {
    if (AnimationState* s = GetState(name)) {
        s->enabled = false;
        s->time = 0;
        ClearFade(*s);
    }
}

bool Animation::isPlaying() const {
    return std::any_of(_states.begin(), _states.end(), [](const auto& s) { return s->enabled; });
}

bool Animation::IsPlaying(std::string_view name) const {
    const AnimationState* s = GetState(name);
    return s && s->enabled;
}

void Animation::Awake() {
    for (const Ref<AnimationClip>& listed : clips) {
        AnimationClip* c = listed.get();
        // When two listed clips share a name, the first one gets the state and the later one is
        // passed over.
        if (!c || GetState(c->name())) continue;
        // A clip file is outside input: its keys are put in order (and bad ones dropped) before anything samples it.
        if (!c->Settle())
            Debug::LogWarning("The animation clip " + c->name() +
                              " was put in order: keys or events out of order or not numbers");
        AddClip(c);
    }
}

void Animation::OnEnable() {
    if (playAutomatically && clip) Play();
}

void Animation::Update() {
    if (!automaticPlayback) return;
    const float delta = Time::deltaTime();
    // Over a copy: an event's receiver may add or remove states.
    const std::vector<std::shared_ptr<AnimationState>> states = _states;
    // enabled is read at each state's turn, so a state stopped by an earlier state's event is not
    // advanced this frame.
    for (const auto& s : states)
        if (s->enabled) Advance(*s, delta);
    // Sampling waits until all states have advanced, so one pose never mixes old and new times.
    // The test is needed because an event's receiver may have destroyed this component.
    if (!isDestroyed()) Sample();
}

void Animation::Advance(AnimationState& state, float delta) {
    if (state._fadeRate > 0) {
        const float step = state._fadeRate * delta;
        // Landing on the target once it is within one step prevents overshoot. With rate 4 and
        // delta 0.1 the step is 0.4, and a weight fading in from 0 goes 0.4, 0.8, 1.
        if (std::fabs(state._fadeTarget - state.weight) <= step) {
            state.weight = state._fadeTarget;
            // Read before ClearFade, which resets the flag.
            const bool stop = state._stopWhenFaded;
            ClearFade(state);
            if (stop) {
                state.enabled = false;
                state.time = 0;
                return;
            }
        } else {
            state.weight += state.weight < state._fadeTarget ? step : -step;
        }
    }
    const float from = state.time;
    state.time += delta * state.speed;
    // Events fire before the end test, so those in the last stretch are not lost. The test then
    // reads the time afresh: a receiver that plays this same state again sets it to 0, and the
    // state is not stopped.
    FireEvents(state, from, state.time);
    const float l = state.length();
    // A clip played once stops when it reaches its end (or its start, played backwards).
    if (state.EffectiveWrapMode() == WrapMode::Once && (state.time >= l || state.time < 0)) {
        state.enabled = false;
        state.time = 0;
    }
}

void Animation::FireEvents(const AnimationState& state, float from, float to) {
    const AnimationClip* c = state.clip.get();
    const float l = state.length();
    // Events fire only while time moves forward; a state that stands still or plays backwards
    // sends none.
    if (!c || c->events.empty() || !(l > 0) || !(to > from)) return;
    const std::vector<AnimationEvent> events = c->events;  // a receiver may change the clip
    const WrapMode mode = state.EffectiveWrapMode();
    auto fire = [this](const AnimationEvent& e) {
        // Tested before every message, since the receiver of an earlier one may have destroyed the
        // player or its object.
        if (!isDestroyed() && !sceneObject()->isDestroyed())
            sceneObject()->SendMessage(e.functionName, e.stringParameter, SendMessageOptions::DontRequireReceiver);
    };
    if (mode == WrapMode::Loop || mode == WrapMode::PingPong) {
        // Each k is one pass through the clip, and an event's time is shifted by k lengths to
        // compare with the unwrapped time. With length 2, a move from 3.5 to 4.5 covers k = 1 and
        // 2, and an event at 0.25 fires once, at 4.25.
        const float first = std::floor(from / l);
        // Bounds the work when a very short clip or a long frame spans many loops; events of later
        // loops in that advance are dropped.
        const float last = std::min(std::floor(to / l), first + MaxEventCycles);
        for (float k = first; k <= last; ++k)
            for (const AnimationEvent& e : events) {
                const float at = k * l + e.time;
                // The window includes its start and leaves out its end. The next advance starts
                // where this one ended, so an event on the border fires once.
                if (at >= from && at < to) fire(e);
            }
        return;
    }
    for (const AnimationEvent& e : events) {
        // With length 2, an event at 2 lies outside the window from 1.9 to 2. This case fires it
        // on the advance that lands on the end, before a Once state is stopped.
        const bool atEnd = e.time >= l && from < l && to >= l;
        if ((e.time >= from && e.time < to) || atEnd) fire(e);
    }
}

void Animation::RebindBones() {
    _bones.clear();
    // Makes the indices held by every state stale; without it they would point into the emptied
    // table.
    ++_bonesVersion;
}

// Needs a state with a clip, which Sample makes sure of. Rebuilds the track-to-bone pairs only
// when the bone table, the clip or its track count has changed, since the search by name is too
// slow to repeat for each sample.
void Animation::Bind(AnimationState& state) {
    const AnimationClip* c = state.clip.get();
    if (state._bindingVersion == _bonesVersion && state._boundClip == c && state._boundTrackCount == c->tracks.size())
        return;
    state._bindings.clear();
    Transform* root = sceneObject()->transform();
    for (std::size_t i = 0; i < c->tracks.size(); ++i) {
        const std::string& boneName = c->tracks[i].bone;
        int index = -1;
        // The table is searched before the hierarchy so that states writing the same bone share
        // one entry. That entry also keeps the bind pose taken before any sample moved the bone.
        for (std::size_t b = 0; b < _bones.size(); ++b)
            if (Transform* t = _bones[b].transform.get(); t && t->sceneObject()->name() == boneName) {
                index = static_cast<int>(b);
                break;
            }
        if (index < 0) {
            Transform* found = FindBone(root, boneName);
            // A track whose bone is not in the hierarchy gets no binding and is ignored until the
            // next rebuild.
            if (!found) continue;
            Bone bone;
            bone.transform = found;
            bone.bindPosition = found->localPosition();
            bone.bindRotation = found->localRotation();
            _bones.push_back(bone);
            index = static_cast<int>(_bones.size() - 1);
        }
        // The filter comes after the bone has joined the table, so a bone masked out here is still
        // written by Sample, with its bind pose if no other state moves it.
        if (!state._mixing.empty()) {
            const Transform* t = _bones[index].transform.get();
            const bool mixed = std::any_of(state._mixing.begin(), state._mixing.end(),
                                           [t](const Ref<Transform>& m) { return m.get() == t; });
            if (!mixed) continue;
        }
        // An index, not a pointer, because the table may reallocate as later tracks add bones.
        state._bindings.push_back({index, static_cast<int>(i)});
    }
    state._bindingVersion = _bonesVersion;
    state._boundClip = c;
    state._boundTrackCount = c->tracks.size();
}

// Moves the finished layer's sums into the bone's total and empties them for the next layer.
// Weights 0.5 and 1 make 1.5; with 1 remaining, take is 1 and scale 2/3, so the states count 1/3
// and 2/3. A top layer of weight 0.25 would leave 0.75 for those below.
void Animation::FlushLayer(Bone& bone) {
    if (!(bone.layerWeight > 0)) return;
    const float take = std::min(bone.layerWeight, bone.remaining);
    const float scale = take / bone.layerWeight;
    bone.position += bone.layerPosition * scale;
    Quaternion r = bone.layerRotation;
    // q and -q are the same rotation, but summed with opposite signs they would cancel, so the
    // sign nearer the running sum is used.
    if (Dot(bone.rotation, r) < 0) r = -r;
    bone.rotation = bone.rotation + r * scale;
    bone.total += take;
    bone.remaining -= take;
    bone.layerWeight = 0;
    bone.layerPosition = Vector3Zero;
    bone.layerRotation = Quaternion{0.0f, 0.0f, 0.0f, 0.0f};
}

void Animation::Sample() {
    _order.clear();
    for (const auto& s : _states)
        if (s->enabled && s->weight > 0 && s->clip.get()) _order.push_back(s.get());
    // Non-additive states first, highest layer first; then additive states, lowest layer first.
    std::stable_sort(_order.begin(), _order.end(), [](const AnimationState* a, const AnimationState* b) {
        const bool aAdd = a->blendMode == AnimationBlendMode::Additive;
        const bool bAdd = b->blendMode == AnimationBlendMode::Additive;
        // True when only b is additive. Sample's two loops rely on this split, and the first also
        // needs states of one layer to stand together.
        if (aAdd != bAdd) return bAdd;
        return aAdd ? a->layer < b->layer : a->layer > b->layer;
    });
    // All binding comes before the reset below, because Bind may add bones and their accumulators
    // must be cleared too.
    for (AnimationState* s : _order) Bind(*s);
    for (Bone& bone : _bones) {
        bone.position = Vector3Zero;
        // All zeros rather than identity: this is the start of a sum, and identity would pull
        // every blend toward no rotation.
        bone.rotation = Quaternion{0.0f, 0.0f, 0.0f, 0.0f};
        bone.total = 0;
        bone.remaining = 1;
        bone.layerWeight = 0;
        bone.layerPosition = Vector3Zero;
        bone.layerRotation = Quaternion{0.0f, 0.0f, 0.0f, 0.0f};
    }

    std::size_t i = 0;
    bool anyLayer = false;
    int currentLayer = 0;
    for (; i < _order.size() && _order[i]->blendMode != AnimationBlendMode::Additive; ++i) {
        const AnimationState& s = *_order[i];
        // A change of layer means the previous one is complete, and its weight must be taken
        // before the lower layer adds to the same accumulators.
        if (anyLayer && s.layer != currentLayer)
            for (Bone& bone : _bones) FlushLayer(bone);
        anyLayer = true;
        currentLayer = s.layer;
        const AnimationClip* c = s.clip.get();
        const float t = s.WrappedTime();
        for (const auto& binding : s._bindings) {
            Vector3 p;
            Quaternion r;
            c->tracks[binding.track].Sample(t, p, r);
            Bone& bone = _bones[binding.bone];
            // The first state of a layer aligns its sign with the higher layers' sum, later ones
            // with their own layer's.
            const Quaternion& reference = bone.layerWeight > 0 ? bone.layerRotation : bone.rotation;
            if (Dot(reference, r) < 0) r = -r;
            bone.layerWeight += s.weight;
            bone.layerPosition += p * s.weight;
            bone.layerRotation = bone.layerRotation + r * s.weight;
        }
    }
    for (Bone& bone : _bones) {
        // The last layer has no successor to trigger its flush in the loop above.
        FlushLayer(bone);
        if (bone.total > 0) {
            // Scales a partial total up to full: a lone state of weight 0.25 summed a quarter of
            // its position, and dividing by 0.25 restores it. Normalising does the same for the
            // rotation.
            bone.position /= bone.total;
            bone.rotation = Normalize(bone.rotation);
        } else {
            bone.position = bone.bindPosition;
            bone.rotation = bone.bindRotation;
        }
    }
    // Goes on from the index where the first loop stopped. It must follow the division above, or
    // the offsets would be scaled by the base weights too.
    for (; i < _order.size(); ++i) {
        const AnimationState& s = *_order[i];
        const AnimationClip* c = s.clip.get();
        const float t = s.WrappedTime();
        for (const auto& binding : s._bindings) {
            Vector3 p, p0;
            Quaternion r, r0;
            c->tracks[binding.track].Sample(t, p, r);
            c->tracks[binding.track].Sample(0, p0, r0);
            Bone& bone = _bones[binding.bone];
            bone.position += (p - p0) * s.weight;
            // Inverse(r0) * r is the turn since the clip's start. Being unclamped, the slerp lets
            // a weight above 1 exaggerate it.
            bone.rotation = Normalize(bone.rotation * SlerpUnclamped(QuaternionIdentity, Inverse(r0) * r, s.weight));
        }
    }
    // A bone whose transform is gone is skipped but keeps its entry, so the indices in the
    // bindings stay right.
    for (Bone& bone : _bones)
        if (Transform* t = bone.transform.get()) {
            t->localPosition(bone.position);
            t->localRotation(bone.rotation);
        }
    LogSample();
}

void Animation::LogSample() {
    ++_sampleCount;
    // Setting the limit to 0 or less also discards the snapshots already kept.
    if (sampleLogLimit <= 0) {
        _sampleLog.clear();
        return;
    }
    // A full log takes its oldest snapshot for the new one, names and all, so a steady log allocates nothing.
    std::vector<AnimationStateSnapshot> snapshot;
    if (!_sampleLog.empty() && static_cast<int>(_sampleLog.size()) >= sampleLogLimit) {
        snapshot = std::move(_sampleLog.front());
        _sampleLog.pop_front();
    }
    // Every state is recorded, disabled ones included, with its raw time and its own wrap mode
    // rather than the wrapped time and effective mode used for sampling.
    snapshot.resize(_states.size());
    for (std::size_t i = 0; i < _states.size(); ++i) {
        const auto& s = *_states[i];
        AnimationStateSnapshot& to = snapshot[i];
        to.name = s.name;
        to.enabled = s.enabled;
        to.time = s.time;
        to.normalizedTime = s.normalizedTime();
        to.speed = s.speed;
        to.weight = s.weight;
        to.layer = s.layer;
        to.blendMode = s.blendMode;
        to.wrapMode = s.wrapMode;
        to.mixingTransforms = static_cast<int>(s._mixing.size());
    }
    _sampleLog.push_back(std::move(snapshot));
    while (static_cast<int>(_sampleLog.size()) > sampleLogLimit) _sampleLog.pop_front();
}

}  // namespace Engine
