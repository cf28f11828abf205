// PointerEvent: what the GUI toolkit hands a control's pointer handler: the kind of event and where it happened.
#pragma once

#include "engine/math/Math.h"

namespace Engine {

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

struct PointerEvent {
    PointerEventKind kind = PointerEventKind::NoChange;
    Vector2 screenPosition{0, 0};  // pixels from the bottom left
};

}  // namespace Engine
