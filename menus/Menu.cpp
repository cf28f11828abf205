// The menu screen: pad and key navigation, selection repair, the selector, back-links and its transitions.
#include "menus/Menu.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/EnumInfo.h"
#include "engine/core/MessageName.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiSprite.h"
#include "engine/gui/GuiText.h"
#include "engine/gui/UIManager.h"
#include "engine/input/Input.h"
#include "audio/TovikSoundManager.h"
#include "framework/DebugUtils.h"
#include "framework/RoutineUtils.h"
#include "hud/LocalizedText.h"
#include "menus/MenuElement.h"
#include "menus/MenuManager.h"

namespace {

// The frame each menu was last brought in.
std::unordered_map<const Menu*, int>& BroughtInFrames() {
    // One table shared by all menus and keyed by address; BringIn overwrites the menu's entry each
    // time.
    static std::unordered_map<const Menu*, int> frames;
    return frames;
}

// Brought in this frame or the last one (a frame ahead of the clock is another engine's, and does not count).
bool JustBroughtIn(const Menu* menu) {
    const auto& frames = BroughtInFrames();
    const auto found = frames.find(menu);
    const int now = Engine::Time::frameCount();
    // A menu brought in at frame 100 counts at frames 100 and 101, but not at 102, nor at 40 if
    // the clock reads lower than the entry.
    return found != frames.end() && now >= found->second && now <= found->second + 1;
}

}  // namespace

// Describes the menu to the engine by name, once, on the first call. The back-links and the
// highlighted item are not among the registered fields, so they are run-time state only.
const Engine::TypeInfo& Menu::Type() {
    using P = Menu::SelectorPlacement;
    using A = Menu::SelectorAnchor;
    static const auto info =
        Engine::TypeInfo::Define<Menu, MenuListLayout>("Menu")
            .Enum(Engine::EnumInfo::Define<P>("Menu::SelectorPlacement")
                      .Value("AlongOrientataionAxis", P::AlongOrientataionAxis)
                      .Value("CenterOnControlAnchor", P::CenterOnControlAnchor)
                      .Value("OutsideControlAnchor", P::OutsideControlAnchor)
                      .Value("InsideControlAnchor", P::InsideControlAnchor))
            .Enum(Engine::EnumInfo::Define<A>("Menu::SelectorAnchor")
                      .Value("UpperLeft", A::UpperLeft)
                      .Value("UpperCenter", A::UpperCenter)
                      .Value("UpperRight", A::UpperRight)
                      .Value("MiddleLeft", A::MiddleLeft)
                      .Value("MiddleCenter", A::MiddleCenter)
                      .Value("MiddleRight", A::MiddleRight)
                      .Value("BottomLeft", A::BottomLeft)
                      .Value("BottomCenter", A::BottomCenter)
                      .Value("BottomRight", A::BottomRight)
                      .Value("TextureOffset", A::TextureOffset))
            .Field("menuName", &Menu::menuName)
            .Field("useLinkedElementNameForMenuName", &Menu::useLinkedElementNameForMenuName)
            .Field("hideLogoAndHeading", &Menu::hideLogoAndHeading)
            .Field("dontFadeOutMusic", &Menu::dontFadeOutMusic)
            .Field("doNotRecordInLinkHistories", &Menu::doNotRecordInLinkHistories)
            .Field("_selectorPlacement", &Menu::_selectorPlacement)
            .Field("_selectorOffset", &Menu::_selectorOffset)
            .Field("_selectorAnchor", &Menu::_selectorAnchor)
            .Field("menuManager", &Menu::menuManager)
            .Field("_selector", &Menu::_selector)
            .Message("OnMenuShown", &Menu::OnMenuShown)
            .Message("OnMenuHidden", &Menu::OnMenuHidden);
    return info;
}

namespace {

// These strings must match the names registered in Type() and in the controllers that listen for
// them, such as MenuControllerProxy.
constexpr const char* MenuShown = "OnMenuShown";
constexpr const char* MenuHidden = "OnMenuHidden";

// The manager's shared highlight, when its type keeps one; the fade-to-black menu shows none.
template <class Manager>
Engine::SceneObject* ManagerSelector(const Manager* manager, const Menu* menu) {
    // The requires tests are settled at compile time, so a manager type without these members
    // still compiles. That works only because this is a template. The fade-to-black test must come
    // first, or that menu would get the shared highlight.
    if constexpr (requires { manager->fadeToBlackMenu.get(); })
        if (manager && manager->fadeToBlackMenu.get() == menu) return nullptr;
    if constexpr (requires { manager->selector.get(); }) return manager ? manager->selector.get() : nullptr;
    return nullptr;
}

// A menu object without a listener is not an error.
void Broadcast(Menu& menu, const char* message) {
    menu.sceneObject()->BroadcastMessage(message, {}, Engine::SendMessageOptions::DontRequireReceiver);
}

bool Contains(const std::vector<const Menu*>& seen, const Menu* menu) {
    return std::find(seen.begin(), seen.end(), menu) != seen.end();
}

void HistoryLoop() { DebugUtils::LogError("Infinite recursion error in history verification"); }

}  // namespace

// The manager's shared highlight wins over the menu's own. The result can be null, so callers
// check it before use.
Engine::SceneObject* Menu::selector() const {
    const MenuManager* manager = menuManager.get();
    if (Engine::SceneObject* shared = ManagerSelector(manager, this)) return shared;
    return _selector.get();
}

void Menu::Init(MenuManager* manager) { menuManager = manager; }

// A missing manager and a negative index both give player 0, so the result can be passed straight
// to the pad calls.
int Menu::playerIndex() const {
    const MenuManager* manager = menuManager.get();
    return manager ? std::max(0, manager->playerIndex()) : 0;
}

bool Menu::isVisible() const { return sceneObject()->activeInHierarchy(); }

// Null clears the selection, while an unselectable element leaves the old one in place. The
// selector is refreshed in either case.
void Menu::selectedItem(MenuElement* element) {
    if (!element || element->IsSelectable()) _selectedItem = element;
    UpdateSelectorPosition();
}

// Wake, start and disable.

void Menu::Awake() {
    MenuListLayout::Awake();
    // Cleared first, so if the default item is refused by the setter, the menu wakes with no
    // selection.
    _selectedItem = nullptr;
    _isTransitioning = false;
    selectedItem(GetDefaultSelectedElement());
}

void Menu::Start() {
    // A menu starts hidden, unless it was brought in before its start (its first activation was its bring-in).
    if (!_broughtInBeforeStart) DismissImmediate();
    _broughtInBeforeStart = false;
}

void Menu::OnDisable() {
    // DismissImmediate deactivates the object itself, which can lead back here; the guard stops a
    // second round. Without an animator the dismissal is skipped and only the base class cleans
    // up.
    if (Engine::UIManager::AnimatorExists() && !_recursiveDisableGuard) {
        _recursiveDisableGuard = true;
        DismissImmediate();
        _recursiveDisableGuard = false;
    }
    MenuListLayout::OnDisable();
}

// Per-frame navigation.

void Menu::Update() {
    const MenuManager* manager = menuManager.get();
    // Only the current menu of an open manager reads input, and not while it moves in or out, so
    // two menus don't act on one press.
    if (!manager || !manager->isOpen() || manager->currentMenu() != this || _isTransitioning) return;
    const int player = playerIndex();
    // The debounce is released only when the stick and d-pad are fully at rest and Cross is up.
    // Until then DirectionPressed refuses new presses.
    if (Gamepad::GetAnalogStick(Gamepad::AnalogStick::LeftAnalog, player) == Engine::Vector2(0, 0) &&
        Gamepad::GetDPad(player) == Engine::Vector2(0, 0) && !Gamepad::GetButton(Gamepad::Button::Cross, player))
        _debounce = false;

    auto send = [this](const char* message, const Engine::Argument& argument = {}) {
        if (MenuElement* item = selectedItem())
            item->sceneObject()->SendMessage(message, argument, Engine::SendMessageOptions::DontRequireReceiver);
    };
    // The chain takes at most one action per frame, and up and down come before left and right.
    if (UpPressed()) {
        PerformDirectionPressed(Direction::Up);
    } else if (DownPressed()) {
        PerformDirectionPressed(Direction::Down);
    } else if (LeftPressed()) {
        // Left moves the highlight if there is an item on that side; otherwise it changes the
        // highlighted item's value. Holding left on such an item sends OnCyclePrevious in the
        // first frame and OnCycleContinuous with -1 in the frames after it. Right mirrors this
        // with 1.
        if (IsItemInDirection(Direction::Left)) PerformDirectionPressed(Direction::Left);
        else send("OnCyclePrevious");
    } else if (LeftPressed(true)) {
        if (!IsItemInDirection(Direction::Left)) send("OnCycleContinuous", -1.0f);
    } else if (RightPressed()) {
        if (IsItemInDirection(Direction::Right)) PerformDirectionPressed(Direction::Right);
        else send("OnCycleNext");
    } else if (RightPressed(true)) {
        if (!IsItemInDirection(Direction::Right)) send("OnCycleContinuous", 1.0f);
    } else if (((player == 0 && Engine::Input::GetKeyDown(Engine::KeyCode::Return)) ||
                Gamepad::GetButtonDown(Gamepad::Button::Cross, player)) &&
               !JustBroughtIn(this)) {
        // The press that brought this menu in may still read as new here, a frame late for a menu that updates
        // before the pad layer refreshes: it is not taken as a press of this menu's item too.
        send("OnPressedIndirectly");
        // Keeps a direction from being taken as a new press while Cross is still held.
        _debounce = true;
    }

    const MenuElement* item = selectedItem();
    // Repairs the selection when the item has gone or been disabled. The setter may refuse the
    // default item, so the code checks what is selected afterwards before it falls back to the
    // first element.
    if (!item || !item->elementEnabled()) {
        selectedItem(GetDefaultSelectedElement());
        const MenuElement* repaired = selectedItem();
        if (!repaired || !repaired->elementEnabled()) selectedItem(GetFirstMenuElement(true));
    }
}

bool Menu::DirectionPressed(Gamepad::Button button, Engine::KeyCode key, Engine::Vector2 direction,
                            bool includeHeldDown) {
    // Held checks pass through the debounce, since they are meant to repeat on each frame.
    if (_debounce && !includeHeldDown) return false;
    const int player = playerIndex();
    if (Gamepad::IsGamepadAvailable(player)) {
        const bool pressed =
            includeHeldDown ? Gamepad::GetButton(button, player) : Gamepad::GetButtonDown(button, player);
        if (pressed) {
            _debounce = true;
            return true;
        }
        const Engine::Vector2 stick = Gamepad::GetAnalogStick(Gamepad::AnalogStick::LeftAnalog, player);
        // The stick must be within about 0.32 of the full direction. For left, {-0.9, 0.2} gives
        // 0.01 + 0.04 = 0.05 and counts, while the diagonal {-0.7, -0.7} gives 0.09 + 0.49 = 0.58
        // and does not. The stick has no "just pressed" state, so the debounce makes one tilt
        // count as one press.
        if (Engine::SqrMagnitude(stick - direction) < 0.1f) {
            _debounce = true;
            return true;
        }
        // On Android the keyboard is not read while a pad is available.
        if (Engine::Application::platform() == Engine::RuntimePlatform::Android) return false;
    }
    // The keyboard belongs to player 0 alone, so other players can't be moved by it.
    if (player != 0) return false;
    return includeHeldDown ? Engine::Input::GetKey(key) : Engine::Input::GetKeyDown(key);
}

bool Menu::UpPressed(bool includeHeldDown) {
    // Up on the stick is negative y, the opposite of the selector's local coordinates, where the
    // top edge is positive.
    return DirectionPressed(Gamepad::Button::DPadUp, Engine::KeyCode::UpArrow, {0, -1}, includeHeldDown);
}

bool Menu::DownPressed(bool includeHeldDown) {
    return DirectionPressed(Gamepad::Button::DPadDown, Engine::KeyCode::DownArrow, {0, 1}, includeHeldDown);
}

bool Menu::LeftPressed(bool includeHeldDown) {
    return DirectionPressed(Gamepad::Button::DPadLeft, Engine::KeyCode::LeftArrow, {-1, 0}, includeHeldDown);
}

bool Menu::RightPressed(bool includeHeldDown) {
    return DirectionPressed(Gamepad::Button::DPadRight, Engine::KeyCode::RightArrow, {1, 0}, includeHeldDown);
}

// Returns true only if the highlight really moved. The setter may refuse the neighbour, so the
// result is read back from selectedItem() and not taken from next.
bool Menu::PerformDirectionPressed(Direction direction) {
    MenuElement* current = selectedItem();
    if (!current) return false;
    MenuElement* next = current->GetSelectableElementInDirection(direction);
    selectedItem(next ? next : current);
    if (selectedItem() == current) return false;
    // A move to another item clicks; a press toward no item is silent.
    if (TovikSoundManager* sounds = TovikSoundManager::instance()) sounds->PlayButtonClickSound();
    return true;
}

// Update uses this to choose between moving and cycling. An element that names itself as its
// neighbour counts as having none, so its value can still be cycled.
bool Menu::IsItemInDirection(Direction direction) const {
    const MenuElement* current = selectedItem();
    if (!current) return false;
    const MenuElement* next = current->GetSelectableElementInDirection(direction);
    return next && next != current;
}

// The selector.

void Menu::UpdateSelectorPosition() {
    Engine::SceneObject* highlight = selector();
    MenuElement* item = selectedItem();
    // With no item or no pad 0 there is nothing to point at, so the highlight is hidden.
    if (!item || !highlight || !Gamepad::IsGamepadAvailable(0)) {
        if (highlight) highlight->SetActive(false);
        return;
    }
    highlight->SetActive(true);
    Engine::Transform* moved = highlight->transform();
    // Only the coordinate along the layout's axis follows the item, in world space. The other two
    // stay where the scene put them, and the highlight is not reparented.
    if (_selectorPlacement == SelectorPlacement::AlongOrientataionAxis) {
        Engine::Vector3 position = moved->position();
        const int axis = _orientaiton == Orientation::X ? 0 : _orientaiton == Orientation::Y ? 1 : 2;
        position[axis] = item->transform()->position()[axis];
        moved->position(position);
        return;
    }
    float sw = 0, sh = 0;
    if (const auto* sprite = highlight->GetComponent<Engine::GuiSprite>()) {
        sw = sprite->width();
        sh = sprite->height();
    }
    // If the highlight has both a sprite and a text, the text's size is used; with neither, the
    // size stays 0.
    if (const auto* label = highlight->GetComponent<Engine::GuiText>()) {
        sw = label->TotalWidth();
        sh = label->BaseHeight();
    }
    const Engine::GuiSprite* itemSprite = item->spriteRoot();
    const float iw = itemSprite ? itemSprite->width() : 0, ih = itemSprite ? itemSprite->height() : 0;
    // Edges are measured from the item's centre, so an item 200 wide runs from -100 to 100.
    float left = -iw / 2, right = iw / 2, top = ih / 2, bottom = -ih / 2;
    // The sign moves the highlight by half its size, outward or inward. With an item 200 wide, a
    // highlight 40 wide and an offset of 5, the right edge becomes 100 + 20 + 5 = 125 outside, 100
    // - 20 + 5 = 85 inside and 105 when centred on the edge.
    const float sign = _selectorPlacement == SelectorPlacement::OutsideControlAnchor  ? 1.0f
                       : _selectorPlacement == SelectorPlacement::InsideControlAnchor ? -1.0f
                                                                                       : 0.0f;
    left -= sign * sw / 2;
    right += sign * sw / 2;
    top += sign * sh / 2;
    bottom -= sign * sh / 2;
    left -= _selectorOffset;
    right += _selectorOffset;
    top += _selectorOffset;
    bottom -= _selectorOffset;
    float x = 0, y = 0;
    // A coordinate that a case doesn't set stays 0, so MiddleCenter and TextureOffset both put the
    // highlight on the item's origin.
    switch (_selectorAnchor) {
        case SelectorAnchor::UpperLeft: x = left, y = top; break;
        case SelectorAnchor::UpperCenter: y = top; break;
        case SelectorAnchor::UpperRight: x = right, y = top; break;
        case SelectorAnchor::MiddleLeft: x = left; break;
        case SelectorAnchor::MiddleCenter: break;
        case SelectorAnchor::MiddleRight: x = right; break;
        case SelectorAnchor::BottomLeft: x = left, y = bottom; break;
        case SelectorAnchor::BottomCenter: y = bottom; break;
        case SelectorAnchor::BottomRight: x = right, y = bottom; break;
        case SelectorAnchor::TextureOffset: break;
    }
    // Parented first, because the position below is in the item's local space. The rotation is set
    // in world space, so the highlight stays upright even on a turned item.
    moved->SetParent(item->transform(), false);
    moved->localPosition({x, y, 0});
    moved->rotation(Engine::QuaternionIdentity);
    moved->localScale({1, 1, 1});
}

// History.

void Menu::SetLinkedFromElement(MenuElement* element) {
    // Both links are set together, the menu being taken from the element, so they can't disagree.
    // Null clears both.
    linkedFromMenuElement = element;
    linkedFromMenu = element ? element->menu() : nullptr;
    SetMenuNameFromLink();
}

void Menu::SetMenuNameFromLink() {
    if (!useLinkedElementNameForMenuName) return;
    const MenuElement* element = linkedFromMenuElement.get();
    const Engine::GuiText* label = element ? element->text() : nullptr;
    if (!label) {
        // Without a label to copy, the old name must not remain from an earlier link.
        menuName.clear();
        return;
    }
    const auto* localized = label->GetComponent<LocalizedText>();
    // Prefers the localisation tag to the visible text, so the heading is not tied to the words
    // currently displayed.
    menuName = localized && localized->localized() ? localized->LocalizedTag() : label->text();
}

// Records a link made without a button. The old element is dropped, as it could belong to another
// menu.
void Menu::SetLinkedFromMenu(Menu* menu) {
    linkedFromMenu = menu;
    linkedFromMenuElement = nullptr;
}

void Menu::PerformBackAction() {
    // Read before the link is cleared on the next line, or there would be no menu to return to.
    Menu* target = linkedFromMenu.get();
    SetLinkedFromElement(nullptr);
    if (MenuManager* manager = menuManager.get())
        manager->Show(target, {MenuManager::MenuChangeOption::DoNotRecordHistory});
}

// Walks the back-links, looking for the element that opened this menu or an earlier one. If button
// A opened Options and button B in Options opened Audio, asking Audio about A fails on B, steps to
// Options and finds A.
bool Menu::VerifyButtonPressInHistory(const MenuElement* element) const {
    std::vector<const Menu*> seen;
    for (const Menu* m = this; m;) {
        const Menu* from = m->linkedFromMenu.get();
        // A menu linked to itself or met twice would make the walk endless; it is logged and
        // counts as not found.
        if (from == m || Contains(seen, m)) {
            HistoryLoop();
            return false;
        }
        seen.push_back(m);
        const MenuElement* pressed = m->linkedFromMenuElement.get();
        // A link made by SetLinkedFromMenu has no element and ends the search, even if earlier
        // menus have one.
        if (!pressed || !element) return false;
        if (pressed == element) return true;
        if (!from) return false;
        m = from;
    }
    return false;
}

// Follows the menu links alone, so links without an element don't stop it. Asking a menu about
// itself is reported as a loop.
bool Menu::VerifyMenuLinkInHistory(const Menu* menu) const {
    std::vector<const Menu*> seen;
    for (const Menu* m = this; m;) {
        const Menu* from = m->linkedFromMenu.get();
        if (from == m || Contains(seen, m) || (m == this && menu == this)) {
            HistoryLoop();
            return false;
        }
        seen.push_back(m);
        if (!from || !menu) return false;
        if (from == menu) return true;
        m = from;
    }
    return false;
}

bool Menu::VerifyLinkFromHistory(const std::vector<Menu*>& menus) const { return VerifyLinkFromHistory(menus, 0, 0); }

// Compares the list with the back-links one step at a time. For C opened from B, itself opened
// from A, the list {B, A} matches B here and then A from B's side, giving true. An empty list, a
// null entry or a link chain that is too short gives false. Each call moves first on by one, so
// the recursion ends with the list.
bool Menu::VerifyLinkFromHistory(const std::vector<Menu*>& menus, std::size_t first, int depth) const {
    const Menu* from = linkedFromMenu.get();
    if (from == this) {
        HistoryLoop();
        return false;
    }
    if (!from || first >= menus.size() || !menus[first]) return false;
    if (menus.size() - first == 1 && menus[first] == from) return true;
    if (from == menus[first]) return from->VerifyLinkFromHistory(menus, first + 1, depth + 1);
    return false;
}

// Transitions.

void Menu::BringIn(Action onFinish) {
    if (logMenuTransitionsForDebug) DebugUtils::LogWarning("Menu::BringIn ", sceneObject()->name());
    // Marked after the activation: a first activation wakes the menu, and its waking clears the mark.
    sceneObject()->SetActive(true);
    // Update ignores input until the finish callback clears this.
    _isTransitioning = true;
    _broughtInBeforeStart = true;
    // Read by JustBroughtIn, so the press that opened this menu does not also press its item.
    BroughtInFrames()[this] = Engine::Time::frameCount();
    if (Engine::SceneObject* highlight = selector()) highlight->SetActive(false);
    // Sent before the transition starts, so controllers can set up their items, ranges and texts
    // first.
    Broadcast(*this, MenuShown);
    // The transition can outlast the menu, so the callbacks hold a Ref and look it up again
    // instead of using this.
    Engine::Ref<Menu> self(this);
    MenuListLayout::BringIn([self, onFinish] {
        Menu* menu = self.get();
        if (!menu) {
            // The caller's callback still runs when the menu is gone, so whatever waits on it can
            // go on.
            if (onFinish) onFinish();
            return;
        }
        if (logMenuTransitionsForDebug) DebugUtils::LogWarning("Menu::BringIn onFinish ", menu->sceneObject()->name());
        RoutineUtils::OnNextFrameRoutine([self] {
            if (Menu* shown = self.get())
                if (Engine::SceneObject* highlight = shown->selector()) highlight->SetActive(true);
        });
        // A finished bring-in goes back to the default item, not to the one highlighted last time.
        menu->selectedItem(menu->GetDefaultSelectedElement());
        if (onFinish) onFinish();
        // Looked up again because onFinish may have destroyed the menu. Input opens only after the
        // callback has run.
        if (Menu* still = self.get()) still->_isTransitioning = false;
    });
}

void Menu::Dismiss(Action onFinish) {
    if (logMenuTransitionsForDebug) DebugUtils::LogWarning("Menu::Dismiss ", sceneObject()->name());
    _broughtInBeforeStart = false;
    _isTransitioning = true;
    if (Engine::SceneObject* highlight = selector()) highlight->SetActive(false);
    Engine::Ref<Menu> self(this);
    MenuListLayout::Dismiss([self, onFinish] {
        // Runs before the menu is looked up, since it must be called even if the menu is gone and
        // may itself remove it.
        if (onFinish) onFinish();
        Menu* menu = self.get();
        if (!menu) return;
        Broadcast(*menu, MenuHidden);
        menu->_isTransitioning = false;
        // Deactivated last, so the hidden message goes out while the object is still active.
        menu->sceneObject()->SetActive(false);
    });
}

// Unlike BringIn, this sets no transition flag, records no frame and keeps the current selection.
void Menu::BringInImmediate() {
    sceneObject()->SetActive(true);
    _broughtInBeforeStart = true;
    // The message is sent only in play, so controllers don't react when a menu is shown outside
    // it.
    if (Engine::Application::isPlaying()) Broadcast(*this, MenuShown);
    MenuListLayout::BringInImmediate();
    if (Engine::SceneObject* highlight = selector()) highlight->SetActive(true);
}

// Also serves Start and OnDisable, so it must cope with a menu that was not fully shown. The
// message goes out before the object is deactivated.
void Menu::DismissImmediate() {
    MenuListLayout::DismissImmediate();
    if (Engine::SceneObject* highlight = selector()) highlight->SetActive(false);
    if (Engine::Application::isPlaying()) Broadcast(*this, MenuHidden);
    sceneObject()->SetActive(false);
}
