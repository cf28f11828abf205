// The screen anchor's placement.
#include "hud/ScreenAnchor.h"

#include <cmath>
#include <limits>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiPanel.h"
#include "engine/rendering/Camera.h"
#include "services/SafeAreaAdjuster.h"

namespace {

float SignOrZero(float value) {
    if (std::fabs(value) <= std::numeric_limits<float>::epsilon()) return 0;
    return value > 0 ? 1.0f : -1.0f;
}

}  // namespace

const Engine::TypeInfo& ScreenAnchor::Type() {
    static const auto info = Engine::TypeInfo::Define<ScreenAnchor, Engine::Behaviour>("ScreenAnchor")
                                 .Field("targetCamera", &ScreenAnchor::targetCamera)
                                 .Field("screenAlignment", &ScreenAnchor::screenAlignment)
                                 .Field("offset", &ScreenAnchor::offset)
                                 .Field("origin", &ScreenAnchor::origin)
                                 .Field("adjustForSafeArea", &ScreenAnchor::adjustForSafeArea);
    return info;
}

void ScreenAnchor::Start() { PositionAnchor(); }

void ScreenAnchor::PositionAnchor() {
    if (!targetCamera) targetCamera = Engine::Camera::main();
    const Engine::Camera* camera = targetCamera.get();
    if (!camera) return;
    // Only the projection's directions matter: a mirrored or rotated projection mirrors or turns the alignment.
    Engine::Matrix4x4 directions = camera->projectionMatrix();
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 3; ++row) directions[column][row] = SignOrZero(directions[column][row]);
        directions[column][3] = column == 3 ? 1.0f : 0.0f;
    }
    const Engine::Vector4 v = directions * Engine::Vector4(screenAlignment.x, screenAlignment.y, 0, 1);
    Engine::Vector2 viewportPoint(v.x * 0.5f + 0.5f, v.y * 0.5f + 0.5f);
    if (adjustForSafeArea)
        viewportPoint = SafeAreaAdjuster::PositionOnRect(viewportPoint, SafeAreaAdjuster::GetAdjustedViewportRect());
    const Engine::Vector3 screenPoint = camera->ViewportToScreenPoint({viewportPoint.x, viewportPoint.y, 0});
    // The pixel offset turns with the picture as the alignment does, so an offset toward the view's inside stays
    // inside a mirrored or turned view (a tablet's split halves).
    const Engine::Vector4 turned = directions * Engine::Vector4(offset.x, offset.y, 0, 0);
    Engine::Vector3 world = camera->ScreenToWorldPoint(screenPoint + Engine::Vector3(turned.x, turned.y, offset.z));
    if (const Engine::Transform* from = origin.get())
        world = from->TransformPoint(camera->transform()->InverseTransformPoint(world));
    transform()->position(world);
    // A panel's moves are offsets from where the anchor puts it: a dismissed panel stays dismissed, off its place.
    if (Engine::GuiPanel* panel = GetComponent<Engine::GuiPanel>()) panel->restPosition(transform()->localPosition());
}
