// The menu item: filters, ranged values, text, pointer events, presses, cycling and bound pad buttons.
#include "menus/MenuElement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "audio/TovikSoundManager.h"
#include "engine/core/Application.h"
#include "engine/core/EnumInfo.h"
#include "engine/core/Log.h"
#include "engine/core/MessageName.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiButton.h"
#include "engine/gui/GuiSprite.h"
#include "engine/gui/GuiText.h"
#include "engine/gui/GuiTextField.h"
#include "engine/gui/UIManager.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "framework/DebugUtils.h"
#include "game/GameSession.h"
#include "hud/LocalizedText.h"
#include "input/InputTypes.h"
#include "menus/DefaultButtonHighlight.h"
#include "menus/Menu.h"
#include "menus/MenuElementValueDisplay.h"
#include "menus/MenuManager.h"

// Turns pointer events, menu messages and bound pad buttons into value changes or menu changes for
// one item. The Type functions describe its fields and messages to the engine. Awake settles the
// components and the starting value, then StartRoutine hooks the item to its controls. Input ends
// in OnPressed, Cycle or ScrollIntValueByAccumulator, where _type decides what happens; values go
// through the intValue and booleanValue setters, which refresh the text and notify listeners.
// Bringing in, dismissing and registering ask CheckFilters first, and an item that fails is
// switched off.
const Engine::TypeInfo& MenuElement::Filters::Type() {
    using F = MenuElement::Filters;
    static const auto info = Engine::TypeInfo::Define<F>("MenuElement::Filters")
                                 .Field("showOniOS", &F::showOniOS)
                                 .Field("showOnAndroid", &F::showOnAndroid)
                                 .Field("showOnStandalone", &F::showOnStandalone)
                                 .Field("showOnOUYA", &F::showOnOUYA)
                                 .Field("showInSingleplayer", &F::showInSingleplayer)
                                 .Field("showInMultiplayer", &F::showInMultiplayer)
                                 .Field("showInSplitScreen", &F::showInSplitScreen)
                                 .Field("showInWebPlayer", &F::showInWebPlayer)
                                 .Field("debugOnly", &F::debugOnly);
    return info;
}

const Engine::TypeInfo& MenuElement::RangedOptions::Type() {
    using R = MenuElement::RangedOptions;
    static const auto info = Engine::TypeInfo::Define<R>("MenuElement::RangedOptions")
                                 .Field("minValue", &R::minValue)
                                 .Field("maxValue", &R::maxValue)
                                 .Field("canWrap", &R::canWrap)
                                 .Field("wrapOnMainControl", &R::wrapOnMainControl)
                                 .Field("valueMultiplier", &R::valueMultiplier)
                                 .Field("scrollStep", &R::scrollStep)
                                 .Field("scrollSpeed", &R::scrollSpeed);
    return info;
}

const Engine::TypeInfo& MenuElement::LinkOptions::Type() {
    using L = MenuElement::LinkOptions;
    static const auto info = Engine::TypeInfo::Define<L>("MenuElement::LinkOptions")
                                 .Field("linkedMenu", &L::linkedMenu)
                                 .Field("useLinkedMenuNameForText", &L::useLinkedMenuNameForText)
                                 .Field("actLikeBackButton", &L::actLikeBackButton);
    return info;
}

const Engine::TypeInfo& MenuElement::DelegateOptions::Type() {
    using D = MenuElement::DelegateOptions;
    static const auto info = Engine::TypeInfo::Define<D>("MenuElement::DelegateOptions")
                                 .Field("delegateToMenuElement", &D::delegateToMenuElement)
                                 .Field("cycleNextControl", &D::cycleNextControl)
                                 .Field("cyclePreviousControl", &D::cyclePreviousControl)
                                 .Field("useSelfForMainControl", &D::useSelfForMainControl)
                                 .Field("ignoreMainControl", &D::ignoreMainControl)
                                 .Field("mainControl", &D::mainControl);
    return info;
}

// The casts on OnCycleNext and OnCyclePrevious pick the overloads without arguments, which pass
// isDiscreteInput as false; the bare names would be ambiguous. _booleanValue, _spriteRoot,
// linkToMenuDelegate and onValueChanged are not in the table and are left to code.
const Engine::TypeInfo& MenuElement::Type() {
    using T = MenuElementType;
    using E = MenuElement;
    static const auto info =
        Engine::TypeInfo::Define<MenuElement, MenuElementBase>("MenuElement")
            .Enum(Engine::EnumInfo::Define<T>("MenuElement::Type")
                      .Value("Button", T::Button)
                      .Value("Boolean", T::Boolean)
                      .Value("Ranged", T::Ranged)
                      .Value("Link", T::Link)
                      .Value("Delegate", T::Delegate)
                      .Value("None", T::None)
                      .Value("LinkBack", T::LinkBack))
            .Enum<Gamepad::Button>()
            .Field("_text", &E::_text)
            .Field("_valueDisplay", &E::_valueDisplay)
            .Field("_selectable", &E::_selectable)
            .Field("filters", &E::filters)
            .Field("_type", &E::_type)
            .Field("rangedOptions", &E::rangedOptions)
            .Field("linkOptions", &E::linkOptions)
            .Field("delegateOptions", &E::delegateOptions)
            .Field("_useDefaultHighlight", &E::_useDefaultHighlight)
            .Field("boundButtons", &E::boundButtons)
            .Field("_textField", &E::_textField)
            .Field("_intValue", &E::_intValue)
            .Message("OnCycleNext", static_cast<void (E::*)()>(&E::OnCycleNext))
            .Message("OnCyclePrevious", static_cast<void (E::*)()>(&E::OnCyclePrevious))
            .Message("OnCycleContinuous", &E::OnCycleContinuous)
            .Message("OnPressedIndirectly", &E::OnPressedIndirectly)
            .Message("OnPressedDirectly", &E::OnPressedDirectly)
            .Message("OnMenuShow", &E::OnMenuShow);
    return info;
}

namespace {

const char* TypeName(MenuElementType type) {
    switch (type) {
        case MenuElementType::Button: return "Button";
        case MenuElementType::Boolean: return "Boolean";
        case MenuElementType::Ranged: return "Ranged";
        case MenuElementType::Link: return "Link";
        case MenuElementType::Delegate: return "Delegate";
        case MenuElementType::None: return "None";
        case MenuElementType::LinkBack: return "LinkBack";
    }
    // Reached only when the number matches no enumerator, which an enum with a fixed underlying
    // type may hold.
    return "Button";
}

}  // namespace

// Wake and start.

void MenuElement::Awake() {
    // The base goes first: it finds the container and registers through the virtual
    // RegisterWithContainer, so the filters are already tested here, before the components below
    // are looked up.
    MenuElementBase::Awake();
    // Replaces a mainControl set in the scene by the button on this object. StartRoutine attaches
    // to control(), so the choice has to be made by then.
    if (delegateOptions.useSelfForMainControl) delegateOptions.mainControl = GetComponent<Engine::GuiButton>();
    _spriteRoot = GetComponent<Engine::GuiSprite>();
    _textField = GetComponent<Engine::GuiTextField>();
    if (!_spriteRoot) Engine::Debug::LogWarning(sceneObject()->name() + " spriteRoot: ");
    // Puts the value at the bottom of the range whatever _intValue held before. Listeners are told
    // only if that changes the stored number. With minValue 10 and valueMultiplier 5 the stored
    // step is 2.
    if (_type == MenuElementType::Ranged) intValue(rangedOptions.minValue);
    else if (_type == MenuElementType::Boolean) booleanValue(false);
}

void MenuElement::Start() { StartCoroutine(StartRoutine()); }

// Attaches the input delegates first and writes the text once the coroutine resumes after its
// yield. Any of the three controls may be missing; the item then has no input from that one.
Engine::Enumerator MenuElement::StartRoutine() {
    if (Engine::GuiButton* main = control()) {
        main->AddInputDelegate(Engine::GuiControl::InputDelegate(this, &MenuElement::OnInput));
        // Added only where none is present, so a highlight placed in the scene is kept and not
        // doubled.
        if (_useDefaultHighlight && !GetComponent<DefaultButtonHighlight>())
            sceneObject()->AddComponent<DefaultButtonHighlight>();
    }
    if (Engine::GuiControl* next = cycleNextControl())
        next->AddInputDelegate(Engine::GuiControl::InputDelegate(this, &MenuElement::OnCycleNextInput));
    if (Engine::GuiControl* previous = cyclePreviousControl())
        previous->AddInputDelegate(Engine::GuiControl::InputDelegate(this, &MenuElement::OnCyclePreviousInput));
    co_yield nullptr;
    UpdateText();
}

void MenuElement::OnEnable() {
    // The base applies _elementEnabled to the scene object first; the filters may then still
    // switch the item off.
    MenuElementBase::OnEnable();
    if (!CheckFilters()) elementEnabled(false);
    UpdateText();
}

// Filters and showing.

bool MenuElement::CheckFilters() const {
    // _elementEnabled is part of the test, and callers answer a failure with
    // elementEnabled(false), which clears it. A failed filter therefore sticks: an item hidden
    // while two local players were in stays off with one player until something calls
    // elementEnabled(true).
    if (!_elementEnabled || !filters.showOnAndroid) return false;
    const GameSession* session = GameSession::instance();
    // Without a session the split screen filter is passed over, so the item can still show before
    // a game exists.
    if (session && session->numLocalPlayers > 1 && !filters.showInSplitScreen) return false;
    return !filters.debugOnly || Engine::Application::isDevelopmentBuild();
}

// RefindMenuContainer stores the container before it calls this, so elementEnabled(false) can also
// take the item out of that container.
void MenuElement::RegisterWithContainer(MenuListLayout* container) {
    if (CheckFilters()) MenuElementBase::RegisterWithContainer(container);
    else elementEnabled(false);
}

// A filtered item runs onFinish at once: no transition starts for it, and a caller waiting for the
// completion would otherwise wait for ever.
void MenuElement::BringIn(Action onFinish) {
    if (!CheckFilters()) {
        elementEnabled(false);
        if (onFinish) onFinish();
        return;
    }
    // IsLocalized has found both the label and its LocalizedText, so _text is used here without a
    // null test.
    if (IsLocalized())
        if (auto* localized = _text->GetComponent<LocalizedText>()) localized->RefreshLocalizedTag();
    MenuElementBase::BringIn(std::move(onFinish));
}

// Keeps the same promise as BringIn: onFinish is either handed on to the base or run here, never
// dropped.
void MenuElement::Dismiss(Action onFinish) {
    if (CheckFilters()) {
        BaseDismiss(std::move(onFinish));
        return;
    }
    elementEnabled(false);
    if (onFinish) onFinish();
}

void MenuElement::BringInImmediate() {
    if (!CheckFilters()) {
        elementEnabled(false);
        return;
    }
    // The flag is already true once CheckFilters has passed. The call is there for its other
    // effects: it switches the scene object on and registers the item with its container before
    // the panel is brought in.
    elementEnabled(true);
    MenuElementBase::BringInImmediate();
}

void MenuElement::DismissImmediate() {
    if (CheckFilters()) MenuElementBase::DismissImmediate();
    else elementEnabled(false);
}

void MenuElement::OnMenuShow() {
    if (CheckFilters()) UpdateText();
}

// Values.

void MenuElement::intValue(int value) {
    // Takes outside units and stores whole steps, dividing the ends of the range in the same way.
    // The remainder is lost: with a multiplier of 5, 23 becomes step 4 and reads back as 20. The
    // 64-bit type keeps hi - lo + 1 from overflowing when the range spans all of int.
    const std::int64_t m = Multiplier();
    const std::int64_t v = value / m;
    const std::int64_t lo = rangedOptions.minValue / m;
    const std::int64_t hi = rangedOptions.maxValue / m;
    std::int64_t stored = 0;
    if (hi < lo) {
        stored = lo;  // a range set inverted in the scene holds its lowest value only
    } else if (rangedOptions.canWrap) {
        // A true modulo, so a step of more than the range's width below it still lands inside the range.
        const std::int64_t n = hi - lo + 1;
        // With a multiplier of 5 and a range of 0 to 20, lo is 0, hi is 4 and n is 5. A value of
        // 25 is step 5 and wraps to 0. A value of -5 is step -1, whose remainder stays -1 in C++;
        // adding n makes it 4, which reads back as 20.
        stored = lo + (((v - lo) % n) + n) % n;
    } else {
        stored = std::clamp(v, lo, hi);
    }
    const int before = _intValue;
    _intValue = static_cast<int>(stored);
    // Only a real change goes further, so a listener that writes the same value back does not
    // start a loop. The text is refreshed before Notify, and listeners find the label already up
    // to date.
    if (_intValue != before) {
        UpdateText();
        Notify();
    }
}

// The new minimum cannot pass the present maximum, so the order of calls matters. To move a range
// of 0 to 10 up to 20 to 30, set the maximum first; setting the minimum first would leave it at
// 10. Storing the value again then fits it to the new range.
void MenuElement::minValue(int value) {
    rangedOptions.minValue = std::min(value, rangedOptions.maxValue);
    intValue(intValue());
}

// Mirrors minValue. The refit follows canWrap: with a multiplier of 1 and a value of 8, lowering
// the maximum of a range from 0 to 5 gives 5 when clamped, but 2 when wrapped, as 8 modulo 6 is 2.
void MenuElement::maxValue(int value) {
    rangedOptions.maxValue = std::max(value, rangedOptions.minValue);
    intValue(intValue());
}

void MenuElement::booleanValue(bool value) {
    if (value == _booleanValue) return;
    _booleanValue = value;
    UpdateText();
    Notify();
}

// Both ends become floats before the subtraction, so a wide range cannot overflow int. In a range
// of 10 to 30, a value of 15 gives 0.25.
float MenuElement::percentageValue() const {
    const float range = static_cast<float>(maxValue()) - static_cast<float>(minValue());
    if (range == 0) return 0;
    return (static_cast<float>(intValue()) - static_cast<float>(minValue())) / range;
}

// The inverse of percentageValue. NaN and infinity count as 0, and the clamp comes before the cast
// because converting a double outside int's range is undefined. The fraction is cut: 0.37 of a
// range from 0 to 10 is 3.7 and becomes 3. A p outside 0 to 1 is left to the intValue setter,
// which clamps or wraps it.
void MenuElement::SetIntValueFromPrecentage(float p) {
    if (!std::isfinite(p)) p = 0;
    const double value = static_cast<double>(minValue()) +
                         (static_cast<double>(maxValue()) - static_cast<double>(minValue())) * static_cast<double>(p);
    intValue(static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0)));
}

Menu* MenuElement::linkedMenu() const { return linkOptions.linkedMenu.get(); }

// Follows a single delegate link, not a chain, and never returns null: a Delegate without a target
// answers with itself.
MenuElement* MenuElement::ValueHolder() {
    if (_type == MenuElementType::Delegate)
        if (MenuElement* target = delegateMenuElement()) return target;
    return this;
}

void MenuElement::Notify() {
    if (!onValueChanged.empty()) onValueChanged.Invoke(this);
}

// Needs a label, a LocalizedText on it and that component's own localized() flag. BringIn and
// UpdateText rely on the first two when they use the component unchecked.
bool MenuElement::IsLocalized() const {
    const Engine::GuiText* label = _text.get();
    const LocalizedText* localized = label ? label->GetComponent<LocalizedText>() : nullptr;
    return localized && localized->localized();
}

// A value display takes precedence over the label and is told for every type, even one without a
// value. An empty value leaves the label alone, so a Button keeps the text it was given in the
// scene.
void MenuElement::UpdateText() {
    std::string value;
    switch (_type) {
        case MenuElementType::Ranged: value = std::to_string(intValue()); break;
        case MenuElementType::Boolean: value = _booleanValue ? "On" : "Off"; break;
        case MenuElementType::Link:
            if (useLinkedMenuNameForText())
                if (const Menu* linked = linkedMenu()) value = linked->menuName;
            break;
        default: break;
    }
    Engine::GuiText* label = _text.get();
    MenuElementValueDisplay* display = _valueDisplay.get();
    if (label && !display && !value.empty()) {
        // For a localized label the linked menu's name is passed on as a tag; otherwise the name
        // itself is the text.
        if (_type == MenuElementType::Link && IsLocalized()) label->GetComponent<LocalizedText>()->LocalizedTag(value);
        else label->Text(value);
    }
    if (display) display->OnDisplayValueChanged(this);
}

// Navigation.

MenuElement* MenuElement::GetElementInDirection(MenuDirection direction) const {
    // The neighbour may be a whole layout, so it is resolved to one of its items. A layout that
    // yields no item ends the move with null; the climb is not resumed.
    MenuElementBase* piece = GetElementBaseInDirection(direction);
    return piece ? GetPrimaryMenuElementWithDirection(piece, direction) : nullptr;
}

MenuElement* MenuElement::GetSelectableElementInDirection(MenuDirection direction) const {
    // Bounded by the items a menu can hold, so a malformed ring of layouts cannot spin for ever.
    const MenuElement* from = this;
    for (int steps = 0; steps < 4096; ++steps) {
        MenuElement* next = from->GetElementInDirection(direction);
        // Selectable is tested before the return to the start, so a ring in which this is the only
        // selectable item gives this back, and null if even this is not selectable. The step limit
        // covers rings that never pass through this again.
        if (!next || next->IsSelectable()) return next;
        if (next == this) return nullptr;
        from = next;
    }
    return nullptr;
}

// Pointer events and presses.

void MenuElement::OnInput(const Engine::PointerEvent& event) {
    // A Delegate is let through even when it is not selectable, since its presses are meant for
    // another item. ignoreMainControl shuts out every kind of event, including the move that would
    // select the item.
    if ((!_selectable && _type != MenuElementType::Delegate) || delegateOptions.ignoreMainControl) return;
    using K = Engine::PointerEventKind;
    switch (event.kind) {
        case K::Press: OnButtonDown(); break;
        case K::Release:
        case K::ReleaseOff: OnButtonUp(); break;
        case K::Tap:
            // A tap also ends the press, so the release message goes out before the action, which
            // may bring in another menu.
            OnButtonUp();
            OnPressed();
            break;
        case K::Move:
            if (Menu* own = menu()) {
                // The pointer coming onto another item selects it with the same click as a move by key or pad.
                const bool moved = own->selectedItem() != this;
                own->selectedItem(this);
                // Asked again after the assignment, so the click is heard only if the menu took
                // the selection. Further moves over the same item find it already selected and
                // stay silent.
                if (moved && own->selectedItem() == this)
                    if (TovikSoundManager* sounds = TovikSoundManager::instance()) sounds->PlayButtonClickSound();
            } else {
                DebugUtils::LogError("Input on MenuElement with no menu");
            }
            break;
        case K::NoChange:
        case K::MoveOff:
        case K::Drag: break;
    }
}

void MenuElement::OnCycleNextInput(const Engine::PointerEvent& event) {
    if (event.kind == Engine::PointerEventKind::Tap) OnCycleNext(true);
}

void MenuElement::OnCyclePreviousInput(const Engine::PointerEvent& event) {
    if (event.kind == Engine::PointerEventKind::Tap) OnCyclePrevious(true);
}

void MenuElement::OnPressed() {
    // Boolean and Ranged call Notify after their setter. Listeners thus hear of a press even when
    // a range end held the value, and hear twice when the value changed. All branches, including
    // those that give up early, end in UpdateText.
    DebugUtils::LogDebug("OnPressed() called on ", sceneObject()->name(), " type is ", TypeName(_type));
    switch (_type) {
        case MenuElementType::Button:
        case MenuElementType::None: break;
        case MenuElementType::Boolean:
            booleanValue(!_booleanValue);
            Notify();
            break;
        case MenuElementType::Ranged: {
            const bool wrap = rangedOptions.canWrap;
            // Lets a single control reach the whole range: at the top, the next press starts again
            // from the bottom. The flag is borrowed for this one call, so listeners run by the
            // setter see canWrap set, while those run by the Notify below see the scene's value
            // again.
            if (rangedOptions.wrapOnMainControl) rangedOptions.canWrap = true;
            intValue(intValue() + rangedOptions.scrollStep);
            rangedOptions.canWrap = wrap;
            Notify();
            break;
        }
        case MenuElementType::Link: {
            // The menu chosen by code wins; the scene's linkedMenu is used when there is no
            // function or it returns null.
            Menu* target = linkToMenuDelegate ? linkToMenuDelegate() : nullptr;
            if (!target) target = linkedMenu();
            if (!target) break;
            DebugUtils::LogDebug("Delegating menu link ", target->sceneObject()->name());
            Menu* own = menu();
            MenuManager* manager = own ? own->menuManager.get() : nullptr;
            if (!manager) break;
            // Acting as a back button clears the item this menu was linked from and leaves no
            // history entry. A normal link records itself on the target before Show, so the target
            // already knows its origin when it is shown.
            if (linkOptions.actLikeBackButton) {
                own->SetLinkedFromElement(nullptr);
                manager->Show(target, {MenuManager::MenuChangeOption::DoNotRecordHistory});
            } else {
                target->SetLinkedFromElement(this);
                manager->Show(target, {});
            }
            break;
        }
        case MenuElementType::Delegate:
            // Goes through the target's control rather than its OnPressed.
            if (MenuElement* target = delegateMenuElement()) target->OnPressedIndirectly();
            break;
        case MenuElementType::LinkBack:
            if (Menu* own = menu()) own->PerformBackAction();
            break;
    }
    UpdateText();
}

// Used by delegates and bound pad buttons. It taps the main control so that the press takes the
// pointer's path; the text field is tried only when there is no control, and is also given the
// focus.
void MenuElement::OnPressedIndirectly() {
    if (Engine::GuiButton* main = control()) {
        main->Tap();
    } else if (Engine::GuiTextField* field = textField()) {
        field->Tap();
        if (Engine::UIManager* ui = Engine::UIManager::instance()) ui->FocusObject(field);
    }
}

// OnButtonDown and OnButtonUp announce a press and its release, while the Render pair below sends
// messages of its own. None of them requires a receiver, so an item without a listening component
// is fine.
void MenuElement::OnButtonDown() {
    sceneObject()->BroadcastMessage(Engine::Msg<"OnButtonPressed">, {}, Engine::SendMessageOptions::DontRequireReceiver);
}

void MenuElement::OnButtonUp() {
    sceneObject()->BroadcastMessage(Engine::Msg<"OnButtonReleased">, {},
                                    Engine::SendMessageOptions::DontRequireReceiver);
}

void MenuElement::RenderButtonDown() {
    sceneObject()->BroadcastMessage(Engine::Msg<"RenderButtonPressed">, {},
                                    Engine::SendMessageOptions::DontRequireReceiver);
}

void MenuElement::RenderButtonUp() {
    sceneObject()->BroadcastMessage(Engine::Msg<"RenderButtonReleased">, {},
                                    Engine::SendMessageOptions::DontRequireReceiver);
}

// Cycling.

void MenuElement::Cycle(bool isDiscreteInput, int sign, const char* logName) {
    // Shared by both directions, with sign as 1 or -1. A Boolean flips either way. A Ranged item
    // with a scrollSpeed ignores a cycle that is not discrete, because OnCycleContinuous moves it
    // instead; a tap on a cycle control is discrete and does step it.
    DebugUtils::LogDebug(logName, isDiscreteInput ? "true" : "false");
    // Marks the end of any continuous scroll, so that the time until the next one is not counted
    // as scrolling.
    _previousTime = -1;
    switch (_type) {
        case MenuElementType::Delegate:
            if (MenuElement* target = delegateMenuElement()) {
                if (sign > 0) target->OnCycleNext(isDiscreteInput);
                else target->OnCyclePrevious(isDiscreteInput);
            }
            break;
        case MenuElementType::Ranged:
            if (rangedOptions.scrollSpeed == 0 || isDiscreteInput) {
                intValue(intValue() + sign * rangedOptions.scrollStep);
                Notify();
            }
            break;
        case MenuElementType::Boolean:
            booleanValue(!_booleanValue);
            Notify();
            break;
        default: break;
    }
    UpdateText();
}

void MenuElement::OnCycleNext(bool isDiscreteInput) { Cycle(isDiscreteInput, 1, "OnCycleNext "); }

void MenuElement::OnCyclePrevious(bool isDiscreteInput) { Cycle(isDiscreteInput, -1, "OnCyclePrevious "); }

// A Delegate passes the amount on, and the target applies its own type and speed. Listeners are
// notified on each call, even while the accumulator has not yet filled a whole unit.
void MenuElement::OnCycleContinuous(float amount) {
    if (_type == MenuElementType::Delegate) {
        if (MenuElement* target = delegateMenuElement()) target->OnCycleContinuous(amount);
    } else if (_type == MenuElementType::Ranged && rangedOptions.scrollSpeed != 0) {
        ScrollIntValueByAccumulator(amount);
        Notify();
    }
    UpdateText();
}

void MenuElement::ScrollIntValueByAccumulator(float amount) {
    // The first call after a discrete cycle has dt 0 and only starts the clock. With scrollSpeed
    // 10, amount 1 and frames of 0.016 seconds, each further call adds 0.16; the seventh reaches
    // 1.12, moves the value by 1 and keeps 0.12. Truncation toward zero makes scrolling down
    // behave the same.
    const float now = Engine::Time::realtimeSinceStartup();
    const float dt = _previousTime == -1 ? 0.0f : now - _previousTime;
    _scrollAccumulator += dt * amount * rangedOptions.scrollSpeed;
    _previousTime = Engine::Time::realtimeSinceStartup();
    const float whole = std::trunc(_scrollAccumulator);
    intValue(intValue() + static_cast<int>(whole));
    DebugUtils::LogDebug("ScrollIntValueByAccumulator ", _scrollAccumulator, ":", whole, "(", amount, "*", dt, "*",
                    rangedOptions.scrollSpeed, ") :", _scrollAccumulator - whole);
    _scrollAccumulator -= whole;
}

// Bound pad buttons, read once per frame.

void MenuElement::Update() {
    // Bound buttons count only while the manager has a current menu that is not in transition.
    if (boundButtons.empty()) return;
    const Menu* own = menu();
    const MenuManager* manager = own ? own->menuManager.get() : nullptr;
    const Menu* current = manager ? manager->currentMenu() : nullptr;
    if (!current || current->isTransitioning()) return;
    // A press in the frame the shown menu changed was the last menu's: a Back that brought this one in with it must
    // not press this menu's Back too.
    if (manager->currentMenuFrame() == Engine::Time::frameCount()) return;
    const auto backKey = static_cast<Engine::KeyCode>(GameSession::BackButton());
    const std::vector<Gamepad::Button> buttons = boundButtons;  // a press may rebind them
    for (const Gamepad::Button button : buttons) {
        // The back button answers to the session's back key as well as to the pad. The two are
        // joined by an or, so both going down in one frame make one press.
        const bool pressed = (button == Gamepad::Button::BackButton && Engine::Input::GetKeyDown(backKey)) ||
                             Gamepad::GetButtonDown(button, 0);
        if (pressed) OnPressedIndirectly();
    }
}
