// The touch weapon switch.
#include "hud/WeaponSwitcher.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiButton.h"
#include "engine/gui/PointerEvent.h"
#include "game/GameSession.h"
#include "hud/HUD.h"
#include "input/TouchScreenInput.h"

// Turns taps and swipes on two arrow buttons into weapon steps of +1 or -1. Awake hooks two
// handlers onto each button: SelectPrevious or SelectNext, which answers a tap, and InputDelegate,
// which follows a swipe. Both buttons share one press state, so a swipe can start on either and go
// either way. Each path ends in Step, which passes the step to the touch input of the HUD.
const Engine::TypeInfo& WeaponSwitcher::Type() {
    static const auto info = Engine::TypeInfo::Define<WeaponSwitcher, Engine::Behaviour>("WeaponSwitcher")
                                 .Field("_playerHUD", &WeaponSwitcher::_playerHUD)
                                 .Field("_leftButton", &WeaponSwitcher::_leftButton)
                                 .Field("_rightButton", &WeaponSwitcher::_rightButton);
    return info;
}

void WeaponSwitcher::Awake() {
    if (!_playerHUD) _playerHUD = GetComponentInParent<HUD>();
    if (Engine::GuiButton* left = _leftButton.get()) {
        left->AddInputDelegate({this, &WeaponSwitcher::SelectPrevious});
        left->AddInputDelegate({this, &WeaponSwitcher::InputDelegate});
    }
    if (Engine::GuiButton* right = _rightButton.get()) {
        right->AddInputDelegate({this, &WeaponSwitcher::SelectNext});
        right->AddInputDelegate({this, &WeaponSwitcher::InputDelegate});
    }
}

void WeaponSwitcher::Step(int step) {
    const HUD* hud = _playerHUD.get();
    // Without a HUD, or while the HUD has no touch input, the step is dropped silently.
    if (TouchScreenInput* touch = hud ? hud->touchScreenInput.get() : nullptr) touch->weaponSelectionDelta(step);
}

void WeaponSwitcher::SelectNext(const Engine::PointerEvent& event) {
    if (event.kind == Engine::PointerEventKind::Tap) Step(+1);
}

void WeaponSwitcher::SelectPrevious(const Engine::PointerEvent& event) {
    if (event.kind == Engine::PointerEventKind::Tap) Step(-1);
}

void WeaponSwitcher::InputDelegate(const Engine::PointerEvent& event) {
    using Kind = Engine::PointerEventKind;
    switch (event.kind) {
        case Kind::Press:
            _isPressing = true;
            _pressPosition = event.screenPosition;
            return;
        case Kind::Release:
        case Kind::Tap:
        case Kind::ReleaseOff:
            _isPressing = false;
            return;
        case Kind::Move:
        case Kind::MoveOff:
        case Kind::Drag: break;
        default: return;
    }
    // Moves count only between a press and the end of its swipe. After a swipe has fired, the rest
    // of the same drag ends here.
    if (!_isPressing) return;
    // A tablet split turns each player's half a quarter: the swipe runs along the screen's height, the second
    // player's the other way.
    float distance = event.screenPosition.x - _pressPosition.x;
    const GameSession* session = GameSession::instance();
    if (session && session->isTabletSplitScreen()) {
        const HUD* hud = _playerHUD.get();
        const bool first = !hud || hud->playerIndex == 0;
        // A press at y 300 moved to y 312 gives +12 for the first player and -12 for the second,
        // so the same motion steps them opposite ways.
        distance = first ? event.screenPosition.y - _pressPosition.y : _pressPosition.y - event.screenPosition.y;
    }
    // The comparison is strict: a move of exactly 10 units does nothing yet, and the press stays
    // open for later moves.
    if (distance > SwipeDistance) Step(+1);
    else if (distance < -SwipeDistance) Step(-1);
    else return;
    // Ending the press here limits it to one step, however far the finger goes on.
    _isPressing = false;
}
