// The visibility pass: each renderer's world bounds taken once per pass (its local box first brought up to date
// with what it draws; the world box kept from an earlier pass while neither its transforms nor its local box
// changed), tested against each camera's frustum on the camera's layers, and the result written to every live
// renderer at the end.
#include "engine/rendering/Visibility.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Frustum.h"
#include "engine/rendering/Renderer.h"

namespace Engine {

void Visibility::Begin() {
    // Zero is what a renderer that never took part in a pass holds.
    if (++_pass == 0) _pass = 1;
}

void Visibility::Cull(const Camera& camera) {
    const std::uint32_t mask = camera.cullingMask;
    const Rect viewport = camera.rect();
    if (mask == 0 || viewport.width <= 0 || viewport.height <= 0) return;
    const Frustum frustum = Frustum::FromMatrix(camera.projectionMatrix() * camera.worldToCameraMatrix());
    for (Renderer* renderer : Renderer::live()) {
        if (renderer->_seenPass == _pass) continue;
        if (!(mask & (1u << (renderer->sceneObject()->layer() & 31)))) continue;
        if (renderer->_boundsPass != _pass) {
            renderer->RefreshLocalBounds();
            const Bounds& local = renderer->localBounds;
            const Bounds& was = renderer->_boundsLocal;
            if (!renderer->_boundsKnown || renderer->transform()->ChangedSince(renderer->_boundsAt) ||
                local.center != was.center || local.extents != was.extents) {
                renderer->_passBounds = renderer->bounds();
                renderer->_boundsKnown = true;
                renderer->_boundsAt = Transform::changeCount();
                renderer->_boundsLocal = local;
            }
            renderer->_boundsPass = _pass;
        }
        if (frustum.Intersects(renderer->_passBounds)) renderer->_seenPass = _pass;
    }
}

void Visibility::End() {
    for (Renderer* renderer : Renderer::live()) renderer->_isVisible = renderer->_seenPass == _pass;
}

void Visibility::Update(const std::vector<Camera*>& cameras) {
    Begin();
    for (const Camera* camera : cameras)
        if (camera) Cull(*camera);
    End();
}

}  // namespace Engine
