// DialogController: a menu manager's modal dialog: a menu with a message and up to two items, OK and Back, whose
// captions and reactions the caller chooses. It links back to the menu it was opened over, so closing it returns
// there; with no items it is a progress message its caller closes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "menus/MenuManager.h"

class Menu;

namespace Engine {
class SceneObject;
class TypeInfo;
}  // namespace Engine

class DialogController : public Engine::Behaviour {
public:
    using Action = std::function<void()>;

    enum class DialogType : std::int32_t { OkBack = 0, Ok = 1, Back = 2, None = 3 };
    // How the message is aligned.
    enum class TextAlignment : std::int32_t { Left = 0, Centre = 1, Right = 2 };

    Engine::Ref<Menu> _dialogMenu;                 // the dialog's menu screen
    Engine::Ref<Engine::SceneObject> _okButton;    // the OK item; its button invokes OkPressed
    Engine::Ref<Engine::SceneObject> _backButton;  // the Back item; its button invokes BackPressed
    Engine::Ref<Engine::SceneObject> _okText;      // captions and message: labels, keys when localised
    Engine::Ref<Engine::SceneObject> _backText;
    Engine::Ref<Engine::SceneObject> _dialogText;

    // Shows the dialog, or changes it in place when it is up. A call without reactions clears earlier ones; a
    // missing reaction closes the dialog.
    void ShowDialog(std::string text, DialogType dialogType = DialogType::OkBack, Action onOk = {},
                    Action onBack = {}, std::string customOkText = "UI_DIALOG_OK",
                    std::string customBackText = "UI_DIALOG_BACK", TextAlignment alignment = TextAlignment::Centre,
                    MenuManager::MenuChangeOption menuChangeOptions = MenuManager::MenuChangeOption::None);
    // Goes back to the menu the dialog was opened over; with none every menu closes.
    void HideDialog();
    bool Shown() const;

    // Invoked by the items' buttons; a pressed item that is disabled does nothing. A reaction is cleared before it
    // runs, so it may open another dialog with reactions of its own.
    void OkPressed();
    void BackPressed();

    bool okEnabled() const { return Shown() && ItemEnabled(_okButton.get(), DialogType::Ok); }
    bool backEnabled() const { return Shown() && ItemEnabled(_backButton.get(), DialogType::Back); }
    const std::string& dialogText() const { return _text; }
    const std::string& okText() const { return _okCaption; }
    const std::string& backText() const { return _backCaption; }
    DialogType dialogType() const { return _dialogType; }
    TextAlignment alignment() const { return _alignment; }

    static const Engine::TypeInfo& Type();

private:
    bool ItemEnabled(const Engine::SceneObject* item, DialogType single) const;

    std::string _text;
    std::string _okCaption;
    std::string _backCaption;
    DialogType _dialogType = DialogType::None;
    TextAlignment _alignment = TextAlignment::Centre;
    Action _onOkAction;
    Action _onBackAction;
    bool _shown = false;  // for a controller without a dialog menu
};
