// DialogController: a menu manager's modal dialog with a message and up to two items, OK and Back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "menus/MenuManager.h"

namespace Engine {
class TypeInfo;
}

class DialogController : public Engine::Behaviour {
public:
    using Action = std::function<void()>;

    enum class DialogType : std::int32_t { OkBack = 0, Ok = 1, Back = 2, None = 3 };
    // How the message is aligned.
    enum class TextAlignment : std::int32_t { Left = 0, Centre = 1, Right = 2 };

    // Shows the dialog, or changes it in place when it is up. A call without reactions clears earlier ones; a
    // missing reaction closes the dialog.
    void ShowDialog(std::string text, DialogType dialogType = DialogType::OkBack, Action onOk = {},
                    Action onBack = {}, std::string customOkText = "UI_DIALOG_OK",
                    std::string customBackText = "UI_DIALOG_BACK", TextAlignment alignment = TextAlignment::Centre,
                    MenuManager::MenuChangeOption menuChangeOptions = MenuManager::MenuChangeOption::None);
    void HideDialog();
    bool Shown() const { return _shown; }

    // Invoked by the items' buttons; a pressed item that is disabled does nothing.
    void OkPressed();
    void BackPressed();

    bool okEnabled() const { return _shown && (_dialogType == DialogType::OkBack || _dialogType == DialogType::Ok); }
    bool backEnabled() const {
        return _shown && (_dialogType == DialogType::OkBack || _dialogType == DialogType::Back);
    }
    const std::string& dialogText() const { return _dialogText; }
    const std::string& okText() const { return _okText; }
    const std::string& backText() const { return _backText; }
    DialogType dialogType() const { return _dialogType; }
    TextAlignment alignment() const { return _alignment; }

    static const Engine::TypeInfo& Type();

private:
    std::string _dialogText;
    std::string _okText;
    std::string _backText;
    DialogType _dialogType = DialogType::None;
    TextAlignment _alignment = TextAlignment::Centre;
    Action _onOkAction;
    Action _onBackAction;
    bool _shown = false;
};
