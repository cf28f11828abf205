// PointerEvent: what the GUI toolkit hands a control's pointer handler: the kind of event, where it happened and what
// the pointer's ray hit.
#pragma once

#include "engine/math/Math.h"

namespace Engine {

class Camera;
class Collider;
class GuiControl;

// A pointer's change as the toolkit reports it to a control.
enum class PointerEventKind {
    NoChange,    // nothing happened since the last report
    Press,       // came down on the control
    Release,     // went up on the control after a press on it
    Tap,         // a press and release on the control with no movement between
    Move,        // moved while over the control
    MoveOff,     // moved off the control while held
    ReleaseOff,  // went up off the control after a press on it
    Drag,        // moved while held on the control
};
const char* PointerEventKindName(PointerEventKind kind);

// What the pointer's ray met: the first collider of a UI camera's layers, and where.
struct PointerHit {
    Collider* collider = nullptr;
    Vector3 point{0, 0, 0};
    float distance = 0;
};

struct PointerEvent {
    PointerEventKind kind = PointerEventKind::NoChange;
    Vector2 screenPosition{0, 0};  // pixels from the bottom left
    Vector2 pressPosition{0, 0};   // where this pointer came down
    Vector2 delta{0, 0};           // movement since the pointer's last report
    int pointerId = -1;            // the finger, or -1 for the mouse; a made-up event has -1 too
    bool isTouch = false;
    Camera* camera = nullptr;      // the UI camera whose ray hit, null for none
    PointerHit hit;                // empty when the ray met nothing
    GuiControl* target = nullptr;  // the control the pointer came down on (or is over), null for none
};

}  // namespace Engine
