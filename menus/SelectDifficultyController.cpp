// The difficulty screen: the chosen difficulty's picture and buttons, and the new game's start.
#include "menus/SelectDifficultyController.h"

#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiSprite.h"
#include "engine/rendering/Renderer.h"
#include "framework/DebugUtils.h"
#include "game/GameStarter.h"
#include "menus/DialogController.h"
#include "menus/Menu.h"
#include "menus/MenuElement.h"
#include "menus/MenuManager.h"
#include "menus/MultiplayMenuController.h"
#include "menus/SelectSlotController.h"

// Keeps the chosen difficulty and passes it to the game starter when a new game begins. A
// selection stores the value and redraws the picture and buttons; a start reads only the stored
// value, and the component's own Start selects Medium so that there is one from the outset.
// StartGame decides whether a question comes first, and StartNewGame does the starting, either
// directly or from the dialog's OK. The save slot comes from the slot screen, and single-player or
// co-op from the history of the menus that led here.
const Engine::TypeInfo& SelectDifficultyController::Type() {
    using S = SelectDifficultyController;
    static const auto info = Engine::TypeInfo::Define<S, Engine::Behaviour>("SelectDifficultyController")
                                 .Field("_gameStarter", &S::_gameStarter)
                                 .Field("difficultySprite", &S::difficultySprite)
                                 .Field("difficultyFaces", &S::difficultyFaces)
                                 .Field("_multiplayerMenuController", &S::_multiplayerMenuController)
                                 .Field("_selectDifficultyMenu", &S::_selectDifficultyMenu)
                                 .Field("_slotController", &S::_slotController)
                                 .Field("_difficultyButtons", &S::_difficultyButtons)
                                 .Message("SelectDifficulty0", &S::SelectDifficulty0)
                                 .Message("SelectDifficulty1", &S::SelectDifficulty1)
                                 .Message("SelectDifficulty2", &S::SelectDifficulty2)
                                 .Message("SelectDifficulty3", &S::SelectDifficulty3)
                                 .Message("StartGame", &S::StartGame)
                                 .Message("StartNewGame", &S::StartNewGame);
    return info;
}

void SelectDifficultyController::SelectDifficulty(Difficulty difficulty) {
    _selectedDifficulty = difficulty;
    // The enum value serves as the index into both lists, so faces and buttons have to be in the
    // order of Difficulty.
    const auto index = static_cast<std::size_t>(difficulty);
    // The pictures and buttons are scene data: one missing for a difficulty leaves the rest as they are.
    if (index < difficultyFaces.size() && difficultyFaces[index])
        if (Engine::GuiSprite* sprite = difficultySprite.get())
            if (Engine::Renderer* renderer = sprite->renderer()) renderer->sharedMaterial(difficultyFaces[index].get());
    // Every button is set, not just the old and new choice, so whatever was down before comes up.
    // An empty entry is skipped but keeps its place, so the buttons after it still match their
    // difficulty.
    for (std::size_t i = 0; i < _difficultyButtons.size(); ++i) {
        MenuElement* button = _difficultyButtons[i].get();
        if (!button) continue;
        if (i == index) button->RenderButtonDown();
        else button->RenderButtonUp();
    }
}

void SelectDifficultyController::StartGame() {
    const Menu* menu = _selectDifficultyMenu.get();
    const SelectSlotController* slots = _slotController.get();
    const Menu* slotMenu = slots ? slots->selectSlotMenu() : nullptr;
    // A missing menu or slot screen counts as not coming from the slots, and the game then starts
    // without the question.
    const bool fromSlots = menu && slotMenu && menu->VerifyMenuLinkInHistory(slotMenu);
    if (!fromSlots || _selectedDifficulty != Difficulty::Nightmare) {
        StartNewGame();
        return;
    }
    // The menu cannot be null here: fromSlots is true only with a menu, and the other case has
    // returned.
    MenuManager* manager = menu->menuManager.get();
    DialogController* dialog = manager ? manager->dialogController.get() : nullptr;
    if (!dialog) return;
    // The dialog answers after this call has ended, so the callback holds a reference it can test
    // instead of a bare this; if the controller is gone by then, OK does nothing.
    const Engine::Ref<SelectDifficultyController> self(this);
    dialog->ShowDialog(
        "UI_ARE_YOU_SURE_NIGHTMARE", DialogController::DialogType::OkBack,
        [self] {
            if (SelectDifficultyController* controller = self.get()) controller->StartNewGame();
        },
        {}, "UI_DIALOG_OK", "UI_DIALOG_BACK", DialogController::TextAlignment::Centre);
}

void SelectDifficultyController::StartNewGame() {
    GameStarter* starter = _gameStarter.get();
    if (!starter) {
        const Menu* own = _selectDifficultyMenu.get();
        const MenuManager* manager = own ? own->menuManager.get() : nullptr;
        starter = manager ? manager->gameStarter.get() : nullptr;
    }
    const SelectSlotController* slots = _slotController.get();
    if (!starter || !slots) {
        DebugUtils::LogError("SelectDifficultyController: no game starter or slot screen to start a game with");
        return;
    }
    const Menu* menu = _selectDifficultyMenu.get();
    const Menu* splitScreen = slots->_splitScreenMenu.get();
    // Looked up from the difficulty menu's history, so the split-screen menu must still be found
    // there beyond the slot menu.
    const bool coop = menu && splitScreen && menu->VerifyMenuLinkInHistory(splitScreen);
    // A slot never chosen starts nothing: the save manager ignores a slot out of range, which would leave the
    // new game writing over whatever slot was selected before.
    const int slot = slots->selectedSlot();
    if (slot < 0) {
        DebugUtils::LogError("SelectDifficultyController: no slot chosen; nothing is started");
        return;
    }
    if (coop) starter->StartNewCoopGame(slot, _selectedDifficulty);
    else starter->StartNewSinglePlayerGame(slot, _selectedDifficulty);
}
