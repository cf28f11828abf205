// The UI manager's pointer tracking over its UI cameras, its input focus and the camera list.
#include "engine/gui/UIManager.h"

#include "engine/core/EngineLoop.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiControl.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/rendering/Camera.h"

namespace Engine {

namespace {

// The managers awake and not destroyed, oldest first: the oldest is the live one, and the next takes over when it goes.
std::vector<Ref<UIManager>>& Managers() {
    static std::vector<Ref<UIManager>> managers;
    // The comma expression registers the reset and yields true, so the static's initialisation
    // adds it once, on the first call, however often the list is asked for.
    static const bool resetAdded = (EngineLoop::AddReset([] { managers.clear(); }), true);
    (void)resetAdded;
    return managers;
}

// The collider's object may carry several controls; the first active and enabled one gets the
// pointer. Null means the ray met something that is not a usable control.
GuiControl* ControlOn(const Collider* collider) {
    if (!collider) return nullptr;
    for (GuiControl* control : collider->sceneObject()->GetComponents<GuiControl>())
        if (control->isActiveAndEnabled()) return control;
    return nullptr;
}

}  // namespace

UIManager* UIManager::instance() {
    for (const Ref<UIManager>& manager : Managers())
        if (UIManager* live = manager.get(); live && !live->isDestroyed()) return live;
    return nullptr;
}

bool UIManager::AnimatorExists() {
    return instance() != nullptr;
}

void UIManager::Awake() {
    Managers().emplace_back(this);
}

void UIManager::OnDestroy() {
    auto& managers = Managers();
    // Entries whose manager is already gone are swept out along with this one.
    std::erase_if(managers, [this](const Ref<UIManager>& m) { return !m.get() || m.get() == this; });
}

void UIManager::AddUICamera(Camera* camera, std::uint32_t mask, float rayDepth, int index) {
    UICamera entry{Ref<Camera>(camera), mask, rayDepth};
    // With two cameras listed, index 1 goes between them, while 2 or -1 goes to the end.
    if (index < 0 || index >= static_cast<int>(_uiCameras.size()))
        _uiCameras.push_back(entry);
    else
        _uiCameras.insert(_uiCameras.begin() + index, entry);
}

bool UIManager::RemoveUICamera(const Camera* camera) {
    for (auto it = _uiCameras.begin(); it != _uiCameras.end(); ++it)
        if (it->camera.get() == camera) {
            _uiCameras.erase(it);
            return true;
        }
    return false;
}

void UIManager::FocusObject(GuiControl* control) {
    _focus = control;
}

// Walks the cameras in list order and stops at the first whose ray hits a collider, even one
// without a control. The event then has a camera and a hit but a null target, and later cameras
// are not asked. The kind stays NoChange for Track to fill in.
PointerEvent UIManager::Raycast(Vector2 screenPosition) const {
    PointerEvent event;
    event.screenPosition = screenPosition;
    for (const UICamera& entry : _uiCameras) {
        Camera* camera = entry.camera.get();
        if (!camera || !camera->isActiveAndEnabled()) continue;
        if (!camera->pixelRect().Contains(screenPosition.x, screenPosition.y)) continue;  // another player's view
        const Ray ray = camera->ScreenPointToRay(Vector3(screenPosition.x, screenPosition.y, 0));
        RaycastHit hit;
        if (!Physics::Raycast(ray.origin, ray.direction, hit, entry.rayDepth, entry.mask)) continue;
        event.camera = camera;
        event.hit = PointerHit{hit.collider(), hit.point, hit.distance};
        event.target = ControlOn(hit.collider());
        break;
    }
    return event;
}

// The mouse is tracked as pointer -1 and each touch under its finger id, so every pointer keeps
// its own press and drag state.
void UIManager::Update() {
    const bool mouseDown = Input::GetMouseButtonDown(0);
    const bool mouseUp = Input::GetMouseButtonUp(0);
    Track(-1, false, Input::mousePosition(), mouseDown, mouseUp);
    for (int i = 0; i < Input::touchCount(); ++i) {
        const Touch touch = Input::GetTouch(i);
        // A cancelled touch counts as going up, so its pointer does not stay held.
        const bool up = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
        Track(touch.fingerId, true, touch.position, touch.phase == TouchPhase::Began, up);
    }
}

// Turns one pointer's state this frame into at most one event. `under` is the control beneath the
// pointer now and `to` the one that gets the event. Once a press has landed, `to` stays the
// pressed control wherever the pointer goes.
void UIManager::Track(int pointerId, bool isTouch, Vector2 position, bool down, bool up) {
    // Has to be read before the next line, since operator[] creates the missing entry.
    const bool known = _pointers.contains(pointerId);
    Pointer& pointer = _pointers[pointerId];
    // A pointer seen for the first time starts where it is, so its first delta is zero and not a
    // jump from the origin.
    if (!known) pointer.lastPosition = position;
    const bool movedNow = position != pointer.lastPosition;
    if (!down && !up && !movedNow) return;  // nothing to report

    PointerEvent event = Raycast(position);
    event.pointerId = pointerId;
    event.isTouch = isTouch;
    event.delta = position - pointer.lastPosition;
    pointer.lastPosition = position;
    GuiControl* under = event.target;
    GuiControl* to = nullptr;

    if (down) {
        pointer = Pointer{true, false, position, position, Ref<GuiControl>(under), {}};
        event.kind = PointerEventKind::Press;
        to = under;
    } else if (pointer.down) {
        GuiControl* pressed = pointer.pressed.get();
        // Stays set until the next press: with a threshold of 8, going 10 pixels out and back to
        // the start still ends in Release, not Tap.
        if (Distance(position, pointer.pressPosition) > dragThreshold) pointer.moved = true;
        if (up) {
            // A press that began on no control, or whose control is gone, ends in ReleaseOff
            // wherever it is let go.
            event.kind = !pressed || under != pressed ? PointerEventKind::ReleaseOff
                         : pointer.moved              ? PointerEventKind::Release
                                                      : PointerEventKind::Tap;
            pointer.down = false;
            pointer.pressed = nullptr;
        } else {
            event.kind = under == pressed ? PointerEventKind::Drag : PointerEventKind::MoveOff;
        }
        to = pressed;
    } else if (!up) {
        event.kind = PointerEventKind::Move;
        to = under;
    }
    event.pressPosition = pointer.pressPosition;
    if (up && isTouch) _pointers.erase(pointerId);  // a finger's id is free again; `pointer` is gone from here
    if (event.kind == PointerEventKind::NoChange) return;

    // Listeners see the control under the pointer as the target, while Send puts the receiving
    // control there. A drag that has left its control can therefore reach the non-hit listeners
    // and the pressed control alike.
    _pointerListeners.Invoke(event);
    if (!event.target) _nonHitListeners.Invoke(event);
    if (to) Send(to, event);
}

// The event is taken by value, so changing its target leaves the caller's event as it was.
void UIManager::Send(GuiControl* control, PointerEvent event) {
    event.target = control;
    control->OnInput(event);
}

const TypeInfo& UIManager::Type() {
    static const auto info =
        TypeInfo::Define<UIManager, Behaviour>("UIManager").Field("dragThreshold", &UIManager::dragThreshold);
    return info;
}

}  // namespace Engine
