// BlobShadow: a flat shadow sprite on the floor under an object, fading with the object's height.
#pragma once

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/rendering/RenderBehaviour.h"

namespace Engine {
class FlatSprite;
class Transform;
}  // namespace Engine

class BlobShadow : public Engine::RenderBehaviour {
public:
    BlobShadow() : RenderBehaviour(WillRenderObject) {}

    Engine::Ref<Engine::Transform> _samplePosition;  // whose shadow this is; none: its own
    float _floorHeight = 0.01f;                      // world height of the shadow
    float _fallOff = 1;
    float _maxAlpha = 1;
    bool _updateColor = true;

    void SetPositionAndColor(const Engine::Vector3& position);
    // The alpha of a source h above the floor: 0 below it, else 1 / (h^2 x fall-off) up to the maximum.
    void SetColor(float height);
    static float AlphaFor(float height, float fallOff, float maxAlpha);

    void OnWillRenderObject() override;

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;

private:
    Engine::Ref<Engine::FlatSprite> _sprite;
    Engine::Ref<Engine::Transform> _transform;
    Engine::Vector3 _lastPosition{0, 0, 0};
    Engine::Quaternion _lastRotation = Engine::QuaternionIdentity;
};
