// The title and the pause menu as the game loads them: the title shows the menu manager's pause menu as its main
// menu, its items follow where the menu is shown, two interactions within two frames act once, Start and Circle
// resume a paused level, and the walk into the elevator keeps its sounds on the game's clock and its door on the
// real one.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioLog.h"
#include "engine/core/Time.h"
#include "engine/input/GamepadDevices.h"
#include "framework/SaveGame.h"
#include "framework/SaveGameManager.h"
#include "framework/SaveSystem.h"
#include "game/Door.h"
#include "game/GameSession.h"
#include "menus/DialogController.h"
#include "menus/Menu.h"
#include "menus/MenuElement.h"
#include "menus/MenuManager.h"
#include "menus/PauseMenuController.h"
#include "menus/SelectSlotController.h"
#include "menus/TitleMenu.h"
#include "tests/menus/TitleScreensFixture.h"

namespace {

class TitleAndPauseTest : public TitleScreensTest {
protected:
    static PauseMenuController* Pause(int index) {
        MenuManager* manager = Manager(index);
        Menu* pause = manager ? manager->pauseMenu.get() : nullptr;
        return pause ? pause->GetComponent<PauseMenuController>() : nullptr;
    }
    // Which of the pause menu's items are on, by item.
    static std::map<std::string, bool> ItemsOn(int index) {
        const PauseMenuController* pause = Pause(index);
        std::map<std::string, bool> on;
        if (!pause) return on;
        const std::pair<const char*, const Engine::Ref<MenuElement>*> items[] = {
            {"continue", &pause->continueButton},       {"new game", &pause->newGameButton},
            {"load game", &pause->loadGameButton},      {"multiplayer", &pause->multiplayerButton},
            {"back to title", &pause->backToTitleButton}, {"quit", &pause->quitButton}};
        for (const auto& [name, item] : items) on[name] = item->get() && item->get()->elementEnabled();
        return on;
    }
    static std::string Shown(int index = 0) {
        const Menu* menu = Manager(index)->currentMenu();
        if (!menu) return "none";
        const MenuElement* item = menu->selectedItem();
        return menu->sceneObject()->name() + "/" + (item ? item->sceneObject()->name() : "none");
    }
    void Tap(Engine::GamepadDeviceId pad, Engine::GamepadDeviceButton button) {
        Engine::GamepadDevices::QueueButton(pad, button, true);
        Step();
        Engine::GamepadDevices::QueueButton(pad, button, false);
        Step();
    }
};

using Items = std::map<std::string, bool>;

TEST_F(TitleAndPauseTest, TheTitlesMainMenuIsThePauseMenuWithTheTitlesItems) {
    Settle();
    MenuManager* manager = Manager(0);
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->currentMenu(), manager->pauseMenu.get()) << "the title shows the manager's pause menu";
    // An empty selected slot: nothing to continue or load; the title has no title to go back to.
    EXPECT_EQ(ItemsOn(0), (Items{{"continue", false}, {"new game", true}, {"load game", false}, {"multiplayer", true},
                               {"back to title", false}, {"quit", true}}));
    EXPECT_EQ(Shown(), "PauseMenu/NewGame") << "the first item that is on";
    EXPECT_TRUE(TitleMenu::instance()->PlayInbetweens());
    EXPECT_TRUE(Pause(0)->continueButton->boundButtons.empty()) << "on the title no pad button continues";

    // New game leads to the title's own slot screen, with the item that led there recorded (two frames after the
    // menu came in, past its guard).
    Step(2);
    Pause(0)->newGameButton->OnPressedIndirectly();
    Settle();
    SelectSlotController* slots = TitleMenu::instance()->_selectSlotController.get();
    ASSERT_NE(slots, nullptr);
    EXPECT_EQ(manager->currentMenu(), slots->selectSlotMenu());
    EXPECT_TRUE(slots->newGameSelected());
    EXPECT_EQ(slots->selectSlotMenu()->linkedFromMenuElement.get(), Pause(0)->newGameButton.get());
}

// Over a level the items follow the kind of game and whose menu it is; in co-op only player 1 may go back to the
// title.
TEST_F(TitleAndPauseTest, ThePauseItemsFollowTheGameTheyAreShownIn) {
    struct Case {
        const char* name;
        bool coop;
        std::vector<Items> expected;  // by local player
    };
    const Case cases[] = {
        {"single-player", false,
         {{{"continue", true}, {"new game", true}, {"multiplayer", false}, {"back to title", true}, {"quit", false}}}},
        {"co-op", true,
         {{{"continue", true}, {"new game", false}, {"load game", false}, {"multiplayer", false},
           {"back to title", true}, {"quit", false}},
          {{"continue", true}, {"new game", false}, {"load game", false}, {"multiplayer", false},
           {"back to title", false}, {"quit", false}}}},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) {
            Starter()->LoadTitleScreen(false);
            for (int i = 0; i < 1200 && !(Scene() == "MainMenu" && TitleMenu::hasInstance() && MenusSettled() &&
                                          Manager(0)->isOpen());
                 ++i)
                Step();
        }
        first = false;
        Settle();
        StartNewGameAt("E1M1", c.coop, GameSession::Difficulty::Medium);
        ASSERT_TRUE(StepUntil(GameController::State::Playing, "E1M1", 1200));
        for (std::size_t player = 0; player < c.expected.size(); ++player) {
            SCOPED_TRACE("player " + std::to_string(player + 1));
            MenuManager* manager = Manager(static_cast<int>(player));
            ASSERT_NE(manager, nullptr);
            manager->Show(manager->pauseMenu.get());
            Settle();
            ASSERT_EQ(manager->currentMenu(), manager->pauseMenu.get());
            Items shown = ItemsOn(static_cast<int>(player));
            Items checked;
            for (const auto& [item, on] : c.expected[player]) checked[item] = shown[item];
            EXPECT_EQ(checked, c.expected[player]);
        }
        for (std::size_t player = 0; player < c.expected.size(); ++player) Manager(static_cast<int>(player))->Hide();
        Settle();
    }
}

// Over a single-player level the slot screens are not there: new game and load game ask about unsaved progress,
// Back stays in the level, and OK goes back to the title, which opens its slot screen for a new game or a load as if
// its own item had been pressed.
TEST_F(TitleAndPauseTest, OverALevelNewGameAndLoadGameAskThenOpenTheTitlesSlotScreen) {
    struct Case {
        const char* name;
        Engine::Ref<MenuElement> PauseMenuController::*item;
        bool newGame;
    };
    for (const Case& c : {Case{"new game", &PauseMenuController::newGameButton, true},
                          Case{"load game", &PauseMenuController::loadGameButton, false}}) {
        SCOPED_TRACE(c.name);
        Starter()->StartNewSinglePlayerGame(0, GameSession::Difficulty::Medium);
        ASSERT_TRUE(StepUntil(GameController::State::Playing, "E1M0", 1200));  // a new game opens on the tutorial
        // A save in the selected slot, so there is a game to load.
        auto save = std::make_shared<SaveGame>();
        save->currentLevel = "E1M1";
        for (auto& player : save->players) {
            player = std::make_shared<SaveGame::PlayerSave>();
            player->playerHealth = 100;
            player->inventoryDetails.resize(4);
        }
        SaveGameManager* saves = SaveGameManager::instance();
        ASSERT_TRUE(Framework::SaveSystem::SaveGameData(saves->GetSaveSlotIndex(false, 0), save));
        saves->LoadSlots();

        MenuManager* manager = Manager(0);
        manager->Show(manager->pauseMenu.get());
        Settle();
        Step(2);
        PauseMenuController* pause = Pause(0);
        MenuElement* item = (pause->*c.item).get();
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->elementEnabled());
        DialogController* dialog = manager->dialogController.get();

        item->OnPressedIndirectly();
        Settle();
        ASSERT_TRUE(dialog->Shown());
        EXPECT_EQ(dialog->dialogText(), "UI_UNSAVED_PROGRESS");
        dialog->BackPressed();
        Settle();
        Step(30);
        EXPECT_EQ(Scene(), "E1M0") << "Back stays in the level";
        EXPECT_EQ(pause->slotScreenOnTitle(), PauseMenuController::SlotScreen::None);

        manager->Show(manager->pauseMenu.get());
        Settle();
        Step(2);
        item->OnPressedIndirectly();
        Settle();
        ASSERT_EQ(dialog->dialogText(), "UI_UNSAVED_PROGRESS");
        dialog->OkPressed();
        SelectSlotController* slots = nullptr;
        for (int i = 0; i < 1800; ++i) {
            Step();
            slots = TitleMenu::hasInstance() ? TitleMenu::instance()->_selectSlotController.get() : nullptr;
            if (Scene() == "MainMenu" && slots && manager->currentMenu() == slots->selectSlotMenu() && MenusSettled())
                break;
        }
        ASSERT_NE(slots, nullptr) << "back on the title";
        ASSERT_EQ(manager->currentMenu(), slots->selectSlotMenu()) << "the title opens its slot screen";
        EXPECT_EQ(slots->newGameSelected(), c.newGame);
        EXPECT_EQ(slots->selectSlotMenu()->linkedFromMenuElement.get(), (pause->*c.item).get())
            << "the slot screen tells a load from a new game by this item";
        EXPECT_EQ(pause->slotScreenOnTitle(), PauseMenuController::SlotScreen::None);
        manager->Show(manager->pauseMenu.get());
        Settle();
    }
}

// Start opens the pause menu over a single-player level; Start or Circle on the first pad resumes it, through the
// buttons the pause menu binds to its continue item each time it comes in.
TEST_F(TitleAndPauseTest, StartOrCircleResumesAPausedLevel) {
    StartNewGameAt("E1M1", false, GameSession::Difficulty::Medium);
    ASSERT_TRUE(StepUntil(GameController::State::Playing, "E1M1", 1200));
    const Engine::GamepadDeviceId pad = Engine::GamepadDevices::QueueAttach("Wireless Controller");
    Step();
    MenuManager* manager = Manager(0);
    for (const Engine::GamepadDeviceButton resume :
         {Engine::GamepadDeviceButton::Command, Engine::GamepadDeviceButton::Action2}) {
        Tap(pad, Engine::GamepadDeviceButton::Command);
        Settle();
        ASSERT_EQ(manager->currentMenu(), manager->pauseMenu.get());
        Step(2);  // past the guard of the menu's coming in
        Tap(pad, resume);
        Settle();
        EXPECT_EQ(manager->currentMenu(), nullptr) << "the level resumes";
        EXPECT_EQ(Engine::Time::timeScale(), 1.0f);
    }
}

// Of two interactions in the same frame or the next, only the first acts.
TEST_F(TitleAndPauseTest, TwoInteractionsWithinTwoFramesActOnce) {
    Settle();
    Step(3);
    PauseMenuController* pause = Pause(0);
    SelectSlotController* slots = TitleMenu::instance()->_selectSlotController.get();
    ASSERT_TRUE(pause && slots);
    pause->NewGameSelected();
    pause->LoadGameSelected();  // the same frame
    EXPECT_TRUE(slots->newGameSelected());
    Step();
    pause->LoadGameSelected();  // the next frame
    EXPECT_TRUE(slots->newGameSelected());
    Step();
    pause->LoadGameSelected();  // two frames on: it acts
    EXPECT_FALSE(slots->newGameSelected());
}

// The walk into the elevator at half speed: the door's sound (1.8 s) and the weapon's (3.2 s) wait on the game's
// clock, the door closes after 2.3 s of real time and the walk ends when its clip has run, a second later.
TEST_F(TitleAndPauseTest, TheElevatorWalkKeepsItsSoundsOnGameTimeAndItsDoorOnRealTime) {
    Settle();
    TitleMenu* title = TitleMenu::instance();
    ASSERT_NE(title, nullptr);
    Door* door = title->_elevatorDoor.get();
    ASSERT_NE(door, nullptr);
    ASSERT_TRUE(door->isOpen()) << "the title opens the elevator";
    Engine::AudioLog::Clear();
    Engine::Time::timeScale(0.5f);
    float finished = -1, closed = -1, doorSound = -1, pumpSound = -1;
    float real = 0;
    title->PlayEnterElevatorAnimation([&] { finished = real; }, false);
    EXPECT_FALSE(title->PlayInbetweens());
    while (real < 7.5f) {
        StepSeconds(1.0f / 60.0f);
        real += 1.0f / 60.0f;
        if (closed < 0 && !door->isOpen()) closed = real;
        for (const auto& played : Engine::AudioLog::entries()) {
            if (doorSound < 0 && played.clip == "Door_Close") doorSound = real;
            if (pumpSound < 0 && played.clip == "Shotgun_Pump") pumpSound = real;
        }
    }
    Engine::Time::timeScale(1);
    constexpr float Frame = 2.0f / 60.0f;
    EXPECT_NEAR(closed, 2.3f, Frame);
    EXPECT_NEAR(finished, 3.3f, Frame);
    EXPECT_NEAR(doorSound, 3.6f, Frame) << "1.8 s of game time at half speed";
    EXPECT_NEAR(pumpSound, 6.4f, Frame) << "3.2 s of game time at half speed";
}

}  // namespace
