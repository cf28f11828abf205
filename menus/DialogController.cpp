// The modal dialog: its texts, items, back-link and the one-shot reactions of OK and Back.
#include "menus/DialogController.h"

#include <utility>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiText.h"
#include "menus/Menu.h"
#include "menus/MenuManagerPieces.h"

// Fills in a dialog menu and has its menu manager show it, then turns the two items' presses into
// the caller's reactions. ShowDialog stores the reactions and texts, switches the items on or off
// and links the menu back to the one beneath it; HideDialog follows that link back. OkPressed and
// BackPressed each use up their stored reaction, or hide the dialog when there is none. A
// controller without a dialog menu keeps the same state and tracks its visibility in a flag.
const Engine::TypeInfo& DialogController::Type() {
    static const auto info = Engine::TypeInfo::Define<DialogController, Engine::Behaviour>("DialogController")
        .Enum(Engine::EnumInfo::Define<DialogController::DialogType>("DialogController::DialogType")
                  .Value("OkBack", DialogController::DialogType::OkBack)
                  .Value("Ok", DialogController::DialogType::Ok)
                  .Value("Back", DialogController::DialogType::Back)
                  .Value("None", DialogController::DialogType::None))
        .Field("_dialogMenu", &DialogController::_dialogMenu)
        .Field("_okButton", &DialogController::_okButton)
        .Field("_backButton", &DialogController::_backButton)
        .Field("_okText", &DialogController::_okText)
        .Field("_backText", &DialogController::_backText)
        .Field("_dialogText", &DialogController::_dialogText)
        .Message("OkPressed", &DialogController::OkPressed)
        .Message("BackPressed", &DialogController::BackPressed);
    return info;
}

namespace {

Engine::TextAlignment ToolkitAlignment(DialogController::TextAlignment alignment) {
    switch (alignment) {
        case DialogController::TextAlignment::Left: return Engine::TextAlignment::Left;
        case DialogController::TextAlignment::Right: return Engine::TextAlignment::Right;
        default: return Engine::TextAlignment::Center;
    }
}

}  // namespace

// With a dialog menu its object's activity is the answer, so a close made elsewhere is noticed
// too; the flag counts only without one.
bool DialogController::Shown() const {
    const Menu* menu = _dialogMenu.get();
    return menu ? menu->sceneObject()->activeInHierarchy() : _shown;
}

// A scene item's own active flag decides. Without an item the dialog type does: OkBack enables
// both, while Ok enables only the item asked about with Ok as its single type.
bool DialogController::ItemEnabled(const Engine::SceneObject* item, DialogType single) const {
    if (item) return item->activeSelf();
    return _dialogType == DialogType::OkBack || _dialogType == single;
}

void DialogController::ShowDialog(std::string text, DialogType dialogType, Action onOk, Action onBack,
                                  std::string customOkText, std::string customBackText, TextAlignment alignment,
                                  MenuManager::MenuChangeOption menuChangeOptions) {
    // Both reactions are replaced even by empty ones, so nothing from an earlier dialog can run
    // for this one.
    _onOkAction = std::move(onOk);
    _onBackAction = std::move(onBack);
    _okCaption = std::move(customOkText);
    _backCaption = std::move(customBackText);
    _alignment = alignment;
    _text = std::move(text);
    _dialogType = dialogType;
    MenuPieces::WriteLabel(_okText.get(), _okCaption);
    MenuPieces::WriteLabel(_backText.get(), _backCaption);
    if (Engine::SceneObject* label = _dialogText.get())
        if (Engine::GuiText* message = label->GetComponentInChildren<Engine::GuiText>(true))
            message->SetAlignment(ToolkitAlignment(alignment));
    MenuPieces::WriteLabel(_dialogText.get(), _text);

    Engine::SceneObject* ok = _okButton.get();
    Engine::SceneObject* back = _backButton.get();
    // The old states have to be read before SetActive below, or a newly added item could not be
    // told from one already there. Going from Ok to OkBack finds OK unchanged and brings in only
    // Back.
    const bool okWas = ok && ok->activeSelf();
    const bool backWas = back && back->activeSelf();
    const bool okNow = dialogType == DialogType::OkBack || dialogType == DialogType::Ok;
    const bool backNow = dialogType == DialogType::OkBack || dialogType == DialogType::Back;
    const bool shown = Shown();
    if (ok) ok->SetActive(okNow);
    if (back) back->SetActive(backNow);
    if (shown) {
        // Up already: the changed items move at once, arrivals first.
        if (okNow && !okWas) MenuPieces::BringIn(ok, nullptr);
        if (backNow && !backWas) MenuPieces::BringIn(back, nullptr);
    }

    Menu* menu = _dialogMenu.get();
    MenuManager* manager = menu ? menu->menuManager.get() : nullptr;
    // Nothing can be brought in without a menu and its manager; for a controller that has no menu,
    // the flag makes the dialog count as shown.
    if (!menu || !manager) {
        _shown = true;
        return;
    }
    Menu* under = manager->currentMenu();
    // A menu that stays out of link histories is skipped: opened over such a menu that was itself
    // reached from A, the dialog links back to A. With no menu beneath, the link is null.
    menu->SetLinkedFromMenu(under && under->doNotRecordInLinkHistories ? under->linkedFromMenu.get() : under);
    // The caller's option is passed on together with the one that keeps the dialog out of the
    // history.
    manager->Show(menu, {menuChangeOptions, MenuManager::MenuChangeOption::DoNotRecordHistory});
}

void DialogController::HideDialog() {
    _shown = false;
    Menu* menu = _dialogMenu.get();
    if (!menu) return;
    // Only a dialog that is up, or on its way, goes back: otherwise the menus shown now would close.
    const MenuManager* manager = menu->menuManager.get();
    // A dialog still being brought in may not be active yet, so the manager's running change is
    // checked as well.
    const bool coming = manager && manager->isChanging() && manager->beingBroughtInMenu() == menu;
    if (menu->sceneObject()->activeInHierarchy() || coming) menu->PerformBackAction();
}

void DialogController::OkPressed() {
    if (!okEnabled()) return;
    // The exchange empties the member before the call, so a reaction that calls ShowDialog keeps
    // the reactions it sets there. A reaction replaces the default close: it has to hide the
    // dialog itself if that is wanted.
    if (Action action = std::exchange(_onOkAction, nullptr)) action();
    else HideDialog();
}

void DialogController::BackPressed() {
    if (!backEnabled()) return;
    // Works as in OkPressed; an OK reaction left unused stays stored until the next ShowDialog
    // replaces it.
    if (Action action = std::exchange(_onBackAction, nullptr)) action();
    else HideDialog();
}
