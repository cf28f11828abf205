// The engine's math: glm's vectors, quaternions and matrices under the engine's names, and the game-engine helpers.
//
// Frame of reference: +Y up, +Z forward, +X right; a positive angle about +Y turns +Z toward +X. Angles are in
// degrees unless a name or parameter says radians. Rotating a vector is `rotation * vector`; composing is
// `outer * inner` (the inner rotation applies first).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <concepts>
#include <limits>
#include <type_traits>

namespace Engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Vector2Int = glm::ivec2;
using Vector3Int = glm::ivec3;
using Quaternion = glm::quat;  // constructor takes (w, x, y, z); wire formats write x, y, z, w
using Matrix4x4 = glm::mat4;
using Color = glm::vec4;  // r, g, b, a in 0..1

inline constexpr float Pi = 3.14159265358979323846f;
inline constexpr float Deg2Rad = Pi / 180.0f;
inline constexpr float Rad2Deg = 180.0f / Pi;
// The smallest positive float, as game engines define it: `x > Epsilon` reads "x is positive".
inline constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
inline constexpr float Infinity = std::numeric_limits<float>::infinity();
inline constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

inline constexpr Vector2 Vector2Zero{0.0f, 0.0f};
inline constexpr Vector2 Vector2One{1.0f, 1.0f};
inline constexpr Vector2 Vector2Up{0.0f, 1.0f};
inline constexpr Vector2 Vector2Down{0.0f, -1.0f};
inline constexpr Vector2 Vector2Left{-1.0f, 0.0f};
inline constexpr Vector2 Vector2Right{1.0f, 0.0f};

inline constexpr Vector3 Vector3Zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3One{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 Vector3Up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Vector3Down{0.0f, -1.0f, 0.0f};
inline constexpr Vector3 Vector3Left{-1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3Right{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3Forward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 Vector3Back{0.0f, 0.0f, -1.0f};

inline constexpr Quaternion QuaternionIdentity{1.0f, 0.0f, 0.0f, 0.0f};

inline constexpr Color ColorWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color ColorBlack{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color ColorClear{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Color ColorRed{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color ColorGreen{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color ColorBlue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color ColorYellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
inline constexpr Color ColorCyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color ColorMagenta{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color ColorGray{0.5f, 0.5f, 0.5f, 1.0f};

// Scalars

// Clamps value to [min, max] in the common type of the arguments, so Clamp(x, 0, 1) works on a float x.
// When min > max the result is min for a value below min, otherwise max.
template <typename T, typename U, typename V>
requires std::is_arithmetic_v<T> && std::is_arithmetic_v<U> && std::is_arithmetic_v<V>
constexpr std::common_type_t<T, U, V> Clamp(T value, U min, V max) {
    using R = std::common_type_t<T, U, V>;
    const R v = static_cast<R>(value);
    if (v < static_cast<R>(min)) return static_cast<R>(min);
    if (v > static_cast<R>(max)) return static_cast<R>(max);
    return v;
}
constexpr float Clamp01(float value) {
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

// 1 for zero and positive values, -1 for negative ones.
constexpr float Sign(float value) {
    return value >= 0.0f ? 1.0f : -1.0f;
}

// True when a and b are equal up to a relative tolerance of about one in a million.
bool Approximately(float a, float b);

constexpr float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
constexpr float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
// Where value lies between a and b, in 0..1; 0 when a == b.
float InverseLerp(float a, float b, float value);

// Wraps t into [0, length]: Repeat(-1, 3) is 2. A length of zero or less gives 0.
float Repeat(float t, float length);
// Goes from 0 up to length and back down as t grows, for negative t too. A length of zero or less gives 0.
float PingPong(float t, float length);

// The shortest signed difference from current to target, in (-180, 180].
float DeltaAngle(float current, float target);
// Lerp between angles the short way round; the result is not wrapped (LerpAngle(350, 10, 0.5) is 360).
float LerpAngle(float a, float b, float t);

// Moves current toward target by at most maxDelta; never overshoots. A negative maxDelta moves away.
float MoveTowards(float current, float target, float maxDelta);
// MoveTowards for angles, the short way round; returns target itself once within maxDelta.
float MoveTowardsAngle(float current, float target, float maxDelta);

// Critically damped spring toward target, reaching it in about smoothTime seconds, never overshooting it.
// currentVelocity carries the state between calls. deltaTime is the step in seconds, given by the caller; it comes
// before maxSpeed because the step is required. A step of zero or less returns current and leaves the velocity.
float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float deltaTime,
                 float maxSpeed = Infinity);

// Vectors

inline float Dot(const Vector2& a, const Vector2& b) {
    return glm::dot(a, b);
}
inline float Dot(const Vector3& a, const Vector3& b) {
    return glm::dot(a, b);
}
inline Vector3 Cross(const Vector3& a, const Vector3& b) {
    return glm::cross(a, b);
}
inline float Magnitude(const Vector2& v) {
    return glm::length(v);
}
inline float Magnitude(const Vector3& v) {
    return glm::length(v);
}
inline float SqrMagnitude(const Vector2& v) {
    return glm::dot(v, v);
}
inline float SqrMagnitude(const Vector3& v) {
    return glm::dot(v, v);
}
inline float Distance(const Vector2& a, const Vector2& b) {
    return glm::length(b - a);
}
inline float Distance(const Vector3& a, const Vector3& b) {
    return glm::length(b - a);
}

// Unit vector in the direction of v; a vector shorter than 1e-5 gives zero.
Vector2 Normalize(const Vector2& v);
Vector3 Normalize(const Vector3& v);

// v shortened to maxLength when it is longer.
Vector2 ClampMagnitude(const Vector2& v, float maxLength);
Vector3 ClampMagnitude(const Vector3& v, float maxLength);

inline Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
    return a + (b - a) * t;
}
inline Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    return a + (b - a) * t;
}
inline Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t) {
    return a + (b - a) * t;
}
inline Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}
inline Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}
// Also the colour lerp: Color is Vector4.
inline Vector4 Lerp(const Vector4& a, const Vector4& b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}

// Moves current in a straight line toward target by at most maxDistanceDelta; never overshoots.
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);

// SmoothDamp per vector: the same spring, with maxSpeed limiting the length of the step's change.
Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& currentVelocity, float smoothTime,
                   float deltaTime, float maxSpeed = Infinity);

// The projection of v onto the line of onNormal (any length); zero for a zero normal.
Vector3 Project(const Vector3& v, const Vector3& onNormal);
// v with its component along planeNormal (any length) removed.
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
// Reflects direction off the plane of a unit normal.
Vector3 Reflect(const Vector3& direction, const Vector3& normal);

// The unsigned angle between two directions in degrees, 0..180; 0 when either is zero.
float Angle(const Vector3& from, const Vector3& to);
// Angle(from, to), signed as AngleAxis counts turns about axis: SignedAngle(+Z, +X, +Y) is 90.
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);

// Turns current toward target by at most maxRadiansDelta and moves its length toward target's by at most
// maxMagnitudeDelta; never overshoots.
Vector3 RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta, float maxMagnitudeDelta);

// Rotations

inline float Dot(const Quaternion& a, const Quaternion& b) {
    return glm::dot(a, b);
}
// Unit quaternion of the same rotation; a zero quaternion gives identity.
Quaternion Normalize(const Quaternion& q);
inline Quaternion Inverse(const Quaternion& q) {
    return glm::inverse(q);
}

// Rotation by degrees about axis (any length). Positive about +Y turns +Z toward +X, about +X turns +Y toward +Z,
// about +Z turns +X toward +Y. A zero axis gives identity.
Quaternion AngleAxis(float degrees, const Vector3& axis);

// Ry(y) * Rx(x) * Rz(z): roll about Z first, then pitch about X, then yaw about Y, each about the fixed axes.
// Positive pitch turns +Z toward -Y (looks down).
Quaternion Euler(float x, float y, float z);
Quaternion Euler(const Vector3& degrees);
// The Euler angles of q, each in [0, 360). Pitch reads in [0, 90] or [270, 360); at a pitch of ±90 the roll reads 0
// and the yaw carries the whole turn.
Vector3 EulerAngles(const Quaternion& q);

// The rotation whose +Z looks along forward and whose +Y is as close to up as it can be. A zero forward gives
// identity; a forward parallel to up gives the shortest turn of +Z onto forward.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3Up);
// The shortest rotation turning direction from onto direction to. Opposite directions turn about the axis
// closest to +Y that is perpendicular to from; a zero vector gives identity.
Quaternion FromToRotation(const Vector3& from, const Vector3& to);

// The angle in degrees of the rotation taking a to b, 0..180; q and -q are the same rotation.
float Angle(const Quaternion& a, const Quaternion& b);

// Spherical interpolation the short way round; Slerp clamps t to 0..1, SlerpUnclamped extrapolates.
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
// Normalized linear interpolation the short way round; faster than Slerp, uneven in speed.
Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);

// Turns from toward to by at most maxDegreesDelta; never overshoots. A negative delta turns away.
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);

// Matrices

// Translation * rotation * scale: scales first, then rotates, then moves.
Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
inline Matrix4x4 Inverse(const Matrix4x4& m) {
    return glm::inverse(m);
}
inline float Dot(const Vector4& a, const Vector4& b) {
    return glm::dot(a, b);
}

}  // namespace Engine
