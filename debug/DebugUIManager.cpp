// The pointer-event logger.
#include "debug/DebugUIManager.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiControl.h"
#include "engine/gui/PointerEvent.h"
#include "engine/gui/UIManager.h"
#include "engine/physics/Collider.h"
#include "engine/rendering/Camera.h"
#include "framework/DebugUtils.h"

namespace {

// Writes the GUI toolkit's pointer events to the log as warnings. Start looks up the UI manager on
// the component's own object, keeps it in _uiManger and subscribes HitDelegate and NonHitDelegate;
// OnDestroy takes both off again through the kept reference. The two helpers here turn an event's
// screen position and hit into loggable values.
Engine::Vector3 DevicePosition(const Engine::PointerEvent& ptr) {
    return Engine::Vector3{ptr.screenPosition.x, ptr.screenPosition.y, 0};
}

// Tests the collider first, because a hit without one has no point worth printing. Floats come out
// with six decimals: point (1, 2, 3) at distance 4.5 reads "(1.000000, 2.000000, 3.000000) at
// 4.500000".
std::string HitText(const Engine::PointerHit& hit) {
    if (!hit.collider) return "none";
    std::string text;
    text.append("(").append(std::to_string(hit.point.x)).append(", ").append(std::to_string(hit.point.y));
    text.append(", ").append(std::to_string(hit.point.z)).append(") at ").append(std::to_string(hit.distance));
    return text;
}

}  // namespace

void DebugUIManager::Start() {
    _uiManger = GetComponent<Engine::UIManager>();
    Engine::UIManager* manager = _uiManger.get();
    if (!manager) {
        DebugUtils::LogWarning("DebugUIManager on ", sceneObject()->name(), " finds no UI manager on its object");
        return;
    }
    // Each listener is bound to this component, so whatever is added here must also be removed in
    // OnDestroy with the same object and method pair.
    manager->AddNonUIHitDelegate(Engine::UIManager::PointerListener(this, &DebugUIManager::NonHitDelegate));
    manager->AddMouseTouchPtrListener(Engine::UIManager::PointerListener(this, &DebugUIManager::HitDelegate));
}

void DebugUIManager::OnDestroy() {
    // Null when Start found no manager, in which case nothing was subscribed and there is nothing
    // to remove.
    if (Engine::UIManager* manager = _uiManger.get()) {
        manager->RemoveNonUIHitDelegate(Engine::UIManager::PointerListener(this, &DebugUIManager::NonHitDelegate));
        manager->RemoveMouseTouchPtrListener(Engine::UIManager::PointerListener(this, &DebugUIManager::HitDelegate));
    }
}

// The hit text reads "none" when the event carries no collider; the collider itself follows as the
// last entry.
void DebugUIManager::HitDelegate(const Engine::PointerEvent& ptr) {
    DebugUtils::LogWarning("Registered hit ", ptr.camera, ":", DevicePosition(ptr), ":",
                           Engine::PointerEventKindName(ptr.kind), ":", ptr.pointerId, ":", HitText(ptr.hit), ":",
                           ptr.hit.collider);
}

void DebugUIManager::NonHitDelegate(const Engine::PointerEvent& ptr) {
    DebugUtils::LogWarning("Non hit ", DevicePosition(ptr), ":", Engine::PointerEventKindName(ptr.kind), ":",
                           ptr.pointerId);
}

const Engine::TypeInfo& DebugUIManager::Type() {
    static const auto info = Engine::TypeInfo::Define<DebugUIManager, Engine::Behaviour>("DebugUIManager")
                                 .Field("_uiManger", &DebugUIManager::_uiManger);
    return info;
}
