// The title's multiplayer menus: the controller the title scene places serves player 1's menu manager, the room
// code is made once and kept, the two code boxes mirror each other in capitals, the hub offers split screen only on
// a screen tall enough, the bot match starts with the bots, map and frag limit its menu shows, and the name typed
// in the customise menu reaches the network without markup; the online buttons find the title's own room backend,
// which outlives the scene loads of a match and is not doubled when the title comes back.
#include <cctype>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/network/RoomService.h"
#include "framework/SaveGameManager.h"
#include "game/GameSession.h"
#include "game/LevelMetadata.h"
#include "menus/Menu.h"
#include "menus/MenuElement.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "menus/MultiplayMenuController.h"
#include "multiplayer/EngineMatchmaker.h"
#include "multiplayer/EngineMultiplayerBackend.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerTypes.h"
#include "services/Orvane.h"
#include "tests/game/GameFlowTest.h"

namespace {

class MultiplayMenuControllerTest : public GameFlowTest {
protected:
    void SetUp() override {
        GameFlowTest::SetUp();
        RegisterMultiplayerTypes();
        Orvane::instance();
    }

    void LoadTitle() {
        Engine::SceneManager::LoadScene("MainMenu");
        Step(3);
        if (Engine::SceneManager::GetActiveScene().name() != "MainMenu")
            for (const auto& entry : log().entries()) ADD_FAILURE() << entry.text;
        ASSERT_EQ(Engine::SceneManager::GetActiveScene().name(), "MainMenu");
        const MenuManagerFactory* factory = MenuManagerFactory::instance();
        ASSERT_NE(factory, nullptr);
        manager = factory->GetMenuManager(0);
        ASSERT_NE(manager, nullptr);
        controller = Engine::FindObjectOfType<MultiplayMenuController>();
        ASSERT_NE(controller, nullptr);
        Settle();
    }
    void Settle() {
        int frames = 0;
        do {
            Step();
        } while ((manager->isChanging() || !manager->isOpen()) && ++frames < 600);
        EXPECT_FALSE(manager->isChanging()) << "the menu change never finished";
    }
    void ShowAndSettle(Menu* menu) {
        ASSERT_NE(menu, nullptr);
        manager->Show(menu);
        Settle();
        ASSERT_EQ(manager->currentMenu(), menu);
    }

    MenuManager* manager = nullptr;
    MultiplayMenuController* controller = nullptr;
};

bool IsRoomCode(const std::string& code) {
    if (code.size() != 4) return false;
    for (char c : code)
        if (c < 'A' || c > 'Z') return false;
    return true;
}

TEST_F(MultiplayMenuControllerTest, TheTitlesControllerServesPlayerOnesMenusAndKeepsOneRoomCodeAcrossRuns) {
    Engine::PlayerPrefs::DeleteKey(MultiplayMenuController::RoomNamePlayerPref);
    LoadTitle();
    EXPECT_EQ(manager->multiplayerMenuController.get(), controller) << "the controller registers with player 1's menus";
    const std::string code = Engine::PlayerPrefs::GetString(MultiplayMenuController::RoomNamePlayerPref);
    EXPECT_TRUE(IsRoomCode(code)) << "'" << code << "'";
    ASSERT_NE(controller->_sendInviteMenu.gameNameBox, nullptr);
    ASSERT_NE(controller->_joinNamedRoomMenu.gameNameBox, nullptr);
    EXPECT_EQ(controller->_sendInviteMenu.gameNameBox->text(), code);
    EXPECT_EQ(controller->_joinNamedRoomMenu.gameNameBox->text(), code);
    EXPECT_TRUE(Multiplayer::allowHostMigration);

    // The next run (here the title loaded again) reuses the stored code.
    LoadTitle();
    EXPECT_EQ(Engine::PlayerPrefs::GetString(MultiplayMenuController::RoomNamePlayerPref), code);
    EXPECT_EQ(controller->_joinNamedRoomMenu.gameNameBox->text(), code);
}

TEST_F(MultiplayMenuControllerTest, ACodeTypedInEitherBoxIsStoredInCapitalsAndShownSoInTheOther) {
    LoadTitle();
    Engine::GuiTextField* join = controller->_joinNamedRoomMenu.gameNameBox.get();
    Engine::GuiTextField* create = controller->_sendInviteMenu.gameNameBox.get();
    ASSERT_NE(join, nullptr);
    ASSERT_NE(create, nullptr);
    struct Case {
        Engine::GuiTextField* typedIn;
        Engine::GuiTextField* other;
        const char* typed;
        const char* stored;
    };
    for (const Case& c : {Case{join, create, "abXd", "ABXD"}, Case{create, join, "qrst", "QRST"}}) {
        SCOPED_TRACE(c.typed);
        c.typedIn->Text("");
        c.typedIn->InsertText(c.typed);
        EXPECT_EQ(c.typedIn->text(), c.typed) << "the box typed in keeps the text as typed";
        EXPECT_EQ(c.other->text(), c.stored);
        EXPECT_EQ(Engine::PlayerPrefs::GetString(MultiplayMenuController::RoomNamePlayerPref), c.stored);
    }
}

// The screen's height in inches is its native height over its dots per inch; below 3.5 inches, or with no dots per
// inch known, the hub turns its split-screen entry off. The title has no quality controller: the screen's own
// height counts (the boot's record of it in a run).
TEST_F(MultiplayMenuControllerTest, SplitScreenIsOfferedOnlyOnAScreenAtLeastThreeAndAHalfInchesTall) {
    struct Case {
        float dpi;
        int height;
        bool offered;
    };
    for (const Case& c : {Case{0, 1080, false}, Case{320, 1120, true}, Case{320, 1119, false}, Case{200, 1080, true}}) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi, " + std::to_string(c.height) + " pixels");
        Engine::Screen::SetResolution(2400, c.height);
        Engine::Screen::dpi(c.dpi);
        LoadTitle();
        MenuElement* split = controller->_multiplayerMenu.splitScreenButton.get();
        ASSERT_NE(split, nullptr);
        ShowAndSettle(controller->_multiplayerMenu.menu.get());
        EXPECT_EQ(split->elementEnabled(), c.offered);
    }
}

// The bot-match map menu's items choose the match: players less one are the bots, the map item indexes the level
// data's maps, and the frag-limit item is the limit. A map choice outside the maps starts nothing.
TEST_F(MultiplayMenuControllerTest, TheBotMatchStartsWithTheBotsMapAndFragLimitItsMenuShows) {
    LoadTitle();
    const LevelMetadata* metadata = LevelMetadata::instance();
    ASSERT_NE(metadata, nullptr);
    ASSERT_GE(metadata->multiplayerMaps.size(), 2u);
    auto& map = controller->_botmatchMapMenu;
    ASSERT_NE(map.numberOfPlayers, nullptr);
    ASSERT_NE(map.selectedMap, nullptr);
    ASSERT_NE(controller->_fragLimit, nullptr);
    ShowAndSettle(map.menu.get());
    EXPECT_EQ(controller->_fragLimit->intValue(), 10) << "the frag limit starts at 10";

    controller->SelectMulitplayerMode_Instakill();
    map.numberOfPlayers->intValue(1);
    map.selectedMap->intValue(1);
    controller->_fragLimit->intValue(3);
    controller->StartBotmatch();
    GameSession* session = GameSession::instance();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->numBots, 0) << "one player: no bots";
    EXPECT_EQ(session->fragLimit, 3);
    EXPECT_EQ(session->multiplayerMode, GameSession::MultiplayerMode::Instakill);
    EXPECT_EQ(session->gameMode, GameSession::GameMode::Multiplayer);
    EXPECT_EQ(session->connectivity, GameSession::Connectivity::Offline);
    for (int frame = 0; frame < 600 && Engine::SceneManager::GetActiveScene().name() == "MainMenu"; ++frame) Step();
    for (int frame = 0; frame < 600 && Engine::SceneManager::GetActiveScene().name() == "Transition"; ++frame) Step();
    EXPECT_EQ(Engine::SceneManager::GetActiveScene().name(), metadata->multiplayerMaps[1]->sceneName);
}

TEST_F(MultiplayMenuControllerTest, AMapChoiceOutsideTheMapsStartsNoMatch) {
    LoadTitle();
    auto& map = controller->_botmatchMapMenu;
    ASSERT_NE(map.selectedMap, nullptr);
    map.selectedMap->maxValue(9);
    map.selectedMap->intValue(7);
    controller->StartBotmatch();
    Step(30);
    EXPECT_EQ(Engine::SceneManager::GetActiveScene().name(), "MainMenu");
    EXPECT_TRUE(log().Contains("MultiplayMenuController: the map choice 7 names no multiplayer map"));
}

// What the player types stays in the field; what is stored, shown to others and sent is the name without markup.
TEST_F(MultiplayMenuControllerTest, TheNameTypedInTheCustomiseMenuReachesTheNetworkWithoutMarkup) {
    LoadTitle();
    auto& customise = controller->_customizeMenu;
    ASSERT_NE(customise.characterNameTextField, nullptr);
    ShowAndSettle(customise.menu.get());
    Engine::GuiTextField* field = customise.characterNameTextField.get();
    field->Text("");
    field->InsertText("RGBA(1,0,0,1)Neo[br]");
    EXPECT_EQ(field->text(), "RGBA(1,0,0,1)Neo[br]");
    EXPECT_EQ(Engine::RoomService::client().nickname(), "Neo");
    ASSERT_NE(SaveGameManager::instance(), nullptr);
    EXPECT_EQ(SaveGameManager::instance()->PlayerName(), "Neo");

    // Hidden, the menu leaves the field alone: later edits no longer rename the player.
    manager->Show(controller->_multiplayerMenu.menu.get());
    Settle();
    field->InsertText("X");
    EXPECT_EQ(SaveGameManager::instance()->PlayerName(), "Neo");
}

// The online menu's look-up finds the backend the title's persistent objects hold and makes it the session's; the
// session front and the matchmaker sit on its object, one of each, across a scene load and a second title load.
TEST_F(MultiplayMenuControllerTest, TheOnlineButtonsFindTheTitlesOwnRoomBackendWhichOutlivesSceneLoadsOnce) {
    LoadTitle();
    ASSERT_EQ(Multiplayer::backend(), nullptr) << "offline until the player chooses a networked game";
    EngineMultiplayerBackend* found = nullptr;
    ASSERT_TRUE(controller->FindMPBackend(found));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(Multiplayer::backend(), found);
    EXPECT_EQ(LinesContaining("No multiplayer backend available", Engine::LogLevel::Error), 0);

    Engine::SceneObject* network = found->sceneObject();
    const auto expectOneNetworkObject = [&](const char* when) {
        EXPECT_EQ(Engine::FindObjectsOfType<EngineMultiplayerBackend>(), std::vector<EngineMultiplayerBackend*>{found})
            << when;
        EXPECT_EQ(Engine::FindObjectsOfType<Multiplayer>().size(), 1u) << when;
        EXPECT_EQ(Engine::FindObjectsOfType<EngineMatchmaker>().size(), 1u) << when;
        EXPECT_EQ(Multiplayer::instance(), network->GetComponent<Multiplayer>()) << when;
        EXPECT_NE(network->GetComponent<EngineMatchmaker>(), nullptr) << when;
        EXPECT_EQ(Multiplayer::backend(), found) << when;
    };
    expectOneNetworkObject("on the title");

    Engine::SceneManager::LoadScene("Transition");
    Step(3);
    ASSERT_EQ(Engine::SceneManager::GetActiveScene().name(), "Transition");
    expectOneNetworkObject("after another scene loaded");

    Engine::SceneManager::LoadScene("MainMenu");
    Step(3);
    ASSERT_EQ(Engine::SceneManager::GetActiveScene().name(), "MainMenu");
    expectOneNetworkObject("on the title again");
    EngineMultiplayerBackend* again = nullptr;
    ASSERT_TRUE(Engine::FindObjectOfType<MultiplayMenuController>()->FindMPBackend(again));
    EXPECT_EQ(again, found);
}

}  // namespace
