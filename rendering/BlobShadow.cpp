// The shadow's placement on the floor and its height fade.
#include "rendering/BlobShadow.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/FlatSprite.h"

// Keeps a flat sprite at a fixed floor height below a source and fades it with the source's
// height. Start places it once; after that the render callback compares positions and rotation and
// places it again when they differ. Placement stores the resulting pose for that comparison and
// passes the height on to the colour step.
void BlobShadow::Awake() {
    _sprite = GetComponent<Engine::FlatSprite>();
    _transform = transform();
}

void BlobShadow::Start() { SetPositionAndColor(transform()->position()); }

float BlobShadow::AlphaFor(float h, float fallOff, float maxAlpha) {
    if (h < 0) return 0;
    const float denominator = h * h * fallOff;
    // A source exactly on the floor gives 0 here and takes the full alpha instead of dividing by
    // zero.
    if (!(denominator > 0)) return maxAlpha;
    // With a fall-off of 1, a height of 2 gives 1 / 4 = 0.25, while 0.5 gives 4 and is cut to the
    // maximum.
    return std::clamp(1.0f / denominator, 0.0f, maxAlpha);
}

void BlobShadow::SetColor(float height) {
    Engine::FlatSprite* sprite = _sprite.get();
    if (!sprite) return;
    Engine::Color c = sprite->color;
    c.a = AlphaFor(height, _fallOff, _maxAlpha);
    sprite->SetColor(c);
}

void BlobShadow::SetPositionAndColor(const Engine::Vector3& p) {
    Engine::Transform* t = transform();
    t->position({p.x, _floorHeight, p.z});
    Engine::Vector3 flat = t->forward();
    // Dropping the vertical part keeps the heading but removes any tilt, so the sprite stays level
    // when its parent leans.
    flat.y = 0;
    t->rotation(Engine::LookRotation(flat, Engine::Vector3Up));
    _lastPosition = t->position();
    _lastRotation = t->rotation();
    if (const Engine::Transform* source = _samplePosition.get(); source && _updateColor)
        SetColor(source->position().y - _floorHeight);
}

void BlobShadow::OnWillRenderObject() {
    const Engine::Transform* source = _samplePosition.get() ? _samplePosition.get() : transform();
    // Without a sample position the source is the shadow itself, so nothing is done until
    // something moves or turns it.
    if (source->position() == _lastPosition && transform()->rotation() == _lastRotation) return;
    SetPositionAndColor(source->position());
}

const Engine::TypeInfo& BlobShadow::Type() {
    static const auto info = Engine::TypeInfo::Define<BlobShadow, Engine::RenderBehaviour>("BlobShadow")
                                 .Field("_samplePosition", &BlobShadow::_samplePosition)
                                 .Field("_floorHeight", &BlobShadow::_floorHeight)
                                 .Field("_fallOff", &BlobShadow::_fallOff)
                                 .Field("_maxAlpha", &BlobShadow::_maxAlpha)
                                 .Field("_updateColor", &BlobShadow::_updateColor);
    return info;
}
