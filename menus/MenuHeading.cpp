// The logo and heading: which of the two shows, and their moves when the menus change.
#include "menus/MenuHeading.h"

#include <utility>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "framework/DebugUtils.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerPieces.h"

// Swaps a logo piece and a heading piece as menus change, and runs the caller's completion when
// the swap ends. A bring-in passes through SetHeadingTextForMenu, which asks the manager for the
// menu coming in, to SetHeadingText, which picks the logo, the heading or no move. Two flags
// record which piece is in, and they change when a move starts, not when it ends. In a swap the
// piece that is in is dismissed first, and its completion brings in the other. Those completions
// hold a Ref to this menu and run the caller's onFinish directly when the menu is gone.
const Engine::TypeInfo& MenuHeading::Type() {
    static const auto info = Engine::TypeInfo::Define<MenuHeading, Menu>("MenuHeading")
                                 .Field("_logoElement", &MenuHeading::_logoElement)
                                 .Field("_headingElement", &MenuHeading::_headingElement);
    return info;
}

namespace {

void Run(const Menu::Action& action) {
    if (action) action();
}

void SetActive(Engine::SceneObject* piece, bool active) {
    if (piece) piece->SetActive(active);
}

}  // namespace

void MenuHeading::BringIn(Action onFinish) {
    sceneObject()->SetActive(true);
    const Engine::Ref<MenuHeading> self(this);
    // The text is chosen only once Menu::BringIn has completed, so the manager's
    // beingBroughtInMenu is read then, not at the time of the call.
    Menu::BringIn([self, onFinish = std::move(onFinish)]() mutable {
        if (MenuHeading* heading = self.get()) heading->SetHeadingTextForMenu(std::move(onFinish));
        else Run(onFinish);
    });
}

// The flags must fall together with the pieces: a _logoBroughtIn left true would make the next
// ShowLogo complete at once with the logo still hidden.
void MenuHeading::DismissImmediate() {
    _logoBroughtIn = _headingBroughtIn = false;
    MenuPieces::EndTransition(_logoElement.get());
    MenuPieces::EndTransition(_headingElement.get());
    SetActive(_logoElement.get(), false);
    SetActive(_headingElement.get(), false);
    Menu::DismissImmediate();
}

void MenuHeading::SetHeadingTextForMenu(Action onFinish) {
    const MenuManager* manager = menuManager.get();
    const Menu* target = manager ? manager->beingBroughtInMenu() : nullptr;
    if (target && !target->hideLogoAndHeading) SetHeadingText(target->menuName, std::move(onFinish));
    else DismissAll(std::move(onFinish));
}

void MenuHeading::SetHeadingText(std::string text, Action onFinish) {
    if (_atStart) {
        // The heading was never shown: it goes at once, and the completion waits for the steps below only.
        _atStart = false;
        _headingBroughtIn = false;
        MenuPieces::EndTransition(_headingElement.get());
        SetActive(_headingElement.get(), false);
    }
    DebugUtils::LogDebug("Setting heading to \"", text, "\"");
    if (text.empty()) {
        ShowLogo(std::move(onFinish));
        return;
    }
    if (_logoBroughtIn) {
        // BringInLogo has deactivated the heading piece, so its label can take the new text before
        // the logo starts to leave.
        MenuPieces::WriteLabel(_headingElement.get(), text);
        const Engine::Ref<MenuHeading> self(this);
        DismissLogo([self, onFinish = std::move(onFinish)]() mutable {
            if (MenuHeading* heading = self.get()) heading->BringInHeading(std::move(onFinish));
            else Run(onFinish);
        });
        return;
    }
    if (headingText() != text) {
        const Engine::Ref<MenuHeading> self(this);
        // Written as one step because it may have to wait: with "Audio" replacing a heading
        // "Options" that is in, "Options" leaves first, then the label changes and comes back in.
        // With the heading out, the step runs at once.
        Action change = [self, text, onFinish = std::move(onFinish)]() mutable {
            MenuHeading* heading = self.get();
            if (!heading) {
                Run(onFinish);
                return;
            }
            MenuPieces::WriteLabel(heading->_headingElement.get(), text);
            heading->BringInHeading(std::move(onFinish));
        };
        if (_headingBroughtIn) DismissHeading(std::move(change));
        else change();
        return;
    }
    if (!_headingBroughtIn) BringInHeading(std::move(onFinish));
    else Run(onFinish);
}

void MenuHeading::ShowLogo(Action onFinish) {
    DebugUtils::LogDebug("ShowLogo (_logoBroughtIn = ", _logoBroughtIn ? "True" : "False", ")");
    if (_logoBroughtIn) {
        // Already in: the caller still hears that the logo is showing.
        Run(onFinish);
        return;
    }
    if (_headingBroughtIn) {
        const Engine::Ref<MenuHeading> self(this);
        DismissHeading([self, onFinish = std::move(onFinish)]() mutable {
            if (MenuHeading* heading = self.get()) heading->BringInLogo(std::move(onFinish));
            else Run(onFinish);
        });
        return;
    }
    _headingBroughtIn = false;
    BringInLogo(std::move(onFinish));
}

// Deactivates the heading without a transition, so callers that want it to fade call
// DismissHeading first and come here from its completion.
void MenuHeading::BringInLogo(Action onFinish) {
    DebugUtils::LogDebug("BringInLogo");
    _logoBroughtIn = true;
    _headingBroughtIn = false;
    SetActive(_headingElement.get(), false);
    SetActive(_logoElement.get(), true);
    MenuPieces::BringIn(_logoElement.get(), std::move(onFinish));
}

// Writes no text: the label must already hold the new heading.
void MenuHeading::BringInHeading(Action onFinish) {
    DebugUtils::LogDebug("BringInHeading");
    _logoBroughtIn = false;
    _headingBroughtIn = true;
    SetActive(_headingElement.get(), true);
    SetActive(_logoElement.get(), false);
    MenuPieces::BringIn(_headingElement.get(), std::move(onFinish));
}

// The flag falls as the fade starts, so isLogoActive can still be true while logoBroughtIn is
// already false.
void MenuHeading::DismissLogo(Action onFinish) {
    DebugUtils::LogDebug("DismissLogo");
    _logoBroughtIn = false;
    // The completion holds the piece, not this menu, so the logo is still deactivated if the menu
    // is destroyed during the fade.
    const Engine::Ref<Engine::SceneObject> piece(_logoElement.get());
    MenuPieces::Dismiss(_logoElement.get(), [piece, onFinish = std::move(onFinish)] {
        SetActive(piece.get(), false);
        Run(onFinish);
    });
}

void MenuHeading::DismissHeading(Action onFinish) {
    DebugUtils::LogDebug("DismissHeading");
    _headingBroughtIn = false;
    const Engine::Ref<Engine::SceneObject> piece(_headingElement.get());
    MenuPieces::Dismiss(_headingElement.get(), [piece, onFinish = std::move(onFinish)] {
        // This must come before onFinish, which may bring the same heading back with new text; the
        // other way round, the heading would be switched off just after its bring-in.
        SetActive(piece.get(), false);
        Run(onFinish);
    });
}

// BringInLogo and BringInHeading each clear the other's flag, so finding both set is logged as an
// error. The two dismissals then run one after the other, and onFinish follows the second.
void MenuHeading::DismissAll(Action onFinish) {
    if (_logoBroughtIn && _headingBroughtIn) {
        DebugUtils::LogError("Heading AND logo being dismissed, should only be one or the other");
        const Engine::Ref<MenuHeading> self(this);
        DismissHeading([self, onFinish = std::move(onFinish)]() mutable {
            if (MenuHeading* heading = self.get()) heading->DismissLogo(std::move(onFinish));
            else Run(onFinish);
        });
    } else if (_logoBroughtIn) {
        DismissLogo(std::move(onFinish));
    } else if (_headingBroughtIn) {
        DismissHeading(std::move(onFinish));
    } else {
        Run(onFinish);
    }
}

bool MenuHeading::isLogoActive() const {
    const Engine::SceneObject* logo = _logoElement.get();
    return logo && logo->activeInHierarchy();
}

bool MenuHeading::isHeadingActive() const {
    const Engine::SceneObject* heading = _headingElement.get();
    return heading && heading->activeInHierarchy();
}

bool MenuHeading::isLogoOrHeadingTransitioning() const {
    return MenuPieces::IsTransitioning(_logoElement.get()) || MenuPieces::IsTransitioning(_headingElement.get());
}

std::string MenuHeading::headingText() const { return MenuPieces::ReadLabel(_headingElement.get()); }
