// AnimationClip: a named clip with a length, a frame rate, a wrap mode, timed events and keyed bone tracks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/DataAsset.h"
#include "engine/math/Math.h"

namespace Engine {

enum class WrapMode { Default, Once, Loop, PingPong, ClampForever };
// Its member names, for the tables of the types that store it.
class EnumInfo;
EnumInfo DescribeEnum(WrapMode);

// A message sent to the player's object when automatic playback passes the event's time.
struct AnimationEvent {
    float time = 0;  // seconds
    std::string functionName;
    std::string stringParameter;

    static const class TypeInfo& Type();
};

struct Keyframe {
    float time = 0;  // seconds
    Vector3 position{0.0f};
    Quaternion rotation = QuaternionIdentity;

    static const class TypeInfo& Type();
};

// The keys of one bone, found by the bone's name under the player's object. Keys are kept sorted by time.
struct BoneTrack {
    std::string bone;
    std::vector<Keyframe> keys;

    // Lerp of positions and slerp of rotations between the keys around t; before the first key the first, after
    // the last the last. A track without keys gives the zero offset and identity.
    void Sample(float t, Vector3& position, Quaternion& rotation) const;

    static const class TypeInfo& Type();
};

// A data asset: a clip file under Resources/ ("Animations/Door open") holds "length", "frameRate", "wrapMode",
// "events" ({"time", "functionName", "stringParameter"}) and "tracks" ({"bone", "keys": [{"time", "position",
// "rotation"}]}); the asset's name is the file's.
class AnimationClip : public DataAsset {
public:
    AnimationClip() = default;
    AnimationClip(std::string clipName, float clipLength, WrapMode mode = WrapMode::Once)
        : length(clipLength), wrapMode(mode) {
        name(std::move(clipName));
    }

    float length = 1;      // seconds
    float frameRate = 30;  // frames per second
    WrapMode wrapMode = WrapMode::Once;
    std::vector<AnimationEvent> events;
    std::vector<BoneTrack> tracks;

    void AddEvent(AnimationEvent event);
    // Replaces the bone's track, or adds it; the keys are sorted by time.
    void SetTrack(std::string bone, std::vector<Keyframe> keys);
    const BoneTrack* FindTrack(std::string_view bone) const;
    // Puts a clip read from a file in order for playing: a length that is not a finite number of seconds of 0 or
    // more becomes 0, keys and events at times that are not finite (or keys at places that are not) are dropped,
    // and what is left is sorted by time. True when the clip was already in order.
    bool Settle();

    static const class TypeInfo& Type();
};

}  // namespace Engine
