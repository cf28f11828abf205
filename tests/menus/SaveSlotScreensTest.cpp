// The title's save-slot and difficulty screens from assets/Scenes/MainMenu.json: the slots' texts from the stored
// saves, new game or load by the item that led to the slot menu, the overwrite and Nightmare questions, and a start
// that needs a chosen slot.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/gui/GuiSprite.h"
#include "engine/gui/GuiText.h"
#include "engine/rendering/Renderer.h"
#include "framework/SaveGame.h"
#include "framework/SaveGameManager.h"
#include "framework/SaveSystem.h"
#include "game/GameSession.h"
#include "hud/HUDFace.h"
#include "menus/DialogController.h"
#include "menus/Menu.h"
#include "menus/MenuElement.h"
#include "menus/MenuManager.h"
#include "menus/PauseMenuController.h"
#include "menus/SelectDifficultyController.h"
#include "menus/SelectSlotController.h"
#include "menus/TitleMenu.h"
#include "tests/menus/TitleScreensFixture.h"

namespace {

class SaveSlotScreensTest : public TitleScreensTest {
protected:
    void SetUp() override {
        TitleScreensTest::SetUp();
        slots = TitleMenu::instance()->_selectSlotController.get();
        ASSERT_NE(slots, nullptr);
        for (SelectDifficultyController* found : Engine::FindObjectsOfType<SelectDifficultyController>(true))
            difficulty = found;
        ASSERT_NE(difficulty, nullptr);
        pause = Manager(0)->pauseMenu->GetComponent<PauseMenuController>();
        ASSERT_NE(pause, nullptr);
    }
    // A playable single-player save in the store and in the save manager, as an earlier run leaves it.
    static void StoreSave(int slot, const std::string& level, GameSession::Difficulty saved, float health) {
        auto save = std::make_shared<SaveGame>();
        save->currentLevel = level;
        save->difficulty = saved;
        for (auto& player : save->players) {
            player = std::make_shared<SaveGame::PlayerSave>();
            player->playerHealth = health;
            player->inventoryDetails.resize(4);  // every weapon of the inventory
        }
        SaveGameManager* saves = SaveGameManager::instance();
        ASSERT_TRUE(Framework::SaveSystem::SaveGameData(saves->GetSaveSlotIndex(false, slot), save));
        saves->LoadSlots();
    }
    // A co-op save as the split-screen game leaves it, both players' records filled.
    static void StoreCoopSave(int slot, const std::string& level, GameSession::Difficulty saved) {
        auto save = std::make_shared<SaveGame>();
        save->currentLevel = level;
        save->difficulty = saved;
        for (auto& player : save->players) {
            player = std::make_shared<SaveGame::PlayerSave>();
            player->playerHealth = 100;
            player->inventoryDetails.resize(4);
        }
        SaveGameManager* saves = SaveGameManager::instance();
        ASSERT_TRUE(Framework::SaveSystem::SaveGameData(saves->GetSaveSlotIndex(true, slot), save));
        saves->LoadSlots();
    }
    // The title's split-screen menu, found by its object's name rather than through the slot screen's link to it.
    static Menu* SplitScreenMenu() {
        for (Menu* menu : Engine::FindObjectsOfType<Menu>(true))
            if (menu->sceneObject()->name() == "SplitScreenMenu") return menu;
        return nullptr;
    }
    static MenuElement* ItemOf(Menu* menu, const std::string& name) {
        for (MenuElement* element : menu->SortedMenuElements())
            if (element->sceneObject()->name() == name) return element;
        return nullptr;
    }
    // Shows the split-screen menu over the main menu, as the multiplayer hub's split-screen item does.
    void OpenSplitScreen() {
        Menu* split = SplitScreenMenu();
        ASSERT_NE(split, nullptr);
        Step(2);
        Manager(0)->Show(split);
        Settle();
        ASSERT_EQ(Manager(0)->currentMenu(), split);
    }
    // Presses an item of the split-screen menu, expecting the slot menu to come in.
    void OpenSlotsByCoopItem(const std::string& name) {
        MenuElement* item = ItemOf(SplitScreenMenu(), name);
        ASSERT_NE(item, nullptr);
        Step(2);
        ASSERT_TRUE(item->elementEnabled()) << name;
        item->OnPressedIndirectly();
        Settle();
        ASSERT_EQ(Manager(0)->currentMenu(), slots->selectSlotMenu()) << name << " does not lead to the slots";
    }
    std::string SlotText(int slot) const { return slots->slotTexts[slot]->text(); }
    // Opens the slot menu by the main menu's item, as Cross on it does.
    void OpenSlotsBy(const Engine::Ref<MenuElement>& item) {
        Step(2);  // past the pause menu's guard of the last interaction
        ASSERT_TRUE(item->elementEnabled());
        item->OnPressedIndirectly();
        Settle();
        ASSERT_EQ(Manager(0)->currentMenu(), slots->selectSlotMenu());
    }
    static DialogController* Dialog() { return Manager(0)->dialogController.get(); }

    SelectSlotController* slots = nullptr;
    SelectDifficultyController* difficulty = nullptr;
    PauseMenuController* pause = nullptr;
};

// Each slot reads its save's difficulty, episode and level (the level's place in its episode's list less one, so
// E1M3, the list's fifth entry after the tutorial, E1M1, E1M2 and the cutscene before it, reads 3, and E1M1, its
// second, 0), or the empty text, with the face or the empty picture.
TEST_F(SaveSlotScreensTest, TheSlotTextsReadTheStoredSaves) {
    StoreSave(0, "E1M3", GameSession::Difficulty::Hard, 60);
    StoreSave(2, "E1M1", GameSession::Difficulty::Nightmare, 100);
    OpenSlotsBy(pause->newGameButton);
    EXPECT_EQ(SlotText(0), "Slot 1\nHard - Episode 1 Level 3");
    EXPECT_EQ(SlotText(1), "Empty slot");
    EXPECT_EQ(SlotText(2), "Slot 3\nNightmare - Episode 1 Level 0");
    EXPECT_TRUE(slots->slotHeadSprites[0]->sceneObject()->activeSelf());
    EXPECT_TRUE(slots->slotEmptyHeadSprites[0]->IsHidden()) << "an occupied slot hides the empty picture";
    EXPECT_FALSE(slots->slotEmptyHeadSprites[1]->IsHidden());
    EXPECT_FALSE(slots->slotHeadSprites[1]->sceneObject()->activeSelf());
    EXPECT_EQ(slots->slotHeadSprites[0]->currentFaceState(), slots->slotHeadSprites[0]->ChooseState(60));
}

// New game: an empty slot goes to the difficulty menu, linked back to the slot menu; an occupied one asks first,
// and Back leaves the slot menu as it was with the slot recorded.
TEST_F(SaveSlotScreensTest, ANewGameAsksBeforeOverwritingAndGoesOnToTheDifficulty) {
    StoreSave(1, "E1M2", GameSession::Difficulty::Easy, 80);
    OpenSlotsBy(pause->newGameButton);
    slots->Slot1Selected();
    Settle();
    ASSERT_TRUE(Dialog()->Shown());
    EXPECT_EQ(Dialog()->dialogText(), "UI_OVERWRITE");
    EXPECT_EQ(slots->selectedSlot(), 1);
    Dialog()->BackPressed();
    Settle();
    EXPECT_EQ(Manager(0)->currentMenu(), slots->selectSlotMenu());
    EXPECT_EQ(slots->selectedSlot(), 1);

    slots->Slot0Selected();
    Settle();
    EXPECT_EQ(Manager(0)->currentMenu(), slots->difficultyMenu.get());
    EXPECT_EQ(slots->difficultyMenu->linkedFromMenu.get(), slots->selectSlotMenu());
    EXPECT_EQ(difficulty->selectedDifficulty(), GameSession::Difficulty::Medium) << "the screen starts at Medium";
}

// Load game: the slot's save is loaded at its level and difficulty; an empty slot does nothing.
TEST_F(SaveSlotScreensTest, LoadGameLoadsTheChosenSlotAndIgnoresAnEmptyOne) {
    StoreSave(2, "E1M2", GameSession::Difficulty::Hard, 90);
    SaveGameManager::instance()->SelectSlot(false, 2);
    // The title's main menu sets its items each time it comes in: to the slots and back, with the save selected.
    OpenSlotsBy(pause->newGameButton);
    Step(2);
    slots->selectSlotMenu()->PerformBackAction();
    Settle();
    ASSERT_EQ(Manager(0)->currentMenu(), Manager(0)->pauseMenu.get());
    OpenSlotsBy(pause->loadGameButton);
    EXPECT_FALSE(slots->newGameSelected());
    slots->Slot0Selected();
    Settle();
    EXPECT_EQ(Manager(0)->currentMenu(), slots->selectSlotMenu()) << "an empty slot on the load road does nothing";
    EXPECT_FALSE(TitleMenu::instance()->isPlayingElevatorAnimation());
    slots->Slot2Selected();
    Step();
    EXPECT_TRUE(TitleMenu::instance()->isPlayingElevatorAnimation()) << "the load walks into the elevator";
    ASSERT_TRUE(StepUntil(GameController::State::Playing, "E1M2", 1200));
    EXPECT_EQ(GameSession::instance()->difficulty, GameSession::Difficulty::Hard);
}

// Nightmare asks first when the difficulty menu was reached from the slot menu; without that history it starts at
// once. A start with no slot chosen starts nothing.
TEST_F(SaveSlotScreensTest, NightmareAsksOnlyOnTheSlotRoadAndAStartNeedsASlot) {
    difficulty->SelectDifficulty3();
    difficulty->StartGame();
    Step();
    EXPECT_FALSE(TitleMenu::instance()->isPlayingElevatorAnimation()) << "no slot was chosen";
    EXPECT_EQ(LinesContaining("no slot chosen", Engine::LogLevel::Error), 1);

    OpenSlotsBy(pause->newGameButton);
    slots->Slot0Selected();
    Settle();
    ASSERT_EQ(Manager(0)->currentMenu(), slots->difficultyMenu.get());
    difficulty->SelectDifficulty3();
    difficulty->StartGame();
    Settle();
    ASSERT_TRUE(Dialog()->Shown());
    EXPECT_EQ(Dialog()->dialogText(), "UI_ARE_YOU_SURE_NIGHTMARE");
    EXPECT_FALSE(TitleMenu::instance()->isPlayingElevatorAnimation());
    Dialog()->BackPressed();
    Settle();

    slots->difficultyMenu->SetLinkedFromMenu(nullptr);  // reached some other way
    difficulty->StartGame();
    Step();
    EXPECT_FALSE(Dialog()->Shown());
    EXPECT_TRUE(TitleMenu::instance()->isPlayingElevatorAnimation());
    ASSERT_TRUE(StepUntil(GameController::State::Playing, "E1M0", 1200));
    EXPECT_EQ(GameSession::instance()->difficulty, GameSession::Difficulty::Nightmare);
}

// The chosen difficulty's button is drawn pressed and its picture shown; a difficulty past the pictures the scene
// gives keeps the last picture rather than reading past them.
TEST_F(SaveSlotScreensTest, TheChosenDifficultyShowsItsPicture) {
    Engine::Renderer* picture = difficulty->difficultySprite->renderer();
    ASSERT_NE(picture, nullptr);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        difficulty->SelectDifficulty(static_cast<GameSession::Difficulty>(i));
        EXPECT_EQ(picture->sharedMaterial(), difficulty->difficultyFaces[i].get());
    }
    difficulty->SelectDifficulty(static_cast<GameSession::Difficulty>(7));
    EXPECT_EQ(picture->sharedMaterial(), difficulty->difficultyFaces[3].get());
}

// The slots read the co-op saves when the split-screen menu led to them and the single-player saves when the main
// menu did; a co-op slot chosen after the split-screen menu's load item loads the co-op game, and after its new-game
// item asks before overwriting it.
TEST_F(SaveSlotScreensTest, CoopSlotsFollowTheSplitScreenMenuInTheHistory) {
    StoreSave(0, "E1M3", GameSession::Difficulty::Hard, 60);
    StoreCoopSave(1, "E1M2", GameSession::Difficulty::Easy);
    SaveGameManager::instance()->SelectSlot(true, 1);

    OpenSplitScreen();
    OpenSlotsByCoopItem("NewCoop");
    EXPECT_EQ(SlotText(0), "Empty slot") << "the single-player save shows on the co-op road";
    EXPECT_EQ(SlotText(1), "Slot 2\nEasy - Episode 1 Level 1");
    slots->Slot1Selected();
    Settle();
    ASSERT_TRUE(Dialog()->Shown()) << "a new co-op game over a co-op save asks first";
    EXPECT_EQ(Dialog()->dialogText(), "UI_OVERWRITE");
    Dialog()->BackPressed();
    Settle();
    Step(2);
    slots->selectSlotMenu()->PerformBackAction();
    Settle();
    ASSERT_EQ(Manager(0)->currentMenu(), SplitScreenMenu());
    Step(2);
    SplitScreenMenu()->PerformBackAction();
    Settle();
    ASSERT_EQ(Manager(0)->currentMenu(), Manager(0)->pauseMenu.get());

    OpenSlotsBy(pause->newGameButton);
    EXPECT_EQ(SlotText(0), "Slot 1\nHard - Episode 1 Level 3");
    EXPECT_EQ(SlotText(1), "Empty slot") << "the co-op save shows on the single-player road";
    Step(2);
    slots->selectSlotMenu()->PerformBackAction();
    Settle();
    ASSERT_EQ(Manager(0)->currentMenu(), Manager(0)->pauseMenu.get());

    OpenSplitScreen();
    OpenSlotsByCoopItem("LoadCoop");
    slots->Slot1Selected();
    Step();
    EXPECT_FALSE(Dialog()->Shown()) << "a load asks nothing";
    EXPECT_TRUE(TitleMenu::instance()->isPlayingElevatorAnimation()) << "the co-op load walks into the elevator";
    ASSERT_TRUE(StepUntil(GameController::State::Playing, "E1M2", 1200));
    EXPECT_EQ(GameSession::instance()->difficulty, GameSession::Difficulty::Easy);
    EXPECT_EQ(GameSession::instance()->numLocalPlayers, 2);
}

}  // namespace
