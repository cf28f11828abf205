// The touch controls: finger roles, the virtual stick, look smoothing, the buttons' hit tests, the revive swap and
// the coordinate transforms of the player's touch window.
#include "input/TouchScreenInput.h"

#include <cmath>
#include <cstddef>

#include "engine/core/Application.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiButton.h"
#include "engine/gui/PackedSprite.h"
#include "engine/gui/PointerEvent.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Renderer.h"
#include "framework/BuildPrefs.h"
#include "framework/DebugUtils.h"
#include "framework/GlobalSaveData.h"
#include "framework/SaveGameManager.h"
#include "game/GameSession.h"
#include "input/TouchControlsLink.h"
#include "menus/MenuManager.h"
#include "player/Player.h"
#include "player/PlayerManager.h"

using Engine::Vector2;
using Engine::Vector3;

namespace {

// Turns the engine's touches into look, movement, trigger and weapon choice values for one local
// player. Each frame Update drops the roles of fingers that are gone, then, unless a menu blocks
// play, updates the revive button and the stick's fade and hands each touch to TouchBegan,
// TouchMoved or TouchEnded by its phase. A role is a member holding a finger's id, or -1 while
// free; it is taken when a touch begins. Button hit tests work on raw screen points through the
// HUD camera, while the stick and the touch zones work in window coordinates.
Engine::SceneObject* ObjectOf(const Engine::GuiButton* button) {
    return button ? button->sceneObject() : nullptr;
}

void SetActiveIfSet(Engine::SceneObject* object, bool active) {
    if (object) object->SetActive(active);
}

// The fraction is clamped, so a long frame lands on the target instead of passing it: a t of 2
// counts as 1.
Vector3 LerpVector(const Vector3& from, const Vector3& to, float t) {
    return from + (to - from) * Engine::Clamp01(t);
}

}  // namespace

const Engine::TypeInfo& TouchScreenInput::Type() {
    using T = TouchScreenInput;
    static const auto info = Engine::TypeInfo::Define<T, Engine::Behaviour>("TouchScreenInput")
                                 .Field("_shootButton", &T::_shootButton)
                                 .Field("_reviveButton", &T::_reviveButton)
                                 .Field("_hudCamera", &T::_hudCamera)
                                 .Field("_virtualMoveBase", &T::_virtualMoveBase)
                                 .Field("_virtualMoveStick", &T::_virtualMoveStick)
                                 .Field("_virtualMoveBaseGraphic", &T::_virtualMoveBaseGraphic)
                                 .Field("_virtualMoveStickGraphic", &T::_virtualMoveStickGraphic)
                                 .Field("_scoreTabButton", &T::_scoreTabButton)
                                 .Field("playerIndex", &T::playerIndex)
                                 .Field("_windowHeight", &T::_windowHeight)
                                 .Field("_windowWidth", &T::_windowWidth)
                                 .Field("_windowDPI", &T::_windowDPI)
                                 .Field("_moveButton", &T::_moveButton)
                                 .Field("_fireButton", &T::_fireButton)
                                 .Field("_pauseButton", &T::_pauseButton)
                                 .Field("_weaponSwitcherButton", &T::_weaponSwitcherButton)
                                 .Field("_elementsToDisable", &T::_elementsToDisable)
                                 .Field("_sensitivityMultiplier", &T::_sensitivityMultiplier);
    return info;
}

// ---- Life

void TouchScreenInput::Awake() {
    // Reset adds the saved offsets to these stored positions. Adding them to the current position
    // instead would move the buttons further with each Reset.
    if (_moveButton) _moveButtonOriginalLocation = _moveButton->localPosition();
    if (_fireButton) _fireButtonOriginalLocation = _fireButton->localPosition();
    _lookDelta = Vector2(0, 0);
    _movement = Vector2(0, 0);
    _scoreTabPressed = false;
    _isTriggerPulled = false;
    // A reported dpi of 0 leaves the field's own value in place, since look samples are divided by
    // it.
    if (Engine::Screen::dpi() != 0) _windowDPI = Engine::Screen::dpi();
    _smoothingHistory.clear();
    // TouchMoved drops the oldest sample once this many are held, so the reserved room is enough.
    _smoothingHistory.reserve(_smoothingHistorySize);
    _smoothingTotal = Vector2(0, 0);
    if (_scoreTabButton)
        if (auto* renderer = _scoreTabButton->GetComponent<Engine::Renderer>()) renderer->enabled(false);
    _touchControlsEnabled = !IsOuyaBuild();
}

void TouchScreenInput::Start() {
    const int width = Engine::Screen::width();
    const int height = Engine::Screen::height();
    if (isTabletSplitScreen()) {
        // In split screen each player's window is turned by a quarter, so its width comes from the
        // screen's height: a 2048 by 1536 screen gives a window of 768 by 1024.
        _windowWidth = static_cast<float>(height / 2);
        _windowHeight = static_cast<float>(width / 2);
        // Halves the value that Awake has set, so Awake has to run first.
        _windowDPI *= 0.5f;
    } else {
        _windowWidth = static_cast<float>(width);
        _windowHeight = static_cast<float>(height);
    }
    DebugUtils::LogDebug("Screen's DPI is ", Engine::Screen::dpi());
}

// Reset places the buttons from the positions stored in Awake, so Awake must have run before this.
void TouchScreenInput::OnEnable() {
    DebugUtils::Log("Enabling touch screen input");
    Reset();
}

// ---- Switching and resetting

void TouchScreenInput::SetTouchControlsEnabled(bool controlsEnabled) {
    // A repeated call with the same value stops here, so it does not take the roles from fingers
    // in use.
    if (controlsEnabled == _touchControlsEnabled) return;
    _touchControlsEnabled = controlsEnabled;
    for (const auto& element : _elementsToDisable)
        SetActiveIfSet(element.get(), controlsEnabled);
    // Comes after the elements are switched, so Reset has the last word on the revive and pause
    // buttons, should they be among the elements.
    Reset();
}

const GlobalSaveData* TouchScreenInput::PlayerSettings() const {
    SaveGameManager* saves = SaveGameManager::instance();
    // Null stands for no save manager, an index outside the saved list or an empty entry; callers
    // have to test for it.
    if (!saves || playerIndex < 0 || playerIndex >= static_cast<int>(saves->globalSaveData.size())) return nullptr;
    return saves->globalSaveData[static_cast<std::size_t>(playerIndex)].get();
}

// Puts the controls at rest and the buttons at their saved places. It runs on each frame that a
// menu blocks, so repeating it must change nothing further. The weapon switcher and score tab
// fingers keep their roles here and lose them when they lift.
void TouchScreenInput::Reset() {
    const GlobalSaveData* settings = PlayerSettings();
    if (_moveButton && settings)
        _moveButton->localPosition(_moveButtonOriginalLocation +
                                   Vector3(settings->moveStickOffset.x, settings->moveStickOffset.y, 0));
    if (_fireButton && settings)
        _fireButton->localPosition(_fireButtonOriginalLocation +
                                   Vector3(settings->fireButtonOffset.x, settings->fireButtonOffset.y, 0));
    // Has to follow the fire button's move above, so that the revive button gets the new position
    // and not the old one.
    if (_reviveButton && _fireButton) _reviveButton->transform()->localPosition(_fireButton->localPosition());

    _lookDelta = Vector2(0, 0);
    _movement = Vector2(0, 0);
    _isTriggerPulled = false;
    // A finger still on the screen does not get its role back: roles are taken in TouchBegan, so
    // it has to lift and touch again.
    _lookFingerIndex = -1;
    _moveFingerIndex = -1;
    _shootButtonFingerIndex = -1;
    _reviveButtonFingerIndex = -1;
    _smoothingTotal = Vector2(0, 0);
    _scoreTabPressed = false;
    _smoothingHistory.clear();

    SetActiveIfSet(ObjectOf(_reviveButton.get()), false);
    if (_scoreTabButton)
        if (auto* renderer = _scoreTabButton->GetComponent<Engine::Renderer>()) {
            GameSession* session = GameSession::instance();
            // IsButtonHit refuses a button whose renderer is off, so hiding the score tab here
            // also stops it from being pressed.
            renderer->enabled(_touchControlsEnabled && session &&
                              session->gameMode == GameSession::GameMode::Multiplayer);
        }
    // Depends on the build alone: the pause button stays usable while the touch controls are
    // switched off, and TouchBegan tests it without asking for them.
    SetActiveIfSet(_pauseButton.get(), !IsOuyaBuild());
}

// Shows the pause menu only when no menu is open; the score menu counts as open here, unlike in
// IsBlockedByMenu.
void TouchScreenInput::PausePressed() {
    PlayerManager* players = PlayerManager::instance();
    Player* player = players ? players->GetLocalPlayer(playerIndex) : nullptr;
    if (!player) return;
    const TouchControlsLink& link = TouchControlsLink::current();
    MenuManager* menu = link.playerMenu(*player, playerIndex);
    if (menu && !link.isOpen(*menu)) link.ShowPauseMenu(*menu);
}

// ---- Hit tests

const Engine::Collider* TouchScreenInput::FirstColliderHit(Vector2 screenPosition, Vector3* point) const {
    if (!_hudCamera) return nullptr;
    const Engine::Camera& camera = *_hudCamera;
    const Engine::Ray ray = camera.ScreenPointToRay(Vector3(screenPosition.x, screenPosition.y, 0));
    Engine::RaycastHit hit;
    // What the HUD camera draws, as far as it draws.
    if (!Engine::Physics::Raycast(ray.origin, ray.direction, hit, camera.farClipPlane - camera.nearClipPlane,
                                  camera.cullingMask))
        return nullptr;
    // The point is written on a hit only, so a caller must check the returned collider before
    // reading it.
    if (point) *point = hit.point;
    return hit.collider();
}

// A button counts only while it and its parents are active and, if it has a renderer, while that
// is enabled. The collider must sit on the button's own object: a hit on a child's collider does
// not count.
bool TouchScreenInput::IsButtonHit(const Engine::SceneObject* button, const Engine::Collider* firstHit) {
    if (!button || !button->activeSelf() || !button->activeInHierarchy()) return false;
    if (const auto* renderer = button->GetComponent<Engine::Renderer>(); renderer && !renderer->enabled()) return false;
    return firstHit && firstHit->sceneObject() == button;
}

// Casts a ray of its own for each call; to test several buttons at one point, cast once and use
// IsButtonHit, as TouchBegan does.
bool TouchScreenInput::CheckForButtonPressed(const Engine::SceneObject* button, Vector2 screenPosition) const {
    return IsButtonHit(button, FirstColliderHit(screenPosition, nullptr));
}

// Gives 0 when the point is not on the strip, 1 on the side its right axis points to and -1 on the
// other side.
int TouchScreenInput::CheckForWeaponSwitcherDirection(Vector2 screenPosition) const {
    Vector3 point;
    const Engine::SceneObject* switcher = _weaponSwitcherButton.get();
    const Engine::Collider* firstHit = FirstColliderHit(screenPosition, &point);
    if (!switcher || !firstHit || firstHit->sceneObject() != switcher) return 0;
    const Engine::Transform& strip = *switcher->transform();
    const Vector3 offset = point - strip.position();
    // At the strip's exact centre the offset has no direction to normalise, so the answer is
    // settled here as -1.
    if (Engine::SqrMagnitude(offset) == 0) return -1;
    return Engine::Dot(strip.right(), Engine::Normalize(offset)) > 0 ? 1 : -1;
}

// ---- Coordinate transforms

// The build settings do not change during a run: read once, not on every reset under a menu.
bool TouchScreenInput::IsOuyaBuild() const {
    if (!_isOuyaBuild) _isOuyaBuild = BuildPrefs::GetString("platform", "") == "OUYA";
    return *_isOuyaBuild;
}

bool TouchScreenInput::isTabletSplitScreen() {
    const GameSession* session = GameSession::instance();
    return session && session->isTabletSplitScreen();
}

// Scales without turning. Outside split screen Start makes the window as large as the screen, so p
// comes back unchanged until the screen's size changes: with a window 1000 wide on a screen now
// 2000 wide, an x of 500 becomes 250.
Vector2 TouchScreenInput::TransformPosition(Vector2 p) const {
    const auto width = static_cast<float>(Engine::Screen::width());
    const auto height = static_cast<float>(Engine::Screen::height());
    return Vector2(p.x * _windowWidth / width, p.y * _windowHeight / height);
}

// In split screen player 0 has the right half and the other player the left, each turned by a
// quarter. On a 2048 by 1536 screen with a window of 768 by 1024, player 0's touch at (1536, 768)
// gives (384, 512), the middle of the window. A touch in the other half gets a y beyond the
// window, such as 1536 for a screen x of 512, and TouchBegan turns it away.
Vector2 TouchScreenInput::ScreenToWindowPosition(Vector2 p) const {
    if (!isTabletSplitScreen()) return TransformPosition(p);
    const auto w = static_cast<float>(Engine::Screen::width());
    const auto h = static_cast<float>(Engine::Screen::height());
    if (playerIndex == 0) return Vector2(_windowWidth * p.y / h, _windowHeight * (w - p.x) / (w * 0.5f));
    return Vector2(_windowWidth * (h - p.y) / h, _windowHeight * p.x / (w * 0.5f));
}

// A travel has no origin, so it is only turned and scaled: for player 0 in split screen an upward
// (0, 10) becomes (10, 0) before the scaling.
Vector2 TouchScreenInput::TransformDelta(Vector2 d) const {
    if (!isTabletSplitScreen()) return TransformPosition(d);
    return TransformPosition(playerIndex == 0 ? Vector2(d.y, -d.x) : Vector2(-d.y, d.x));
}

// A second way to the trigger flag, beside the touches. It takes no finger role, so
// DropRolesOfLiftedFingers does not end a pull made here alone; that takes a release event or a
// Reset.
void TouchScreenInput::ShootButtonDelegate(const Engine::PointerEvent& pointer) {
    using K = Engine::PointerEventKind;
    switch (pointer.kind) {
        case K::Press:
            _isTriggerPulled = true;
            break;
        case K::Release:
        case K::Tap:
        case K::ReleaseOff:
            _isTriggerPulled = false;
            break;
        default:
            break;
    }
}

// ---- The frame

bool TouchScreenInput::IsBlockedByMenu(const Player& player) const {
    const TouchControlsLink& link = TouchControlsLink::current();
    const MenuManager* menu = link.playerMenu(player, playerIndex);
    // An open score menu does not block, so the player can go on moving and looking while it is
    // shown.
    return menu && link.isOpen(*menu) && !link.isShowingScoreMenu(*menu);
}

void TouchScreenInput::Update() {
    // Runs before the player and menu checks, so the roles of lifted fingers are dropped even on
    // frames that return early.
    DropRolesOfLiftedFingers();
    PlayerManager* players = PlayerManager::instance();
    const Player* player = players ? players->GetLocalPlayer(playerIndex) : nullptr;
    if (!player) return;
    if (IsBlockedByMenu(*player)) {
        Reset();
        return;
    }
    // Comes before the touches are read, so a touch beginning on this frame is tested against the
    // button that is now shown.
    UpdateReviveButton(*player);
    UpdateStickFade();
    ProcessTouches(*player);
}

// A finger lifted while the touches were not read (under a menu, or while the player had no body) never shows its
// end: whatever role it held is dropped as soon as the finger is gone, without the action its end would take.
void TouchScreenInput::DropRolesOfLiftedFingers() {
    auto present = [](int finger) {
        // A free role counts as present, so nothing is released for it. Without this, the shoot
        // branch below would clear a trigger pulled through ShootButtonDelegate on the next frame.
        if (finger == -1) return true;
        for (int i = 0, n = Engine::Input::touchCount(); i < n; ++i)
            if (Engine::Input::GetTouch(i).fingerId == finger) return true;
        return false;
    };
    // A finger still listed in its ended phase counts as present and is left to TouchEnded, which
    // also carries out its action.
    if (!present(_lookFingerIndex)) ReleaseLook();
    if (!present(_moveFingerIndex)) ReleaseStick();
    if (!present(_shootButtonFingerIndex)) {
        _shootButtonFingerIndex = -1;
        _isTriggerPulled = false;
    }
    if (!present(_weaponSwitcherFingerIndex)) _weaponSwitcherFingerIndex = -1;
    if (!present(_scoreTabFingerIndex)) {
        _scoreTabFingerIndex = -1;
        _scoreTabPressed = false;
    }
    if (!present(_reviveButtonFingerIndex)) _reviveButtonFingerIndex = -1;
}

void TouchScreenInput::UpdateReviveButton(const Player& player) {
    const bool canRevive = _touchControlsEnabled && TouchControlsLink::current().CanPerformRevive(player);
    Engine::SceneObject* revive = ObjectOf(_reviveButton.get());
    const bool reviveShown = revive && revive->activeSelf();
    // The swap waits while the trigger is pulled, so the shoot button does not vanish under a
    // firing finger. The comparison is made anew each frame, so the swap follows once the trigger
    // is let go.
    if (canRevive != reviveShown && !_isTriggerPulled) {
        SetActiveIfSet(ObjectOf(_shootButton.get()), !canRevive && _touchControlsEnabled);
        SetActiveIfSet(revive, canRevive);
        if (!canRevive) _reviveButtonFingerIndex = -1;
    }
    if (canRevive && _reviveButton) {
        Engine::Transform& scaled = *_reviveButton->transform();
        Vector3 target(1, 1, 1);
        // While no finger holds it, the button pulses between scale 1.0 and 1.4, about once every
        // 0.8 seconds; a held button settles at 1.
        if (_reviveButtonFingerIndex == -1) target *= 1.2f + 0.2f * std::cos(8 * Engine::Time::timeSinceLevelLoad());
        // Covers a part of the remaining way each frame: at 0.02 seconds a frame that is a fifth,
        // so from 1.0 towards 1.4 the scale becomes 1.08.
        scaled.localScale(LerpVector(scaled.localScale(), target, 10 * Engine::Time::deltaTime()));
    }
}

void TouchScreenInput::UpdateStickFade() {
    if (!_virtualMoveBaseGraphic) return;
    const GlobalSaveData* settings = PlayerSettings();
    const bool shown = _moveFingerIndex != -1 || (settings && settings->useStaticMoveStick);
    Engine::Color colour = _virtualMoveBaseGraphic->color();
    // Alpha changes by 2 a second, so a full fade takes half a second.
    colour.a = Engine::MoveTowards(colour.a, shown ? 1.0f : 0.0f, 2 * Engine::Time::deltaTime());
    _virtualMoveBaseGraphic->SetColor(colour);
    // The stick takes the base's whole colour, not just its alpha, so a tint of its own would be
    // overwritten.
    if (_virtualMoveStickGraphic) _virtualMoveStickGraphic->SetColor(colour);
}

void TouchScreenInput::ProcessTouches(const Player& player) {
    if (IsBlockedByMenu(player)) {
        Reset();
        return;
    }
    const auto samples = static_cast<float>(_smoothingHistory.size());
    // The look value is the mean of the samples held before this frame's touches are read, so a
    // new sample counts from the next frame. Samples (0.1, 0.2) and (0.3, 0.4) total (0.4, 0.6)
    // and give (0.2, -0.3), with y turned over. The empty case is caught first to avoid dividing
    // by zero.
    if (_lookFingerIndex == -1 || _smoothingHistory.empty())
        _lookDelta = Vector2(0, 0);
    else
        _lookDelta = Vector2(_smoothingTotal.x / samples, -_smoothingTotal.y / samples);

    for (int i = 0, n = Engine::Input::touchCount(); i < n; ++i) {
        const Engine::Touch touch = Engine::Input::GetTouch(i);
        const Vector2 window = ScreenToWindowPosition(touch.position);
        switch (touch.phase) {
            case Engine::TouchPhase::Began:
                TouchBegan(touch, window);
                break;
            case Engine::TouchPhase::Moved:
            // A resting finger must come here too: its zero samples bring the look average down,
            // and without them the view would keep turning at the last speed.
            case Engine::TouchPhase::Stationary:
                TouchMoved(touch, window);
                break;
            case Engine::TouchPhase::Ended:
            // A cancelled touch gives up its roles like an ended one, so none of them stays with a
            // finger that is gone.
            case Engine::TouchPhase::Canceled:
                TouchEnded(touch);
                break;
        }
    }
}

void TouchScreenInput::TouchBegan(const Engine::Touch& touch, Vector2 w) {
    // Touches on the window's edges are accepted; one outside takes no role at all.
    if (w.x < 0 || w.y < 0 || w.x > _windowWidth || w.y > _windowHeight) return;
    const int finger = touch.fingerId;
    const Vector2 screen = touch.position;
    // Every button below tests the same ray: it is cast once.
    const Engine::Collider* firstHit = FirstColliderHit(screen, nullptr);
    if (_touchControlsEnabled) {
        // Tested before the stick, whose condition below leaves out the finger that holds the
        // shoot button.
        if (_shootButtonFingerIndex == -1 && IsButtonHit(ObjectOf(_shootButton.get()), firstHit)) {
            _shootButtonFingerIndex = finger;
            _isTriggerPulled = true;
        }
        if (_moveFingerIndex == -1 && finger != _shootButtonFingerIndex) {
            const GlobalSaveData* settings = PlayerSettings();
            if (settings && settings->useStaticMoveStick) {
                if (IsButtonHit(_virtualMoveBase.get(), firstHit)) {
                    _moveFingerIndex = finger;
                    if (_moveButton && _hudCamera) {
                        // The anchor is the stick's centre, not the touch point, so a touch off
                        // the centre already deflects the stick. It is converted to window
                        // coordinates because TouchMoved measures from it in those.
                        const Vector3 centre = _hudCamera->WorldToScreenPoint(_moveButton->position());
                        _movementStickAnchor = ScreenToWindowPosition(Vector2(centre.x, centre.y));
                    }
                }
            } else if (w.x < 0.5f * _windowWidth && w.y < 0.75f * _windowHeight) {
                // The floating stick starts wherever the finger lands in this zone: in a window of
                // 800 by 600, x below 400 and y below 450.
                _moveFingerIndex = finger;
                _movementStickAnchor = w;
                if (_virtualMoveBase && _hudCamera) {
                    Engine::Transform& base = *_virtualMoveBase->transform();
                    // The base keeps its own distance from the camera, so it moves to the finger
                    // across the view without coming nearer or going farther.
                    const float depth = _hudCamera->WorldToScreenPoint(base.position()).z;
                    base.position(_hudCamera->ScreenToWorldPoint(Vector3(screen.x, screen.y, depth)));
                }
            }
        }
    }
    // The stick's finger is left out but the shoot button's is not, so one finger can fire and
    // look at the same time.
    if (_lookFingerIndex == -1 && finger != _moveFingerIndex && w.y < 0.75f * _windowHeight) {
        _lookFingerIndex = finger;
        // Kept in screen coordinates, because TouchMoved takes the travel there before turning and
        // scaling it. Setting it now keeps the first sample from jumping.
        _lastLookFingerPosition = screen;
    }
    if (_touchControlsEnabled && _scoreTabFingerIndex == -1 && IsButtonHit(_scoreTabButton.get(), firstHit)) {
        _scoreTabFingerIndex = finger;
        _scoreTabPressed = true;
    }
    // The tests after this one still run. If the finger has also taken the look role, the Reset
    // under the open menu frees it.
    if (IsButtonHit(_pauseButton.get(), firstHit)) PausePressed();
    // There is no test for a free role here, so a second finger on the revive button takes the
    // role over from the first.
    if (_touchControlsEnabled && IsButtonHit(ObjectOf(_reviveButton.get()), firstHit))
        _reviveButtonFingerIndex = finger;
    if (_weaponSwitcherFingerIndex == -1 && IsButtonHit(_weaponSwitcherButton.get(), firstHit)) {
        _weaponSwitcherFingerIndex = finger;
        _weaponSwitcherFingerStartPosition = screen;
    }
}

void TouchScreenInput::TouchMoved(const Engine::Touch& touch, Vector2 w) {
    const int finger = touch.fingerId;
    if (finger == _moveFingerIndex) {
        const Vector2 d = w - _movementStickAnchor;
        const float distance = Engine::Magnitude(d);
        Vector2 v(0, 0);
        // Within the dead radius v stays zero, which also avoids dividing by a distance of 0.
        // Beyond it the length grows from 0 to 1: halfway between the dead radius and full
        // deflection it is 0.5, and past full deflection it stays 1.
        if (distance >= StickDeadRadius)
            v = (d / distance) *
                Engine::Clamp01((distance - StickDeadRadius) / (StickFullDeflection - StickDeadRadius));
        if (_virtualMoveStick)
            _virtualMoveStick->transform()->localPosition(Vector3(KnobTravel * v.x, KnobTravel * v.y, -1));
        _movement = v;
    } else if (finger == _lookFingerIndex) {
        // The oldest sample leaves both the total and the list before a new one is added, so the
        // total remains the sum of the list. With a size of 5, the sixth sample pushes out the
        // first.
        if (_smoothingHistory.size() >= static_cast<std::size_t>(_smoothingHistorySize)) {
            _smoothingTotal -= _smoothingHistory.front();
            _smoothingHistory.erase(_smoothingHistory.begin());
        }
        const Vector2 travel = touch.position - _lastLookFingerPosition;
        // Dividing by the dpi makes the look depend on the finger's physical travel and not on
        // pixel density: outside split screen, 100 pixels at 200 dpi give 0.5.
        Vector2 sample = TransformDelta(travel) / _windowDPI;
        // A jump of more than a quarter of the screen between two samples is a glitch of some Android touch screens.
        if (Engine::Application::platform() == Engine::RuntimePlatform::Android &&
            Engine::Magnitude(travel) > 0.25f * static_cast<float>(Engine::Screen::width()))
            sample = Vector2(0, 0);
        DebugUtils::LogDebug("Look sample ", sample.x, ", ", sample.y);
        // Moved on even after a discarded jump, so the next travel starts at the new place and
        // does not repeat the jump.
        _lastLookFingerPosition = touch.position;
        // Applied before the sample is stored, so a changed multiplier affects later samples and
        // not those already held.
        sample *= _sensitivityMultiplier;
        _smoothingHistory.push_back(sample);
        _smoothingTotal += sample;
    }
}

// The history and its total must be cleared together, or the next look would start with a total
// that no longer matches its samples.
void TouchScreenInput::ReleaseLook() {
    _lookFingerIndex = -1;
    _smoothingHistory.clear();
    _smoothingTotal = Vector2(0, 0);
}

// Movement stops at once and the knob returns to the middle, while the base stays where it is and
// is faded by UpdateStickFade.
void TouchScreenInput::ReleaseStick() {
    _moveFingerIndex = -1;
    _movement = Vector2(0, 0);
    if (_virtualMoveStick) _virtualMoveStick->transform()->localPosition(Vector3(0, 0, -1));
}

// One finger may hold several roles, such as shoot and look, so each is tested on its own and not
// as a chain of alternatives.
void TouchScreenInput::TouchEnded(const Engine::Touch& touch) {
    const int finger = touch.fingerId;
    if (finger == _lookFingerIndex) ReleaseLook();
    if (finger == _moveFingerIndex) ReleaseStick();
    if (finger == _shootButtonFingerIndex) {
        _shootButtonFingerIndex = -1;
        _isTriggerPulled = false;
    }
    if (finger == _weaponSwitcherFingerIndex) {
        // A travel beyond the threshold is a swipe, and its sign gives the direction. A shorter
        // one is a tap: the side of the strip under the lifted finger decides, or 0 results if the
        // finger has left the strip.
        const float dx = TransformPosition(touch.position).x - TransformPosition(_weaponSwitcherFingerStartPosition).x;
        if (std::fabs(dx) > SwipeThreshold)
            _weaponSelectionDelta = dx > 0 ? 1 : -1;
        else
            _weaponSelectionDelta = CheckForWeaponSwitcherDirection(touch.position);
        _weaponSwitcherFingerIndex = -1;
    }
    if (finger == _scoreTabFingerIndex) {
        _scoreTabFingerIndex = -1;
        _scoreTabPressed = false;
    }
    if (finger == _reviveButtonFingerIndex) _reviveButtonFingerIndex = -1;
}
