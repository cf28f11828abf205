// The title's menus as the game loads them from assets/Scenes/MainMenu.json: the title opens its main menu (the
// menu manager's pause menu) on player 1's menu manager, the pad moves the highlight over the items that are on,
// and a link item opens its menu with a back-link that the back item follows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/input/GamepadDevices.h"
#include "engine/input/Input.h"
#include "engine/gui/GuiText.h"
#include "game/GameSession.h"
#include "game/LevelMetadata.h"
#include "menus/DialogController.h"
#include "menus/MapStringValueControl.h"
#include "menus/Menu.h"
#include "menus/MenuElement.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "menus/MultiplayMenuController.h"
#include "menus/TitleMenu.h"
#include "menus/VotingMenuController.h"
#include "services/Orvane.h"
#include "tests/game/GameFlowTest.h"

namespace {

using Button = Engine::GamepadDeviceButton;

class TitleMenusTest : public GameFlowTest {
protected:
    void SetUp() override {
        GameFlowTest::SetUp();
        Orvane::instance();
    }

    void LoadTitle() {
        Engine::SceneManager::LoadScene("MainMenu");
        Step(3);
        ASSERT_EQ(Engine::SceneManager::GetActiveScene().name(), "MainMenu");
        const MenuManagerFactory* factory = MenuManagerFactory::instance();
        ASSERT_NE(factory, nullptr);
        manager = factory->GetMenuManager(0);
        ASSERT_NE(manager, nullptr);
        Settle();  // the title's main menu comes in a few frames after the load
    }
    // Frames until the manager has a menu and no change running, failing after ten seconds of them.
    void Settle() {
        int frames = 0;
        do {
            Step();
        } while ((manager->isChanging() || !manager->isOpen()) && ++frames < 600);
        EXPECT_FALSE(manager->isChanging()) << "the menu change never finished";
    }
    void Tap(Engine::GamepadDeviceId pad, Button button) {
        Engine::GamepadDevices::QueueButton(pad, button, true);
        Step();
        Engine::GamepadDevices::QueueButton(pad, button, false);
        Step();
    }
    std::string Shown() const {
        const Menu* menu = manager->currentMenu();
        if (!menu) return "none";
        const MenuElement* item = menu->selectedItem();
        return menu->sceneObject()->name() + "/" + (item ? item->sceneObject()->name() : "none");
    }
    static Menu* MenuNamed(const std::string& name) {
        for (Menu* menu : Engine::FindObjectsOfType<Menu>(true))
            if (menu->sceneObject()->name() == name) return menu;
        return nullptr;
    }

    static std::string NameOfLink(const Menu* menu) {
        const MenuElement* element = menu->linkedFromMenuElement.get();
        return element ? element->sceneObject()->name() : "none";
    }

    MenuManager* manager = nullptr;
};

}  // namespace

TEST_F(TitleMenusTest, TheTitleOpensItsMainMenuOnPlayerOnesManager) {
    LoadTitle();
    const Menu* main = manager->pauseMenu.get();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(manager->currentMenu(), main);
    EXPECT_EQ(main->menuManager.get(), manager);
    EXPECT_EQ(MenuNamed("SelectSlotMenu")->menuManager.get(), manager) << "the title's own screens are player 1's too";
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(Shown(), "PauseMenu/NewGame");
    // Continue, load game and back to title are off on the title with no saved game.
    EXPECT_EQ(main->numElementsRecursive(), 4);
    // The other menus wait hidden for their links.
    for (const char* name : {"SettingsMenu", "MultiplayerMenu", "SelectSlotMenu", "DifficultyMenu"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(MenuNamed(name), nullptr);
        EXPECT_FALSE(MenuNamed(name)->isVisible());
    }
}

TEST_F(TitleMenusTest, ThePadMovesTheHighlightAndALinkOpensItsMenuWithABackLink) {
    LoadTitle();
    Menu* main = manager->pauseMenu.get();
    const auto pad = Engine::GamepadDevices::QueueAttach("Wireless Controller");
    Step();
    Tap(pad, Button::DPadDown);
    ASSERT_EQ(Shown(), "PauseMenu/Multiplayer") << "the load item is off and passed over";
    ASSERT_NE(main->selector(), nullptr);
    EXPECT_TRUE(main->selector()->activeInHierarchy()) << "a pad shows the selector";
    EXPECT_FLOAT_EQ(main->selector()->transform()->position().y, main->selectedItem()->transform()->position().y);
    Tap(pad, Button::DPadUp);
    Tap(pad, Button::DPadUp);
    EXPECT_EQ(Shown(), "PauseMenu/NewGame") << "the top item that is on stays highlighted";
    for (int i = 0; i < 2; ++i) Tap(pad, Button::DPadDown);
    EXPECT_EQ(Shown(), "PauseMenu/Settings");

    Tap(pad, Button::Action1);  // Cross presses the Settings link
    Settle();
    Menu* settings = MenuNamed("SettingsMenu");
    ASSERT_EQ(manager->currentMenu(), settings);
    EXPECT_EQ(settings->linkedFromMenu.get(), main);
    EXPECT_EQ(NameOfLink(settings), "Settings");
    settings->PerformBackAction();
    Settle();
    EXPECT_EQ(manager->currentMenu(), main);
    EXPECT_EQ(settings->linkedFromMenu.get(), nullptr);
}

// The bot-match map menu's map choice ranges over the level data's maps each time the menu shows, enables its start
// item, and never reads past the list when its item is pushed out of range.
TEST_F(TitleMenusTest, TheMapChoiceRangesOverTheMapsAndNeverReadsPastThem) {
    LoadTitle();
    Menu* multiplayer = MenuNamed("BotmatchMapMenu");
    ASSERT_NE(multiplayer, nullptr);
    MenuElement* map = nullptr;
    MenuElement* start = nullptr;
    for (MenuElement* item : multiplayer->SortedMenuElements()) {
        if (item->sceneObject()->name() == "Map") map = item;
        if (item->sceneObject()->name() == "Start") start = item;
    }
    ASSERT_NE(map, nullptr);
    ASSERT_NE(start, nullptr);
    const auto* metadata = LevelMetadata::instance();
    ASSERT_NE(metadata, nullptr);
    ASSERT_EQ(metadata->multiplayerMaps.size(), 2u);

    manager->Show(multiplayer);
    multiplayer->BringIn(nullptr);
    Step();
    EXPECT_EQ(map->maxValue(), 1);
    const Engine::GuiText* name = Engine::FindObjectOfType<MapStringValueControl>()->_text.get();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), metadata->multiplayerMaps[0]->displayName());
    map->OnCycleNext(true);
    EXPECT_EQ(name->text(), metadata->multiplayerMaps[1]->displayName());
    EXPECT_TRUE(start->elementEnabled());

    map->maxValue(5);
    map->intValue(4);
    EXPECT_EQ(name->text(), metadata->multiplayerMaps[1]->displayName()) << "no map 4: the choice stays shown";
    EXPECT_TRUE(log().Contains("MapStringValueControl: map 4 is not among the 2 maps"));
}

// Leaving the voting screen in the front end (Disconnect, then OK) goes back to the multiplayer controller's online
// menu, whichever screen the room was made from, and records no history on the way.
TEST_F(TitleMenusTest, LeavingTheVotingScreenOutsideALevelReturnsToTheOnlineMenu) {
    LoadTitle();
    MultiplayMenuController* multiplayer = manager->multiplayerMenuController.get();
    ASSERT_NE(multiplayer, nullptr) << "the title's controller serves player 1's manager";
    Menu* online = MenuNamed("OnlineMenu");
    Menu* createRoom = MenuNamed("CreateRoomMenu");
    ASSERT_TRUE(online && createRoom);
    ASSERT_EQ(multiplayer->MultiMenu(), online);
    manager->Show(online);
    Settle();
    manager->Show(createRoom);
    Settle();
    multiplayer->ShowVotingMenu();
    Settle();
    Menu* voting = manager->votingMenu.get();
    ASSERT_EQ(manager->currentMenu(), voting);
    ASSERT_EQ(voting->linkedFromMenu.get(), createRoom) << "the room was made on the create-room screen";
    const Menu* onlineBackLink = online->linkedFromMenu.get();

    manager->votingMenuController->DisconnectPressed();
    Settle();
    ASSERT_NE(manager->dialogController.get(), nullptr);
    manager->dialogController->OkPressed();
    Settle();
    EXPECT_EQ(manager->currentMenu(), online);
    EXPECT_EQ(online->linkedFromMenu.get(), onlineBackLink) << "the way back is not recorded";
}

// A pad's Circle and the back key step back from every screen that has its own Back item, as that item does: each
// screen is reached the way a player goes (the highlight moved to a link, Cross), and the press brings back the screen
// the Back item leads to. The bot-match and split-screen hubs go back past the multiplayer menu, as their Back items
// do. The level select screen has no link on the title; it is shown from the main menu.
TEST_F(TitleMenusTest, CircleOrTheBackKeyStepsBackFromEachScreenToTheOneItsBackItemLeadsTo) {
    struct Case {
        std::vector<std::string> links;  // the items pressed from the title, in order; none: the screen is shown
        const char* screen;              // the screen they reach
        const char* back;                // the screen Circle or the back key returns to
    };
    const Case cases[] = {
        {{"Settings"}, "SettingsMenu", "PauseMenu"},
        {{"Settings", "Controls"}, "ControlsMenu", "SettingsMenu"},
        {{"NewGame"}, "SelectSlotMenu", "PauseMenu"},
        {{"NewGame", "Slot0"}, "DifficultyMenu", "SelectSlotMenu"},
        {{}, "LevelSelectMenu", "PauseMenu"},
        {{"Multiplayer"}, "MultiplayerMenu", "PauseMenu"},
        {{"Multiplayer", "LAN"}, "LanMenu", "MultiplayerMenu"},
        {{"Multiplayer", "Online"}, "OnlineMenu", "MultiplayerMenu"},
        {{"Multiplayer", "Online", "CreateRoom"}, "CreateRoomMenu", "OnlineMenu"},
        {{"Multiplayer", "Online", "JoinRoom"}, "JoinRoomMenu", "OnlineMenu"},
        {{"Multiplayer", "Customize"}, "CustomizeMenu", "MultiplayerMenu"},
        {{"Multiplayer", "Botmatch"}, "BotmatchModeMenu", "PauseMenu"},
        {{"Multiplayer", "Botmatch", "Deathmatch"}, "BotmatchMapMenu", "BotmatchModeMenu"},
        {{"Multiplayer", "SplitScreen"}, "SplitScreenMenu", "PauseMenu"},
        {{"Multiplayer", "SplitScreen", "Deathmatch"}, "SplitScreenDeathmatchMenu", "SplitScreenMenu"},
        {{"Multiplayer", "SplitScreen", "NewCoop"}, "SelectSlotMenu", "SplitScreenMenu"},
    };
    // A tablet's screen, tall enough to share: the multiplayer menu offers split screen.
    Engine::Screen::SetResolution(2048, 1536);
    Engine::Screen::dpi(264);
    LoadTitle();
    const auto pad = Engine::GamepadDevices::QueueAttach("Wireless Controller");
    Step();
    const auto backKey = static_cast<Engine::KeyCode>(GameSession::BackButton());
    for (const Case& c : cases) {
        for (const bool useKey : {false, true}) {
            SCOPED_TRACE(std::string(c.screen) + (useKey ? " by the back key" : " by Circle"));
            ASSERT_EQ(manager->currentMenu(), manager->pauseMenu.get()) << "each case starts at the title";
            Step(3);  // the title takes no second press in the frames it comes back in
            if (c.links.empty()) {
                manager->Show(MenuNamed(c.screen));
                Settle();
            }
            for (const std::string& link : c.links) {
                // Down the list to the link; the list wraps, so a full round finds it or it is not there.
                for (int moves = 0; moves < 20 && Shown().substr(Shown().find('/') + 1) != link; ++moves)
                    Tap(pad, Button::DPadDown);
                ASSERT_EQ(Shown().substr(Shown().find('/') + 1), link);
                Tap(pad, Button::Action1);
                Settle();
            }
            ASSERT_EQ(manager->currentMenu(), MenuNamed(c.screen)) << Shown();
            if (useKey) {
                Engine::Input::QueueKey(backKey, true);
                Step();
                Engine::Input::QueueKey(backKey, false);
                Step();
            } else {
                Tap(pad, Button::Action2);
            }
            Settle();
            EXPECT_EQ(manager->currentMenu(), MenuNamed(c.back)) << Shown();
            EXPECT_FALSE(Engine::Application::isQuitRequested()) << "one press steps back once";
            // Back to the title for the next case, the same way.
            while (manager->currentMenu() != manager->pauseMenu.get() && manager->currentMenu()) {
                const Menu* before = manager->currentMenu();
                Tap(pad, Button::Action2);
                Settle();
                if (manager->currentMenu() == before) break;
            }
            if (manager->currentMenu() != manager->pauseMenu.get()) {
                manager->Show(manager->pauseMenu.get(), {MenuManager::MenuChangeOption::DoNotRecordHistory});
                Settle();
            }
        }
    }
}
