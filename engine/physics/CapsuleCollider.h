// CapsuleCollider: a capsule along one of its object's axes; the height counts both caps.
#pragma once

#include "engine/physics/Collider.h"

namespace Engine {

class CapsuleCollider : public Collider {
public:
    Vector3 center() const { return _center; }
    void center(const Vector3& value);
    float radius() const { return _radius; }
    void radius(float value);
    float height() const { return _height; }
    void height(float value);
    // 0: the X axis, 1: Y, 2: Z.
    int direction() const { return _direction; }
    void direction(int value);

    // In world units: the radius grows with the larger scale across the axis, the height with the scale along it.
    float worldRadius() const;
    float worldHeight() const;

    static const TypeInfo& Type();

protected:
    Bounds ShapeBounds() const override;

private:
    Vector3 _center{0, 0, 0};
    float _radius = 0.5f;
    float _height = 2.0f;
    int _direction = 1;
};

}  // namespace Engine
