// Clip data: events, bone tracks and the sampling of one track.
#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/TypeInfo.h"

namespace Engine {

// Registers the fields of clips, events, keys and tracks, and holds the code that edits, repairs
// and samples them. BoneTrack::Sample finds its keys by binary search, so they must be in
// ascending time. SetTrack sorts the keys it is given and AddEvent inserts in place, while data
// that fills the fields directly needs Settle before it is sampled.
const TypeInfo& AnimationClip::Type() {
    static const auto info = TypeInfo::Define<AnimationClip, DataAsset>("AnimationClip")
                                 .Enum<WrapMode>()
                                 .Field("length", &AnimationClip::length)
                                 .Field("frameRate", &AnimationClip::frameRate)
                                 .Field("wrapMode", &AnimationClip::wrapMode)
                                 .Field("events", &AnimationClip::events)
                                 .Field("tracks", &AnimationClip::tracks);
    return info;
}

const TypeInfo& AnimationEvent::Type() {
    static const auto info = TypeInfo::Define<AnimationEvent>("AnimationEvent")
                                 .Field("time", &AnimationEvent::time)
                                 .Field("functionName", &AnimationEvent::functionName)
                                 .Field("stringParameter", &AnimationEvent::stringParameter);
    return info;
}

const TypeInfo& Keyframe::Type() {
    static const auto info = TypeInfo::Define<Keyframe>("Keyframe")
                                 .Field("time", &Keyframe::time)
                                 .Field("position", &Keyframe::position)
                                 .Field("rotation", &Keyframe::rotation);
    return info;
}

const TypeInfo& BoneTrack::Type() {
    static const auto info =
        TypeInfo::Define<BoneTrack>("BoneTrack").Field("bone", &BoneTrack::bone).Field("keys", &BoneTrack::keys);
    return info;
}

namespace {

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace

// Returns true when no event or key was dropped or moved and the length was usable. Rotations made
// unit do not count as a change. A second call on the result finds nothing more to put right.
bool AnimationClip::Settle() {
    bool settled = true;
    if (!std::isfinite(length) || length < 0) {
        // A length of 0 makes a state's WrappedTime 0, so the clip holds its starting pose.
        length = 0;
        settled = false;
    }
    const auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
    // Times that are not numbers must go before the sort, because they compare false with
    // everything and break the ordering it needs. The erase stands on the right of &=, so it runs
    // even when settled is already false.
    settled &= std::erase_if(events, [](const AnimationEvent& e) { return !std::isfinite(e.time); }) == 0;
    if (!std::is_sorted(events.begin(), events.end(), byTime)) {
        std::stable_sort(events.begin(), events.end(), byTime);
        settled = false;
    }
    for (BoneTrack& track : tracks) {
        // One bad component drops the whole key; sampling then blends across the gap between its
        // neighbours.
        settled &= std::erase_if(track.keys, [](const Keyframe& k) {
                       return !std::isfinite(k.time) || !Finite(k.position) || !Finite(k.rotation);
                   }) == 0;
        for (Keyframe& k : track.keys) {
            // A rotation of no length turns nothing; others are made unit so blends stay rotations.
            k.rotation = Dot(k.rotation, k.rotation) > 0 ? Normalize(k.rotation) : QuaternionIdentity;
        }
        if (!std::is_sorted(track.keys.begin(), track.keys.end(), byTime)) {
            // Stable, so keys at the same time keep their order. That order matters, as Sample
            // treats such a pair as a jump from the first to the second.
            std::stable_sort(track.keys.begin(), track.keys.end(), byTime);
            settled = false;
        }
    }
    return settled;
}

// Outside the keys' range the nearest end key is held, with no extrapolation. A track without keys
// gives zero position and no rotation.
void BoneTrack::Sample(float t, Vector3& position, Quaternion& rotation) const {
    if (keys.empty()) {
        position = Vector3Zero;
        rotation = QuaternionIdentity;
        return;
    }
    if (t <= keys.front().time || keys.size() == 1) {
        position = keys.front().position;
        rotation = keys.front().rotation;
        return;
    }
    if (t >= keys.back().time) {
        position = keys.back().position;
        rotation = keys.back().rotation;
        return;
    }
    // Finds the first key later than t. The returns above leave t after the first key and before
    // the last, so next is neither the beginning nor the end, and prev exists. With keys at 0, 1,
    // 1 and 2, t = 1 takes the second key at 1 as prev, so the jump has already happened.
    auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
    auto prev = next - 1;
    const float span = next->time - prev->time;
    // With keys at 1 and 3, t = 1.5 gives 0.25, a quarter of the way to the next key.
    const float f = span > 0 ? (t - prev->time) / span : 0.0f;
    position = LerpUnclamped(prev->position, next->position, f);
    rotation = Slerp(prev->rotation, next->rotation, f);
}

void AnimationClip::AddEvent(AnimationEvent event) {
    // Needs the events in time order already. The new one goes after those of equal time, so
    // events at one moment fire in the order they were added.
    auto at = std::upper_bound(events.begin(), events.end(), event.time,
                               [](float v, const AnimationEvent& e) { return v < e.time; });
    events.insert(at, std::move(event));
}

void AnimationClip::SetTrack(std::string bone, std::vector<Keyframe> keys) {
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    for (BoneTrack& track : tracks)
        if (track.bone == bone) {
            // Keeps the track's place in the list, so bindings that hold its index stay right and
            // read the new keys.
            track.keys = std::move(keys);
            return;
        }
    // Raises the track count, which tells Animation::Bind to rebuild a state's bindings.
    tracks.push_back(BoneTrack{std::move(bone), std::move(keys)});
}

// The pointer leads into the tracks vector, so it is good only until a track is added or removed.
const BoneTrack* AnimationClip::FindTrack(std::string_view bone) const {
    for (const BoneTrack& track : tracks)
        if (track.bone == bone) return &track;
    return nullptr;
}

}  // namespace Engine
