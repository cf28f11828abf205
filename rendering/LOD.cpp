// The screen-size measure and the renderer switch of a level-of-detail model.
#include "rendering/LOD.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Renderer.h"
#include "framework/DebugUtils.h"

// Picks a level of detail each frame from how much of the main camera's screen the model's box
// spans. RecalcLOD projects two corners of the box, compares the larger screen fraction with the
// thresholds, lets EnableLODRenderers switch the renderers, and passes the level that returns to
// the setter, which raises the event on a change. Start, RecalcBounds and RecalcLOD all come
// through CacheTransform, whose work is done once, so whichever runs first prepares the transform
// and the stored box.
void LOD::CacheTransform() {
    if (_started) return;
    _transform = transform();
    _started = true;
    // The scene stores the box as its centre and extents.
    if (_bounds.extents == Engine::Vector3(0) && _boundsExtents != Engine::Vector3(0))
        _bounds = Engine::Bounds(_transform->TransformPoint(boundsCenter), _boundsExtents * 2.0f);
}

Engine::Renderer* LOD::RendererAt(int index) const {
    return index >= 0 && index < static_cast<int>(_renderers.size()) ? _renderers[static_cast<std::size_t>(index)].get()
                                                                     : nullptr;
}

void LOD::Start() { CacheTransform(); }

void LOD::Update() {
    if (const Engine::Camera* camera = Engine::Camera::main()) RecalcLOD(*camera);
}

void LOD::level(int value) {
    if (value == _LODLevel) return;
    // Stored before the event is raised, so a listener that reads the level gets the new one.
    _LODLevel = value;
    LODLevelChangedEvent(this);
}

void LOD::RecalcBounds() {
    CacheTransform();
    const Engine::Renderer* detailed = RendererAt(0);
    if (!detailed) return;
    _bounds = detailed->bounds();
    _boundsExtents = _bounds.extents;
    // Kept in the object's own space, so the centre follows the object when it moves; RecalcLOD
    // turns it back to world space.
    boundsCenter = _transform->InverseTransformPoint(_bounds.center);
}

void LOD::RecalcLOD(const Engine::Camera& camera) {
    CacheTransform();
    const Engine::Transform* t = _transform.get();
    if (!t) return;
    // The fixed indices below need exactly three entries; with any other count the level and
    // renderers stay as they are.
    if (_LODSizes.size() != LevelCount) {
        if (!_reportedSizes)
            DebugUtils::LogWarning(sceneObject()->name() + " needs three level-of-detail sizes, has " +
                                   std::to_string(_LODSizes.size()));
        _reportedSizes = true;
        return;
    }
    boundsMin = t->TransformPoint(boundsCenter - _bounds.extents);
    boundsMax = t->TransformPoint(boundsCenter + _bounds.extents);
    const Engine::Vector3 d = camera.WorldToScreenPoint(boundsMax) - camera.WorldToScreenPoint(boundsMin);
    // At least one pixel, so the divisions below cannot be by zero.
    const float height = static_cast<float>(std::max(camera.pixelHeight(), 1));
    const float width = static_cast<float>(std::max(camera.pixelWidth(), 1));
    // The larger share counts: corners 192 pixels apart across and 216 down on a 1920 by 1080
    // screen give 0.1 and 0.2, so 0.2.
    const float s = std::max(std::abs(d.y) / height, std::abs(d.x) / width);
    percentageSizeOnScreen = s;

    // Tested from the largest threshold down, so the sizes must ascend. With {0.05, 0.2, 0.5}, a
    // measure of 0.3 gives level 1 and 0.03 stays hidden.
    int measured = HiddenLevel;
    if (s >= _LODSizes[2])
        measured = 0;
    else if (s >= _LODSizes[1])
        measured = 1;
    else if (s >= _LODSizes[0])
        measured = 2;
    // The setter has to run last, because EnableLODRenderers compares the new level with the one
    // still stored.
    level(EnableLODRenderers(measured));
}

int LOD::EnableLODRenderers(int newLevel) {
    _currentRenderer = nullptr;
    int result = newLevel;
    // HiddenLevel matches no index, so asking for it turns every renderer off and leaves no
    // current one.
    for (int i = 0; i < LevelCount; ++i) {
        Engine::Renderer* renderer = RendererAt(i);
        if (!renderer) continue;
        if (i == newLevel) {
            renderer->enabled(true);
            _currentRenderer = renderer;
            // Out of every camera's view: hidden, but left on so that it can report being seen again.
            if (newLevel == _LODLevel && !renderer->isVisible()) result = HiddenLevel;
        } else {
            renderer->enabled(false);
        }
    }
    return result;
}

const Engine::TypeInfo& LOD::Type() {
    static const auto info = Engine::TypeInfo::Define<LOD, Engine::Behaviour>("LOD")
                                 .Field("_renderers", &LOD::_renderers)
                                 .Field("_LODSizes", &LOD::_LODSizes)
                                 .Field("_LODLevel", &LOD::_LODLevel)
                                 .Field("boundsCenter", &LOD::boundsCenter)
                                 .Field("_boundsExtents", &LOD::_boundsExtents);
    return info;
}
