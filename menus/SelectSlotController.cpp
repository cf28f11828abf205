// The save-slot screen: the slots' texts and faces, and a slot's choice for a new game or a load.
#include "menus/SelectSlotController.h"

#include <string>

#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiSprite.h"
#include "engine/gui/GuiText.h"
#include "framework/DebugUtils.h"
#include "framework/SaveGame.h"
#include "framework/SaveGameManager.h"
#include "game/GameStarter.h"
#include "game/LevelMetadata.h"
#include "hud/HUDFace.h"
#include "hud/Language.h"
#include "hud/StringExtensions.h"
#include "menus/DialogController.h"
#include "menus/Menu.h"
#include "menus/MenuElement.h"
#include "menus/MenuManager.h"

namespace {

// Shows what each save slot holds and turns the choice of a slot into a load or a step towards a
// new game. Rows and choice both read saves through GetSaveGame, which picks co-op or
// single-player by the menu history at that moment, so one slot number can stand for two different
// saves. A load goes straight to the game starter. A new game only stores the slot number and
// shows the difficulty menu, whose controller reads the number later; an occupied slot asks before
// that.
const char* DifficultyKey(GameSessionTypes::Difficulty difficulty) {
    using D = GameSessionTypes::Difficulty;
    switch (difficulty) {
        case D::Easy: return "UI_DIFFICULTY_EASY_DESC";
        case D::Medium: return "UI_DIFFICULTY_NORM_DESC";
        case D::Hard: return "UI_DIFFICULTY_HARD_DESC";
        case D::Nightmare: return "UI_DIFFICULTY_NIGHTMARE_DESC";
    }
    // Reached only by a value outside the four named ones, since the switch has no default and the
    // function must still return a string.
    return "";
}

}  // namespace

const Engine::TypeInfo& SelectSlotController::Type() {
    using S = SelectSlotController;
    static const auto info = Engine::TypeInfo::Define<S, Engine::Behaviour>("SelectSlotController")
                                 .Field("_gameStarter", &S::_gameStarter)
                                 .Field("_selectSlotMenu", &S::_selectSlotMenu)
                                 .Field("difficultyMenu", &S::difficultyMenu)
                                 .Field("_loadButton", &S::_loadButton)
                                 .Field("_splitScreenLoadButton", &S::_splitScreenLoadButton)
                                 .Field("_splitScreenMenu", &S::_splitScreenMenu)
                                 .Field("slotEmptyHeadSprites", &S::slotEmptyHeadSprites)
                                 .Field("slotHeadSprites", &S::slotHeadSprites)
                                 .Field("slotTexts", &S::slotTexts)
                                 .Field("_selectedSlot", &S::_selectedSlot)
                                 .Message("Slot0Selected", &S::Slot0Selected)
                                 .Message("Slot1Selected", &S::Slot1Selected)
                                 .Message("Slot2Selected", &S::Slot2Selected)
                                 .Message("OnMenuShown", &S::OnMenuShown);
    return info;
}

// The title's screens sit in its scene and take the game starter of the manager that shows them.
GameStarter* SelectSlotController::Starter() const {
    if (GameStarter* own = _gameStarter.get()) return own;
    const Menu* menu = _selectSlotMenu.get();
    const MenuManager* manager = menu ? menu->menuManager.get() : nullptr;
    return manager ? manager->gameStarter.get() : nullptr;
}

// Worked out afresh on each call, as the same screen serves both kinds of game. If either menu is
// missing, the slots count as single-player.
bool SelectSlotController::IsCoop() const {
    const Menu* menu = _selectSlotMenu.get();
    const Menu* splitScreen = _splitScreenMenu.get();
    return menu && splitScreen && menu->VerifyMenuLinkInHistory(splitScreen);
}

// Without a save manager every slot reads as empty: the rows show the empty text, and SelectSlot
// treats the slot as unused.
std::shared_ptr<SaveGame> SelectSlotController::GetSaveGame(int slot) const {
    const SaveGameManager* saves = SaveGameManager::instance();
    if (!saves) return nullptr;
    return IsCoop() ? saves->GetMultiplayerSaveGame(slot) : saves->GetSingleplayerSaveGame(slot);
}

void SelectSlotController::RefreshSaveSlots() {
    // The three arrays are scene data and need not agree: a slot whose text, picture or face is missing keeps the
    // rest of its row.
    const auto at = [](const auto& list, std::size_t i) { return i < list.size() ? list[i].get() : nullptr; };
    for (std::size_t i = 0; i < slotHeadSprites.size(); ++i) {
        const int slot = static_cast<int>(i);
        Engine::GuiText* text = at(slotTexts, i);
        Engine::GuiSprite* empty = at(slotEmptyHeadSprites, i);
        HUDFace* face = at(slotHeadSprites, i);
        const std::shared_ptr<SaveGame> save = GetSaveGame(slot);
        if (!save) {
            if (text) text->Text(Language::Get("UI_EMPTY_SLOT"));
            // Both branches set the empty picture and the face, so a row changes over correctly
            // when a refresh finds a save where there was none, or the reverse.
            if (empty) empty->Hide(false);
            if (face) face->sceneObject()->SetActive(false);
            continue;
        }
        // Given values here because the lookup is skipped when there is no level metadata.
        int episode = -1, level = -1;
        if (const LevelMetadata* metadata = LevelMetadata::instance())
            metadata->GetLevelIndex(save->currentLevel, episode, level);
        std::string line = Language::Get("UI_SLOT");
        // Line breaks are replaced before the difficulty text goes in, so a "[br]" inside that
        // text would stay as written.
        line = StringExtensions::ReplaceAll(line, "[br]", "\n");
        // Slots count from 0 in code and from 1 on screen: slot 0 reads as 1, slot 2 as 3.
        line = StringExtensions::ReplaceAll(line, "<NUM>", std::to_string(slot + 1));
        line = StringExtensions::ReplaceAll(line, "<DIFFICULTY>", Language::Get(DifficultyKey(save->difficulty)));
        line = StringExtensions::ReplaceAll(line, "<EPISODE>", std::to_string(episode + 1));
        line = StringExtensions::ReplaceAll(line, "<LEVEL>", std::to_string(level - 1));
        if (text) text->Text(line);
        if (empty) empty->Hide(true);
        if (face) {
            face->sceneObject()->SetActive(true);
            const auto& first = save->players.empty() ? nullptr : save->players.front();
            // A save without a first player shows the face at health 0.
            face->UpdateHealth(first ? first->playerHealth : 0.0f, false);
        }
    }
}

void SelectSlotController::ShowDifficultyMenu() {
    Menu* difficulty = difficultyMenu.get();
    Menu* slots = _selectSlotMenu.get();
    MenuManager* manager = slots ? slots->menuManager.get() : nullptr;
    if (!difficulty || !manager) {
        DebugUtils::LogError("SelectSlotController: no difficulty menu to show");
        return;
    }
    // The link is set before the menu is shown because the difficulty screen searches its history
    // for the slot menu, to decide on the Nightmare question, and for the split-screen menu, to
    // decide on co-op.
    difficulty->SetLinkedFromMenu(slots);
    manager->Show(difficulty);
}

void SelectSlotController::SelectSlot(int slot) {
    // Stored before anything else, as the difficulty screen reads it when the new game starts. It
    // stays stored even if the player backs out of the overwrite question.
    _selectedSlot = slot;
    const Menu* slots = _selectSlotMenu.get();
    // The screen is the same for a new game and a load; what tells them apart is whether one of
    // the two load buttons was pressed on the way here. With neither found, the choice means a new
    // game.
    const bool load = slots && ((_loadButton && slots->VerifyButtonPressInHistory(_loadButton.get())) ||
                                (_splitScreenLoadButton && slots->VerifyButtonPressInHistory(_splitScreenLoadButton.get())));
    const bool saved = GetSaveGame(slot) != nullptr;
    if (!load) {
        if (!saved) {
            ShowDifficultyMenu();
            return;
        }
        MenuManager* manager = slots ? slots->menuManager.get() : nullptr;
        DialogController* dialog = manager ? manager->dialogController.get() : nullptr;
        // Without a dialog the question cannot be asked, so an occupied slot goes no further and
        // its save is left alone.
        if (!dialog) return;
        // Held as a reference because the answer comes later, when this controller may no longer
        // exist.
        const Engine::Ref<SelectSlotController> self(this);
        dialog->ShowDialog(
            "UI_OVERWRITE", DialogController::DialogType::OkBack,
            [self] {
                if (SelectSlotController* controller = self.get()) controller->ShowDifficultyMenu();
            },
            {}, "UI_DIALOG_OK", "UI_DIALOG_BACK", DialogController::TextAlignment::Centre);
        return;
    }
    // Choosing an empty slot on the way to a load does nothing; the player stays on the screen.
    if (!saved) return;
    GameStarter* starter = Starter();
    if (!starter) return;
    if (IsCoop()) starter->LoadCoopGame(slot);
    else starter->LoadSinglePlayerGame(slot);
}
