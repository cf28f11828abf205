// RInput's look-ups over the engine's touches.
#include "input/RInput.h"

#include "engine/input/Input.h"

// Passes touch queries on to Engine::Input, giving positions a z of 0 and counting a touch as
// ended in the Ended phase alone.
int RInput::touchCount() {
    return Engine::Input::touchCount();
}

Engine::Vector3 RInput::GetTouchPosition(int i) {
    const Engine::Vector2 p = Engine::Input::GetTouch(i).position;
    return Engine::Vector3(p.x, p.y, 0);
}

bool RInput::GetTouchEnded(int i) {
    if (i < 0 || i >= Engine::Input::touchCount()) return false;
    return Engine::Input::GetTouch(i).phase == Engine::TouchPhase::Ended;
}
