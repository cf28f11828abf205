// The game-engine helpers over glm: scalar easing, vector steps, rotations and Euler angles in the engine's frame.
#include "engine/math/Math.h"

#include <algorithm>

namespace Engine {

namespace {

// Below this length a direction is taken as zero.
constexpr float DirectionEpsilon = 1e-6f;
// Below this cosine of the pitch, Euler angles read as gimbal-locked: the roll is folded into the yaw.
constexpr double GimbalCosine = 2e-6;

// The unit axis perpendicular to the unit vector v that is closest to +Y (+X when v is along Y).
Vector3 PerpendicularAxis(const Vector3& v) {
    // Takes from +Y its part along v, which leaves the perpendicular rest. When v is along Y
    // almost nothing is left to normalize, so +X is used instead.
    Vector3 axis = Vector3Up - v * v.y;
    if (SqrMagnitude(axis) < 1e-6f) axis = Vector3Right - v * v.x;
    return glm::normalize(axis);
}

// degrees wrapped into [0, 360) as a float, without a negative zero.
float WrapDegrees(double degrees) {
    // fmod keeps the sign of its input: -90 stays -90 and becomes 270 in the next step.
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0.0) wrapped += 360.0;
    const float result = static_cast<float>(wrapped);
    // A tiny negative angle such as -1e-9 becomes just under 360 in double and rounds to 360 as a
    // float, so it has to be folded back to 0. The test for 0 also catches -0.
    return (result >= 360.0f || result == 0.0f) ? 0.0f : result;
}

}  // namespace

// Scalars

bool Approximately(float a, float b) {
    // The tolerance grows with the larger value, about 0.001 at 1000, and has a small fixed floor
    // for values near zero. A NaN compares as false.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

float InverseLerp(float a, float b, float value) {
    // An empty range would divide by zero. A reversed range works: from 10 to 0, the value 2.5
    // gives -7.5 / -10 = 0.75.
    if (a == b) return 0.0f;
    return Clamp01((value - a) / (b - a));
}

float Repeat(float t, float length) {
    // Written as a negated test so that a NaN length also returns 0.
    if (!(length > 0.0f)) return 0.0f;
    // floor rather than truncation makes negative input wrap upwards: -30 with length 360 gives
    // -30 + 360 = 330. The clamp catches rounding just outside the range.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float PingPong(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    const float wrapped = Repeat(t, length * 2.0f);
    // Folds a sawtooth of twice the length into a triangle: t = 5 with length 3 wraps to 5 of 6,
    // and 3 - |5 - 3| = 1.
    return length - std::fabs(wrapped - length);
}

float DeltaAngle(float current, float target) {
    // The result lies above -180 and up to 180: 350 to 10 gives 20, 10 to 350 gives 340 and then
    // -20. An exact half turn stays positive.
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float LerpAngle(float a, float b, float t) {
    // The result is not wrapped: halfway from 350 to 10 is 360, not 0.
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    // Within reach, the target is returned as given, so 350 towards 10 with a step of 25 gives 10,
    // not 370. A shorter step counts on from current: a step of 5 gives 355.
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

// Follows the target like a critically damped spring. currentVelocity is the motion's memory: the
// caller must keep it between calls and pass the same variable each time.
float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
    // With no time passed, or a NaN, nothing moves and the velocity is left as it was.
    if (!(deltaTime > 0.0f)) return current;
    // The floor keeps the division below finite when smoothTime is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    // The change is limited to what maxSpeed covers in smoothTime.
    const float maxChange = maxSpeed * smoothTime;
    // With maxSpeed 10 and smoothTime 0.5 the limit is 5: from 0 to 20 the change of -20 becomes
    // -5, and the spring pulls towards 5 for this step.
    const float change = Clamp(current - target, -maxChange, maxChange);
    const float limitedTarget = current - change;

    const float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    float output = limitedTarget + (change + temp) * decay;

    // Never pass the real target.
    if ((target - current > 0.0f) == (output > target)) {
        output = target;
        // Without this the leftover speed would carry the next call beyond the target.
        currentVelocity = 0.0f;
    }
    return output;
}

// Vectors

Vector2 Normalize(const Vector2& v) {
    const float length = Magnitude(v);
    // Very short vectors become zero rather than being divided by a length near zero. A NaN length
    // fails the test and gives zero too.
    return length > 1e-5f ? v / length : Vector2Zero;
}

Vector3 Normalize(const Vector3& v) {
    const float length = Magnitude(v);
    return length > 1e-5f ? v / length : Vector3Zero;
}

Vector2 ClampMagnitude(const Vector2& v, float maxLength) {
    const float sqrLength = SqrMagnitude(v);
    // The square root is taken only when the vector is too long, and a zero vector never gets
    // here, so there is no division by zero. (3, 4) limited to 2.5 gives (1.5, 2).
    if (sqrLength > maxLength * maxLength) return v / std::sqrt(sqrLength) * maxLength;
    return v;
}

Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
    const float sqrLength = SqrMagnitude(v);
    if (sqrLength > maxLength * maxLength) return v / std::sqrt(sqrLength) * maxLength;
    return v;
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
    const Vector3 toTarget = target - current;
    const float sqrDistance = SqrMagnitude(toTarget);
    // Squaring loses the sign, so a negative step is ruled out first; it moves away from the
    // target below. Zero distance is tested on its own, since it leaves no direction to divide
    // out.
    if (sqrDistance == 0.0f || (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    return current + toTarget / std::sqrt(sqrDistance) * maxDistanceDelta;
}

Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& currentVelocity, float smoothTime,
                   float deltaTime, float maxSpeed) {
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    Vector3 change = current - target;
    const float maxChange = maxSpeed * smoothTime;
    const float sqrChange = SqrMagnitude(change);
    // Limits the length of the whole change rather than each component, so the direction of travel
    // is kept.
    if (sqrChange > maxChange * maxChange) change = change / std::sqrt(sqrChange) * maxChange;
    const Vector3 limitedTarget = current - change;

    const Vector3 temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    Vector3 output = limitedTarget + (change + temp) * decay;

    // Never pass the real target.
    if (Dot(target - current, output - target) > 0.0f) {
        // The dot product is positive once the output lies beyond the plane through the target
        // that faces the path, so sideways drift alone does not trigger this.
        output = target;
        currentVelocity = Vector3Zero;
    }
    return output;
}

Vector3 Project(const Vector3& v, const Vector3& onNormal) {
    const float sqrLength = SqrMagnitude(onNormal);
    if (sqrLength < 1e-15f) return Vector3Zero;
    // Dividing by the squared length lets onNormal have any length: (3, 4, 0) on (2, 0, 0) gives 6
    // / 4 = 1.5 times it, so (3, 0, 0).
    return onNormal * (Dot(v, onNormal) / sqrLength);
}

Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
    // A zero normal projects to zero, so v comes back unchanged.
    return v - Project(v, planeNormal);
}

Vector3 Reflect(const Vector3& direction, const Vector3& normal) {
    // The normal must have unit length, as nothing here normalizes it: (1, -1, 0) on (0, 1, 0)
    // gives (1, 1, 0).
    return direction - 2.0f * Dot(normal, direction) * normal;
}

float Angle(const Vector3& from, const Vector3& to) {
    if (SqrMagnitude(from) < 1e-15f || SqrMagnitude(to) < 1e-15f) return 0.0f;
    // atan2 keeps its precision near 0 and 180, where acos of the cosine does not.
    return std::atan2(Magnitude(Cross(from, to)), Dot(from, to)) * Rad2Deg;
}

float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    // Positive when the turn runs the same way as axis: from +Z to +X about +Y is +90, and about
    // -Y it is -90.
    return Angle(from, to) * Sign(Dot(axis, Cross(from, to)));
}

Vector3 RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta, float maxMagnitudeDelta) {
    const float currentLength = Magnitude(current);
    const float targetLength = Magnitude(target);
    if (currentLength <= DirectionEpsilon || targetLength <= DirectionEpsilon) {
        // A vector without length has no direction to turn, so the step is a straight one and
        // maxRadiansDelta is not used.
        return MoveTowards(current, target, maxMagnitudeDelta);
    }
    const Vector3 from = current / currentLength;
    const Vector3 to = target / targetLength;
    // Length and direction change independently, each within its own limit.
    const float length = MoveTowards(currentLength, targetLength, maxMagnitudeDelta);

    const Vector3 axis = Cross(from, to);
    const float angle = std::atan2(Magnitude(axis), Dot(from, to));  // radians, 0..Pi
    if (maxRadiansDelta >= angle) return to * length;

    // A negative delta turns away, at most until the directions are opposite.
    const float step = std::max(maxRadiansDelta, angle - Pi);
    // Parallel or opposite vectors have no usable cross product. Any perpendicular axis serves for
    // a half turn, so a fixed choice is made.
    const Vector3 unitAxis = Magnitude(axis) > DirectionEpsilon ? glm::normalize(axis) : PerpendicularAxis(from);
    return (glm::angleAxis(step, unitAxis) * from) * length;
}

// Rotations

Quaternion Normalize(const Quaternion& q) {
    const float length = glm::length(q);
    // Identity stands in for a quaternion with no usable length, NaN included.
    if (!(length > 1e-6f)) return QuaternionIdentity;
    return q / length;
}

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    const float length = Magnitude(axis);
    if (!(length > DirectionEpsilon)) return QuaternionIdentity;
    // glm::angleAxis expects a unit axis, hence the division.
    return glm::angleAxis(degrees * Deg2Rad, axis / length);
}

Quaternion Euler(float x, float y, float z) {
    // In double, so that angles such as 350 keep their precision.
    constexpr double ToRadians = 3.14159265358979323846 / 180.0;
    const glm::dquat yaw = glm::angleAxis(static_cast<double>(y) * ToRadians, glm::dvec3(0.0, 1.0, 0.0));
    const glm::dquat pitch = glm::angleAxis(static_cast<double>(x) * ToRadians, glm::dvec3(1.0, 0.0, 0.0));
    const glm::dquat roll = glm::angleAxis(static_cast<double>(z) * ToRadians, glm::dvec3(0.0, 0.0, 1.0));
    // The rightmost factor acts first: roll about Z, then pitch about X, then yaw about Y.
    // EulerAngles takes its matrix entries from this same order, so the two must change together.
    return Quaternion(yaw * pitch * roll);
}

Quaternion Euler(const Vector3& degrees) {
    return Euler(degrees.x, degrees.y, degrees.z);
}

Vector3 EulerAngles(const Quaternion& q) {
    glm::dquat d(q);
    const double length = glm::length(d);
    if (!(length > 1e-12)) return Vector3Zero;
    d /= length;
    const double w = d.w, x = d.x, y = d.y, z = d.z;

    // The entries of Ry * Rx * Rz that separate the angles, m<row><column>:
    //   m02 = sin(yaw) cos(pitch), m22 = cos(yaw) cos(pitch), m12 = -sin(pitch),
    //   m10 = cos(pitch) sin(roll), m11 = cos(pitch) cos(roll).
    const double m02 = 2.0 * (x * z + w * y);
    const double m22 = 1.0 - 2.0 * (x * x + y * y);
    const double m12 = 2.0 * (y * z - w * x);
    const double m10 = 2.0 * (x * y + w * z);
    const double m11 = 1.0 - 2.0 * (x * x + z * z);

    const double cosPitch = std::hypot(m10, m11);
    // Because cosPitch is never negative, the pitch lies between -90 and 90 before wrapping. An
    // input pitch of 120 therefore reads back as 60 with yaw and roll at 180, which is the same
    // rotation.
    const double pitch = std::atan2(-m12, cosPitch);
    double yaw = 0.0;
    double roll = 0.0;
    if (cosPitch > GimbalCosine) {
        yaw = std::atan2(m02, m22);
        roll = std::atan2(m10, m11);
    } else {
        // Pitch ±90: yaw and roll turn about the same axis; the yaw takes the whole turn.
        const double m00 = 1.0 - 2.0 * (y * y + z * z);
        const double m20 = 2.0 * (x * z - w * y);
        // With the roll taken as 0, m00 is cos(yaw) and m20 is -sin(yaw). The entries used above
        // are all close to 0 here and would give noise.
        yaw = std::atan2(-m20, m00);
    }
    constexpr double ToDegrees = 180.0 / 3.14159265358979323846;
    return Vector3(WrapDegrees(pitch * ToDegrees), WrapDegrees(yaw * ToDegrees), WrapDegrees(roll * ToDegrees));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
    const float fromLength = Magnitude(from);
    const float toLength = Magnitude(to);
    if (!(fromLength > DirectionEpsilon) || !(toLength > DirectionEpsilon)) return QuaternionIdentity;
    const Vector3 f = from / fromLength;
    const Vector3 t = to / toLength;

    // The half-way form: (1 + cos, sin * axis) normalizes to the rotation by the angle between them.
    const float w = 1.0f + Dot(f, t);
    // For opposite directions both w and the cross product vanish, leaving nothing to normalize. A
    // half turn has w = 0 and its axis as the vector part.
    if (w < 1e-6f) {
        const Vector3 axis = PerpendicularAxis(f);
        return Quaternion(0.0f, axis.x, axis.y, axis.z);
    }
    const Vector3 v = Cross(f, t);
    return Normalize(Quaternion(w, v.x, v.y, v.z));
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    const float forwardLength = Magnitude(forward);
    if (!(forwardLength > DirectionEpsilon)) return QuaternionIdentity;
    const Vector3 f = forward / forwardLength;

    const Vector3 right = Cross(Normalize(up), f);
    const float rightLength = Magnitude(right);
    // Reached when up is zero or parallel to forward, so the roll about forward is undefined; the
    // shortest turn onto forward is used instead.
    if (rightLength < 1e-5f) return FromToRotation(Vector3Forward, f);

    const Vector3 r = right / rightLength;
    // Recomputed so that the three axes are perpendicular even when up leans towards forward. The
    // matrix columns are where X, Y and Z end up.
    const Vector3 u = Cross(f, r);
    return Normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

float Angle(const Quaternion& a, const Quaternion& b) {
    const Quaternion relative = glm::conjugate(Normalize(a)) * Normalize(b);
    const float sinHalf = glm::length(Vector3(relative.x, relative.y, relative.z));
    // A quaternion and its negative are the same rotation, so the absolute w gives the shorter
    // angle, 0 to 180.
    return 2.0f * std::atan2(sinHalf, std::fabs(relative.w)) * Rad2Deg;
}

Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    const Quaternion from = Normalize(a);
    // The conjugate is the inverse only for unit quaternions, which is why both inputs are
    // normalized.
    Quaternion relative = glm::conjugate(from) * Normalize(b);
    if (relative.w < 0.0f) relative = -relative;  // the short way round
    const Vector3 v(relative.x, relative.y, relative.z);
    const float sinHalf = Magnitude(v);
    // The rotations are practically equal and there is no axis to divide out.
    if (!(sinHalf > 1e-7f)) return from;
    // from * relative^t: the same axis, t times the angle.
    const float half = std::atan2(sinHalf, relative.w) * t;
    const Vector3 axis = v / sinHalf;
    const float s = std::sin(half);
    return Normalize(from * Quaternion(std::cos(half), axis.x * s, axis.y * s, axis.z * s));
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Clamp01(t));
}

Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    // Of b and -b, the same rotation, the one nearer to a is taken; otherwise the blend would go
    // the long way round.
    const Quaternion target = Dot(a, b) < 0.0f ? -b : b;
    return Normalize(a * (1.0f - t) + target * t);
}

Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    // Also keeps the division below from being by zero.
    if (angle == 0.0f) return to;
    // The step becomes a fraction of the whole turn: 30 of 90 degrees is a third. The limit of 1
    // stops at the target, while a negative step gives a negative fraction and turns away.
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

// Matrices

Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    Matrix4x4 m = glm::mat4_cast(Normalize(rotation));
    // Scaling the columns puts the scale before the rotation: a point is scaled along its own
    // axes, then rotated, then moved. The rotation is normalized above so that it adds no scale of
    // its own.
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = Vector4(position, 1.0f);
    return m;
}

}  // namespace Engine
