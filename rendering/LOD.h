// LOD: shows one of three renderers of falling detail by how large the model's box is on the main camera's screen,
// and hides the model when it is small on screen or out of view.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/physics/Bounds.h"

namespace Engine {
class Camera;
class Renderer;
class Transform;
}  // namespace Engine

class LOD : public Engine::Behaviour {
public:
    static constexpr int LevelCount = 3;
    static constexpr int HiddenLevel = 3;

    using LODLevelChangedFunction = Engine::Event<LOD*>;

    // Three entries each, from the scene. A missing renderer slot counts as empty; without exactly three thresholds
    // the model is not measured (logged once).
    std::vector<Engine::Ref<Engine::Renderer>> _renderers{3};  // 0 the most detailed; an empty slot is skipped
    std::vector<float> _LODSizes{0, 0, 0};  // fractions of the screen: [2] for level 0, [0] for level 2
    int _LODLevel = 0;                                 // 0, 1, 2, or 3 for hidden
    LODLevelChangedFunction LODLevelChangedEvent;
    float percentageSizeOnScreen = 1;  // the last measure, a fraction of the screen
    Engine::Vector3 boundsCenter{0, 0, 0};  // the box's centre in the object's own space
    Engine::Vector3 boundsMin{0, 0, 0}, boundsMax{0, 0, 0};  // the corners of the last measure, world space

    const std::vector<Engine::Ref<Engine::Renderer>>& renderers() const { return _renderers; }
    const Engine::Bounds& bounds() const { return _bounds; }
    void bounds(const Engine::Bounds& value) { _bounds = value; }
    int level() const { return _LODLevel; }
    // A different level is stored and announced; the same one is ignored.
    void level(int value);
    Engine::Renderer* currentRenderer() const { return _currentRenderer.get(); }

    // Measures the box from the level-0 renderer.
    void RecalcBounds();
    void RecalcLOD(const Engine::Camera& camera);
    // Enables the new level's renderer and disables the others; the level actually reached (3 when the level did
    // not change and its renderer was seen by no camera).
    int EnableLODRenderers(int newLevel);

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;
    void Update() override;

private:
    void CacheTransform();
    Engine::Renderer* RendererAt(int index) const;

    Engine::Bounds _bounds;
    Engine::Vector3 _boundsExtents{0, 0, 0};  // the scene's stored measure of _bounds
    Engine::Ref<Engine::Transform> _transform;
    bool _started = false;
    Engine::Ref<Engine::Renderer> _currentRenderer;
    bool _reportedSizes = false;
};
