// Rigidbody: puts its object under the physics step: gravity, forces and contacts move it, and the step writes its
// pose back to the transform. The colliders on its object and below it (down to another body) are its shape.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

namespace Engine {

namespace Detail {
struct BodyRecord;
}

// How a force is applied. Force and Acceleration act over the next fixed step (velocity change = force / mass ×
// step, acceleration × step); Impulse and VelocityChange change the velocity at the next step all at once
// (impulse / mass, the change itself). Velocities read the change only once that step has run.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Behaviour {
public:
    ~Rigidbody() override;

    float mass() const { return _mass; }  // kilograms; values below 1e-7 are raised to it
    void mass(float value);
    bool useGravity() const { return _useGravity; }
    void useGravity(bool value);
    // A kinematic body is moved by its transform and MovePosition only: forces and contacts leave it be, and it
    // pushes the bodies it runs into.
    bool isKinematic() const { return _isKinematic; }
    void isKinematic(bool value);

    // Metres per second; setting wakes the body. A kinematic body reads the speed it was moved at last step.
    Vector3 velocity() const;
    void velocity(const Vector3& value);
    // Radians per second about each world axis.
    Vector3 angularVelocity() const;
    void angularVelocity(const Vector3& value);

    // The object's pose as the body holds it; setting teleports the body and its transform at once.
    Vector3 position() const;
    void position(const Vector3& value);
    Quaternion rotation() const;
    void rotation(const Quaternion& value);
    // The centre of mass: the middle of the body's colliders weighted by their volume, in world space.
    Vector3 worldCenterOfMass() const;

    // Moves the body to the pose at the next fixed step: a kinematic body sweeps there, pushing what it meets; a
    // dynamic one is placed there.
    void MovePosition(const Vector3& target);
    void MoveRotation(const Quaternion& target);

    // Forces act at the centre of mass; at a position they also turn the body by (position − centre of mass) ×
    // force. Acceleration and VelocityChange are scaled by the mass, so the linear change does not depend on it.
    // A kinematic body ignores them all.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);
    // With c the explosion centre, p the centre of mass, d = |p − c| and c' = c − (0, upwardsModifier, 0):
    // when radius > 0 and d > radius nothing happens; otherwise
    //     AddForce(normalize(p − c') × explosionForce × (radius > 0 ? 1 − d / radius : 1), mode)
    // so with ForceMode::Impulse the velocity changes by explosionForce × (1 − d / radius) / mass along p − c'.
    // A body at c' itself is pushed straight up.
    void AddExplosionForce(float explosionForce, const Vector3& explosionPosition, float explosionRadius,
                           float upwardsModifier = 0, ForceMode mode = ForceMode::Force);

    // A body sleeps after resting for two seconds below 0.1 m/s and 0.1 rad/s; forces, velocity changes, moves and
    // contacts with awake bodies wake it.
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    static const TypeInfo& Type();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    float _mass = 1;
    bool _useGravity = true;
    bool _isKinematic = false;
    // Kept while the body is out of the physics world, and handed to it when it joins.
    Vector3 _velocity{0, 0, 0};
    Vector3 _angularVelocity{0, 0, 0};
    Detail::BodyRecord* _record = nullptr;
};

}  // namespace Engine
