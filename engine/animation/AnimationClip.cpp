// Clip data: events, bone tracks and the sampling of one track.
#include "engine/animation/AnimationClip.h"

#include <algorithm>

#include "engine/core/TypeInfo.h"

namespace Engine {

const TypeInfo& AnimationClip::Type() {
    static const auto info = TypeInfo::Define<AnimationClip>("AnimationClip")
                                 .Field("length", &AnimationClip::length)
                                 .Field("frameRate", &AnimationClip::frameRate)
                                 .Field("wrapMode", &AnimationClip::wrapMode);
    return info;
}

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
    auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
    auto prev = next - 1;
    const float span = next->time - prev->time;
    const float f = span > 0 ? (t - prev->time) / span : 0.0f;
    position = LerpUnclamped(prev->position, next->position, f);
    rotation = Slerp(prev->rotation, next->rotation, f);
}

void AnimationClip::AddEvent(AnimationEvent event) {
    auto at = std::upper_bound(events.begin(), events.end(), event.time,
                               [](float v, const AnimationEvent& e) { return v < e.time; });
    events.insert(at, std::move(event));
}

void AnimationClip::SetTrack(std::string bone, std::vector<Keyframe> keys) {
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    for (BoneTrack& track : tracks)
        if (track.bone == bone) {
            track.keys = std::move(keys);
            return;
        }
    tracks.push_back(BoneTrack{std::move(bone), std::move(keys)});
}

const BoneTrack* AnimationClip::FindTrack(std::string_view bone) const {
    for (const BoneTrack& track : tracks)
        if (track.bone == bone) return &track;
    return nullptr;
}

}  // namespace Engine
