// SphereCollider: a sphere in its object's space; its radius grows with the largest axis of the object's scale.
#pragma once

#include "engine/physics/Collider.h"

namespace Engine {

class SphereCollider : public Collider {
public:
    Vector3 center() const { return _center; }
    void center(const Vector3& value);
    float radius() const { return _radius; }
    void radius(float value);

    // The radius in world units.
    float worldRadius() const;

    static const TypeInfo& Type();

protected:
    Bounds ShapeBounds() const override;

private:
    Vector3 _center{0, 0, 0};
    float _radius = 0.5f;
};

}  // namespace Engine
