// The modal dialog: its texts, items and the one-shot reactions of OK and Back.
#include "menus/DialogController.h"

#include <utility>

#include "engine/core/TypeInfo.h"

const Engine::TypeInfo& DialogController::Type() {
    static const auto info = Engine::TypeInfo::Define<DialogController, Engine::Behaviour>("DialogController")
        .Enum(Engine::EnumInfo::Define<DialogController::DialogType>("DialogController::DialogType")
                  .Value("OkBack", DialogController::DialogType::OkBack)
                  .Value("Ok", DialogController::DialogType::Ok)
                  .Value("Back", DialogController::DialogType::Back)
                  .Value("None", DialogController::DialogType::None));
    return info;
}

void DialogController::ShowDialog(std::string text, DialogType dialogType, Action onOk, Action onBack,
                                  std::string customOkText, std::string customBackText, TextAlignment alignment,
                                  MenuManager::MenuChangeOption) {
    _onOkAction = std::move(onOk);
    _onBackAction = std::move(onBack);
    _okText = std::move(customOkText);
    _backText = std::move(customBackText);
    _alignment = alignment;
    _dialogText = std::move(text);
    _dialogType = dialogType;
    _shown = true;
}

void DialogController::HideDialog() { _shown = false; }

void DialogController::OkPressed() {
    if (!okEnabled()) return;
    // Cleared before it runs, so the reaction may open another dialog with reactions of its own.
    Action action = std::exchange(_onOkAction, nullptr);
    if (action) action();
    else HideDialog();
}

void DialogController::BackPressed() {
    if (!backEnabled()) return;
    Action action = std::exchange(_onBackAction, nullptr);
    if (action) action();
    else HideDialog();
}
