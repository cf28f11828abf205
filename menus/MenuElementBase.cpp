// The shared behaviour of menu pieces: wake, container search, panel transitions and the neighbour climb.
#include "menus/MenuElementBase.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/audio/AudioSource.h"
#include "engine/core/EnumInfo.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiPanel.h"
#include "framework/DebugUtils.h"
#include "menus/MenuElement.h"
#include "menus/MenuListLayout.h"

// Gives menu pieces, items and layouts alike, their tie to a container, their panel transitions
// and their search for a neighbour. Awake finds the container and a panel, or builds the panel
// from a template. elementEnabled keeps the flag, the active state and the registration in step.
// Animated transitions go through HandToPanel, where a completion is shared by the panel's
// callback and the _pending list; OnDisable and OnDestroy run those still waiting. Navigation
// climbs from container to container and then resolves the piece it meets to an item.
Engine::EnumInfo DescribeEnum(MenuDirection) {
    return Engine::EnumInfo::Define<MenuDirection>("Menu::Direction")
        .Value("Up", MenuDirection::Up)
        .Value("Down", MenuDirection::Down)
        .Value("Left", MenuDirection::Left)
        .Value("Right", MenuDirection::Right);
}

const Engine::TypeInfo& MenuElementBase::Type() {
    static const auto info =
        Engine::TypeInfo::Define<MenuElementBase, Engine::Behaviour>("MenuElementBase")
            .Enum<MenuDirection>()
            .Field("transitionTemplateTemplate", &MenuElementBase::transitionTemplateTemplate)
            .Field("_soundOnTransition", &MenuElementBase::_soundOnTransition)
            .Field("doDeepSearchForParentContainer", &MenuElementBase::doDeepSearchForParentContainer)
            .Field("_elementEnabled", &MenuElementBase::_elementEnabled)
            .Field("_panelBase", &MenuElementBase::_panelBase)
            .Field("dynamicPosition", &MenuElementBase::dynamicPosition);
    return info;
}

MenuListLayout* MenuElementBase::menuContainer() const { return _menuContainer.get(); }

void MenuElementBase::menuContainer(MenuListLayout* value) { _menuContainer = value; }

// Derived from the container on each call, so a piece outside any layout has no menu and callers
// must expect null.
Menu* MenuElementBase::menu() const {
    const MenuListLayout* container = menuContainer();
    return container ? container->menu() : nullptr;
}

// A dynamic piece reports where it is now, others where they stood when Awake ran.
Engine::Vector3 MenuElementBase::originalPosition() const {
    return dynamicPosition ? transform()->position() : _originalPosition;
}

// The const_cast is needed because the container takes a pointer to non-const.
MenuElementBase* MenuElementBase::NextElementBase() const {
    MenuListLayout* container = menuContainer();
    return container ? container->GetNextElementBase(const_cast<MenuElementBase*>(this)) : nullptr;
}

MenuElementBase* MenuElementBase::PreviousElementBase() const {
    MenuListLayout* container = menuContainer();
    return container ? container->GetPreviousElementBase(const_cast<MenuElementBase*>(this)) : nullptr;
}

void MenuElementBase::Awake() {
    BroughtIn = true;
    _originalPosition = transform()->position();
    // Must come before the move under the panel copy at the end: the shallow search looks only at
    // the direct parent, which is the copy from then on.
    RefindMenuContainer();
    if (!_panelBase) _panelBase = GetComponent<Engine::GuiPanel>();
    const Engine::GuiPanel* original = transitionTemplateTemplate.get();
    // The template is used only when neither the scene nor this object supplies a panel.
    if (_panelBase || !original) return;
    Engine::Transform* parent = transform()->parent();
    Engine::SceneObject* copy = Engine::Instantiate(original->sceneObject(), parent, false);
    if (!copy) return;
    copy->name(sceneObject()->name() + " (panel)");
    copy->SetActive(true);
    // The copy is laid exactly on the old parent's frame before the piece is moved under it. The
    // hierarchy ends up as parent, copy, piece.
    copy->transform()->localPosition({0, 0, 0});
    copy->transform()->localRotation(Engine::QuaternionIdentity);
    copy->transform()->localScale({1, 1, 1});
    _panelBase = copy->GetComponent<Engine::GuiPanel>();
    transform()->SetParent(copy->transform(), true);
}

void MenuElementBase::OnEnable() { EnableElementSceneObject(_elementEnabled); }

// Once switched off, the piece may never see its panel finish, so waiting callers are released
// now.
void MenuElementBase::OnDisable() { FinishPendingCompletions(); }

void MenuElementBase::OnDestroy() {
    // Unregisters first, so that completions run below no longer meet a dying piece through its
    // container.
    if (MenuListLayout* container = menuContainer()) container->UnregisterChild(this);
    FinishPendingCompletions();
}

void MenuElementBase::elementEnabled(bool value) {
    // Set before the scene object is switched, because OnEnable applies this flag again: with the
    // old value, an OnEnable run by the activation would undo it.
    _elementEnabled = value;
    EnableElementSceneObject(value);
    if (MenuListLayout* container = menuContainer()) {
        if (value) container->RegisterChild(this);
        else container->UnregisterChild(this);
    }
}

void MenuElementBase::EnableElementSceneObject(bool enabled) {
    // Where there is a panel, its object is the one switched. For a panel built from the template
    // that object is the parent, and the piece goes with it.
    if (Engine::GuiPanel* panel = panelBase()) panel->sceneObject()->SetActive(enabled);
    else sceneObject()->SetActive(enabled);
}

// Leaves the old container before searching. The deep search starts at this object and climbs to
// the nearest layout; the shallow one tries the direct parent alone.
void MenuElementBase::RefindMenuContainer() {
    if (MenuListLayout* old = menuContainer()) UnregisterWithContainer(old);
    _menuContainer = nullptr;
    MenuListLayout* found = nullptr;
    if (doDeepSearchForParentContainer) {
        for (Engine::Transform* t = transform(); t && !found; t = t->parent())
            found = t->sceneObject()->GetComponent<MenuListLayout>();
    } else if (Engine::Transform* parent = transform()->parent()) {
        found = parent->sceneObject()->GetComponent<MenuListLayout>();
    }
    if (found == this) found = nullptr;  // a layout never contains itself
    // Stored before registering, since an override of RegisterWithContainer may call
    // elementEnabled, which works on menuContainer().
    _menuContainer = found;
    if (found) RegisterWithContainer(found);
}

void MenuElementBase::RegisterWithContainer(MenuListLayout* container) {
    if (container) container->RegisterChild(this);
}

void MenuElementBase::UnregisterWithContainer(MenuListLayout* container) {
    if (container) container->UnregisterChild(this);
}

// Wraps a completion so that it runs at most once, whether the panel or FinishPendingCompletions
// gets to it first. The exchange empties the slot before the call, so a callback that leads back
// here finds nothing to run. The returned function holds the slot, not this, and may outlive the
// piece.
MenuElementBase::Action MenuElementBase::TrackCompletion(Action onFinish) {
    if (!onFinish) return nullptr;
    auto slot = std::make_shared<Action>(std::move(onFinish));
    _pending.push_back(slot);
    return [slot] {
        if (Action run = std::exchange(*slot, nullptr)) run();
    };
}

void MenuElementBase::FinishPendingCompletions() {
    // The list is moved out first: a completion may start another transition, which adds to
    // _pending and would upset a loop over it. Such new entries stay pending.
    std::vector<std::shared_ptr<Action>> pending = std::move(_pending);
    _pending.clear();
    for (const auto& slot : pending)
        if (Action run = std::exchange(*slot, nullptr)) run();
}

void MenuElementBase::HandToPanel(Action onFinish, bool bringIn) {
    Engine::GuiPanel* panel = panelBase();
    if (!panel) {
        if (onFinish) onFinish();
        return;
    }
    // Completions already run are dropped from the list, so it does not grow over a session.
    std::erase_if(_pending, [](const std::shared_ptr<Action>& slot) { return !*slot; });
    // Added before the transition starts, so that one which ends at once still finds its delegate.
    if (Action once = TrackCompletion(std::move(onFinish)))
        panel->AddTempTransitionDelegate([once](Engine::GuiPanel*) { once(); });
    if (bringIn) panel->BringIn();
    else panel->Dismiss();
}

void MenuElementBase::BringIn(Action onFinish) {
    BroughtIn = true;
    // Needs both a source and a clip. Only this path plays the sound; dismissals and the immediate
    // variants are silent.
    if (Engine::AudioSource* sound = _soundOnTransition.get(); sound && sound->clip)
        sound->PlayOneShot(sound->clip.get());
    if (logMenuTransitionsForDebug)
        DebugUtils::LogWarning("MenuElementBase::BringIn ", sceneObject()->name(), " (panel? ",
                               panelBase() ? panelBase()->sceneObject()->name() : std::string("none"), ")",
                               " (action? ", onFinish ? "true" : "false", ")");
    HandToPanel(std::move(onFinish), true);
}

void MenuElementBase::BaseDismiss(Action onFinish) {
    BroughtIn = false;
    if (logMenuTransitionsForDebug)
        DebugUtils::LogWarning("MenuElementBase::Dismiss ", sceneObject()->name(), "(",
                               panelBase() ? panelBase()->sceneObject()->name() : std::string("none"), "), ",
                               onFinish ? "action" : "none");
    HandToPanel(std::move(onFinish), false);
}

// True both during a forward dismissal and after it, until another transition replaces it. A piece
// without a panel always answers false.
bool MenuElementBase::isDismissedOrLeaving() const {
    const Engine::GuiPanel* panel = panelBase();
    return panel && panel->lastTransition() == Engine::GuiTransitionKind::DismissForward;
}

// Waits for a dismissal already under way and starts none itself. With no panel, or one that has
// finished, the completion runs before this returns; otherwise it is tracked as in HandToPanel.
void MenuElementBase::AwaitDismissal(Action onFinish) {
    BroughtIn = false;
    Engine::GuiPanel* panel = panelBase();
    // A panel switched off mid-way never reaches its end by itself: it ends now.
    if (panel && !panel->isActiveAndEnabled()) panel->EndTransition();
    if (!panel || !panel->IsTransitioning()) {
        if (onFinish) onFinish();
        return;
    }
    std::erase_if(_pending, [](const std::shared_ptr<Action>& slot) { return !*slot; });
    if (Action once = TrackCompletion(std::move(onFinish)))
        panel->AddTempTransitionDelegate([once](Engine::GuiPanel*) { once(); });
}

// Starts the transition and ends it in the same call, so the panel takes its final state without
// animating. No completion is accepted here.
void MenuElementBase::BringInImmediate() {
    BroughtIn = true;
    if (Engine::GuiPanel* panel = panelBase()) {
        panel->BringIn();
        panel->EndTransition();
    }
}

void MenuElementBase::DismissImmediate() {
    BroughtIn = false;
    if (Engine::GuiPanel* panel = panelBase()) {
        panel->Dismiss();
        panel->EndTransition();
    }
}

// Next means Up in a Y layout and Left in an X layout. When the direction lies across the layout,
// or there is no neighbour, the search goes on from the container itself. In a row inside a
// column, Up finds nothing in the X row, so the row's own next piece in the Y column is returned.
// A Z layout ends the search.
MenuElementBase* MenuElementBase::GetElementBaseInDirection(MenuDirection direction) const {
    const MenuElementBase* p = this;
    while (p) {
        MenuListLayout* container = p->menuContainer();
        if (!container) return nullptr;
        MenuElementBase* found = nullptr;
        switch (container->_orientaiton) {
            case MenuListLayout::Orientation::Y:
                if (direction == MenuDirection::Up) found = p->NextElementBase();
                else if (direction == MenuDirection::Down) found = p->PreviousElementBase();
                break;
            case MenuListLayout::Orientation::X:
                if (direction == MenuDirection::Left) found = p->NextElementBase();
                else if (direction == MenuDirection::Right) found = p->PreviousElementBase();
                break;
            case MenuListLayout::Orientation::Z:
                return nullptr;
        }
        if (found) return found;
        p = container;
    }
    return nullptr;
}

// Resolves a piece to an item: an item is itself, a layout gives its first item, and any other
// piece gives null.
MenuElement* MenuElementBase::GetPrimaryMenuElement(MenuElementBase* piece) {
    if (!piece) return nullptr;
    if (auto* item = dynamic_cast<MenuElement*>(piece)) return item;
    if (auto* layout = dynamic_cast<MenuListLayout*>(piece)) return layout->GetFirstMenuElement(false);
    return nullptr;
}

// The direction matters only for layouts: moving Up into a Y layout or Right into an X layout
// takes the last item, and other directions take the first. Moving Up into an X row therefore
// lands on its first item.
MenuElement* MenuElementBase::GetPrimaryMenuElementWithDirection(MenuElementBase* piece, MenuDirection direction) {
    if (!piece) return nullptr;
    if (auto* item = dynamic_cast<MenuElement*>(piece)) return item;
    auto* layout = dynamic_cast<MenuListLayout*>(piece);
    if (!layout) return nullptr;
    switch (layout->_orientaiton) {
        case MenuListLayout::Orientation::Y:
            return direction == MenuDirection::Up ? layout->GetLastMenuElement() : layout->GetFirstMenuElement(false);
        case MenuListLayout::Orientation::X:
            return direction == MenuDirection::Right ? layout->GetLastMenuElement()
                                                     : layout->GetFirstMenuElement(false);
        case MenuListLayout::Orientation::Z:
            return nullptr;
    }
    return nullptr;
}
