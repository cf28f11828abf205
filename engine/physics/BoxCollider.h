// BoxCollider: a box in its object's space, scaled by the object's scale.
#pragma once

#include "engine/physics/Collider.h"

namespace Engine {

class BoxCollider : public Collider {
public:
    Vector3 center() const { return _center; }
    void center(const Vector3& value);
    Vector3 size() const { return _size; }
    void size(const Vector3& value);

    static const TypeInfo& Type();

protected:
    Bounds ShapeBounds() const override;

private:
    Vector3 _center{0, 0, 0};
    Vector3 _size{1, 1, 1};
};

}  // namespace Engine
