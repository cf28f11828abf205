// A finished episode continued from the title: the slot the last level's end saved names the episode's last entry,
// and the title's continue (alone: the main menu's Continue; in co-op: the split-screen menu's Load co-op game and
// the slot) loads that entry, the ending, at the saved difficulty, after a restart of the game.
#include <gtest/gtest.h>

#include <string>

#include "engine/gui/GuiText.h"
#include "framework/SaveGame.h"
#include "framework/SaveGameManager.h"
#include "game/CutsceneController.h"
#include "game/GameSession.h"
#include "game/LevelMetadata.h"
#include "menus/Menu.h"
#include "menus/MenuElement.h"
#include "menus/MenuManager.h"
#include "menus/PauseMenuController.h"
#include "menus/SelectSlotController.h"
#include "menus/TitleMenu.h"
#include "tests/menus/TitleScreensFixture.h"

namespace {

class ContinueFinishedTest : public TitleScreensTest {
protected:
    static std::shared_ptr<LevelMetadata::LevelDetails> LastEntry() {
        const LevelMetadata* metadata = LevelMetadata::instance();
        if (!metadata || metadata->episodes.empty() || metadata->episodes.front().levels.empty()) return nullptr;
        return metadata->episodes.front().levels.back();
    }
    static Menu* MenuNamed(const std::string& name) {
        for (Menu* menu : Engine::FindObjectsOfType<Menu>(true))
            if (menu->sceneObject()->name() == name) return menu;
        return nullptr;
    }
    static MenuElement* ItemOf(Menu* menu, const std::string& name) {
        for (MenuElement* element : menu->SortedMenuElements())
            if (element->sceneObject()->name() == name) return element;
        return nullptr;
    }
    // Presses the item as Cross on it does, past the pause menu's guard of the last interaction.
    void Press(MenuElement* item) {
        ASSERT_NE(item, nullptr);
        Step(2);
        ASSERT_TRUE(item->elementEnabled()) << item->sceneObject()->name() << " is off";
        item->OnPressedIndirectly();
        Settle();
    }
    // Steps until the scene is in with its cutscene playing a shot.
    bool StepUntilShot(const std::string& scene, int frames = 1200) {
        for (int i = 0; i < frames; ++i) {
            const CutsceneController* cutscene = CutsceneController::instance();
            if (Scene() == scene && cutscene && cutscene->currentShotIndex() >= 0) return true;
            Step();
        }
        return false;
    }
    // The game started again over the same data, up to its title.
    void StartAgain() {
        Restart();
        Engine::Resources::SetRoot(SourceAssets());
        Engine::SceneManager::LoadScene("MainMenu");
        WaitForTitle();
        Settle();
    }
};

TEST_F(ContinueFinishedTest, TheTitlesContinueLoadsTheFinishedEpisodesLastEntry) {
    struct Case {
        const char* name;
        bool coop;
        GameSession::Difficulty difficulty;
    };
    const Case cases[] = {
        {"alone, by the main menu's Continue", false, GameSession::Difficulty::Hard},
        {"in co-op, by the split-screen menu's Load co-op game", true, GameSession::Difficulty::Easy},
    };
    const auto last = LastEntry();
    ASSERT_NE(last, nullptr);
    ASSERT_TRUE(last->isCutscene) << "the episode ends in its ending, a cutscene";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settle();
        // The episode's last level saves the entry after it as it ends: here in the episode's first level, with
        // its players, through the save manager's own save.
        if (c.coop)
            Starter()->StartNewCoopGame(0, c.difficulty);
        else
            Starter()->StartNewSinglePlayerGame(0, c.difficulty);
        const std::string first = LevelMetadata::instance()->episodes.front().levels.front()->sceneName;
        ASSERT_TRUE(StepUntil(GameController::State::Playing, first, 1200));
        SaveGameManager::instance()->Save(last);
        // The game started again: the title reads the slot from the store.
        StartAgain();
        SaveGameManager* saves = SaveGameManager::instance();
        SelectSlotController* slots = TitleMenu::instance()->_selectSlotController.get();
        ASSERT_NE(slots, nullptr);
        PauseMenuController* pause = Manager(0)->pauseMenu->GetComponent<PauseMenuController>();
        ASSERT_NE(pause, nullptr);

        if (!c.coop) {
            ASSERT_NE(saves->currentSingleplayerSave(), nullptr) << "the finished slot counts as a game";
            EXPECT_EQ(saves->currentSingleplayerSave(), saves->GetSingleplayerSaveGame(0)) << "the slot played in";
            EXPECT_EQ(saves->currentSingleplayerSave()->currentLevel, last->sceneName);
            EXPECT_EQ(slots->slotTexts[0]->text(),
                      "Slot 1\nHard - Episode 1 Level " +
                          std::to_string(LevelMetadata::instance()->episodes[0].levels.size() - 2));
            Press(pause->continueButton.get());
        } else {
            // The split-screen menu, as the multiplayer hub's split-screen item shows it.
            Menu* split = MenuNamed("SplitScreenMenu");
            ASSERT_NE(split, nullptr);
            Step(2);
            Manager(0)->Show(split);
            Settle();
            ASSERT_EQ(Manager(0)->currentMenu(), split);
            Press(ItemOf(MenuNamed("SplitScreenMenu"), "LoadCoop"));
            ASSERT_EQ(Manager(0)->currentMenu(), slots->selectSlotMenu());
            EXPECT_EQ(slots->slotTexts[0]->text(),
                      "Slot 1\nEasy - Episode 1 Level " +
                          std::to_string(LevelMetadata::instance()->episodes[0].levels.size() - 2));
            Step(2);
            slots->Slot0Selected();
            Step();
        }
        EXPECT_TRUE(TitleMenu::instance()->isPlayingElevatorAnimation()) << "the continue walks into the elevator";
        ASSERT_TRUE(StepUntilShot(last->sceneName))
            << "the continue never reached " << last->sceneName << ", in " << Scene();
        const GameSession* session = GameSession::instance();
        EXPECT_EQ(session->difficulty, c.difficulty) << "the saved difficulty";
        EXPECT_EQ(session->gameMode, c.coop ? GameSession::GameMode::Coop : GameSession::GameMode::SinglePlayer);
        EXPECT_EQ(session->numLocalPlayers, c.coop ? 2 : 1);
        EXPECT_EQ(CutsceneController::instance()->currentShotIndex(), 0) << "the ending from its first shot";
        StartAgain();
    }
}

}  // namespace
