// The title's online flow over the relay, as the game runs it with the relay's client installed: the LAN screen asks
// the relay for its open rooms and its join item joins the one listed, and an invitation another player sends
// through the relay reaches the title's dialog, whose Back declines it and whose OK follows it into the room.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RoomBackends.h"
#include "engine/core/SceneManager.h"
#include "engine/network/RoomService.h"
#include "engine/core/SceneObject.h"
#include "engine/gui/GuiText.h"
#include "game/GameSession.h"
#include "hud/Language.h"
#include "menus/DialogController.h"
#include "menus/JoinLanMenuController.h"
#include "menus/Menu.h"
#include "menus/MenuElement.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "menus/MultiplayMenuController.h"
#include "menus/TitleMenu.h"
#include "multiplayer/Multiplayer.h"
#include "tests/game/GameFlowTest.h"

namespace {

using RelayTesting::Strings;

class OnlineFlowRelayTest : public GameFlowTest {
protected:
    struct Peer {
        std::unique_ptr<Engine::RelayRoomClient> client;
        RelayTesting::Recorder record;
    };

    void SetUp() override {
        GameFlowTest::SetUp();
        Engine::RoomService::Reset();
        std::string error;
        ASSERT_TRUE(relay.Start(error)) << error;
        clientSettings.port = relay.port();
        // As the runner does for a game on the relay: its client is the game's before the title loads.
        Engine::RoomService::Install(std::make_shared<Engine::RelayRoomClient>(clientSettings));
        Engine::SceneManager::LoadScene("MainMenu");
        for (int i = 0; i < 1200 && !(TitleMenu::hasInstance() && Menus() && Menus()->isOpen() && Settled()); ++i)
            Step();
        ASSERT_TRUE(Menus() && Menus()->isOpen()) << "the title's main menu never came in";
        controller = Menus()->multiplayerMenuController.get();
        ASSERT_NE(controller, nullptr);
        dialog = Menus()->dialogController.get();
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override {
        peers.clear();
        Multiplayer::SwitchBackend(nullptr);
        GameFlowTest::TearDown();
        Engine::RoomService::Reset();
        relay.Stop();
    }

    static MenuManager* Menus() {
        const MenuManagerFactory* factory = MenuManagerFactory::instance();
        return factory ? factory->GetMenuManager(0) : nullptr;
    }
    static bool Settled() { return Menus() && !Menus()->isChanging(); }
    std::string Shown() const { return dialog->Shown() ? dialog->dialogText() : "none"; }
    static Engine::RoomClient& Game() { return Engine::RoomService::client(); }

    // Steps the game and services the peers until the condition holds, for at most a few seconds of real time.
    bool Until(const std::function<bool()>& done, int seconds = 5) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            Step(1);
            for (auto& p : peers)
                p->client->Service();
            usleep(500);
        }
        return done();
    }
    Peer& Connected(const std::string& nickname) {
        peers.push_back(std::make_unique<Peer>());
        Peer& p = *peers.back();
        p.client = std::make_unique<Engine::RelayRoomClient>(clientSettings);
        p.client->SetCallbacks(&p.record);
        p.client->SetNickname(nickname);
        p.client->ConnectUsingSettings();
        EXPECT_TRUE(Until([&] { return p.client->IsConnected(); })) << nickname;
        return p;
    }
    Peer& InRoom(const std::string& nickname, const std::string& room, bool listed) {
        Peer& p = Connected(nickname);
        p.client->CreateRoom(room, {.maxPlayers = 4, .isVisible = listed, .isOpen = true});
        EXPECT_TRUE(Until([&] { return p.client->InRoom(); })) << nickname;
        return p;
    }
    JoinLanMenuController* OpenLanScreen() {
        Menu* lan = controller->_lanDeathmatchMenu.menu.get();
        EXPECT_NE(lan, nullptr);
        if (!lan) return nullptr;
        Menus()->Show(lan);
        Until([&] { return Menus()->currentMenu() == lan && Settled(); });
        return lan->GetComponentInChildren<JoinLanMenuController>();
    }

    RelayTesting::ThreadedRelay relay;
    Engine::RelayClientSettings clientSettings;
    std::vector<std::unique_ptr<Peer>> peers;
    MultiplayMenuController* controller = nullptr;
    DialogController* dialog = nullptr;
};

// The rooms were made before the game ever spoke to the relay, so only the screen's own request can list them.
TEST_F(OnlineFlowRelayTest, TheLanScreenListsTheRelaysOpenRoomsAndItsJoinItemJoinsOne) {
    Peer& host = InRoom("Hoster", "LANA", true);
    InRoom("Private", "SECRET", false);
    ASSERT_FALSE(Game().IsConnected());

    host.record.Clear();
    JoinLanMenuController* lan = OpenLanScreen();
    ASSERT_NE(lan, nullptr);
    ASSERT_TRUE(Until([&] { return !lan->games().empty(); })) << "the screen's listing never came";
    EXPECT_EQ(lan->games(), (Strings{"LANA"})) << "hidden rooms are not on the local network's list";

    MenuElement* join = controller->_lanDeathmatchMenu.joinGameButton.get();
    ASSERT_NE(join, nullptr);
    join->OnPressedIndirectly();
    EXPECT_EQ(Shown(), "UI_MULTIPLAYER_CONNECTING");
    ASSERT_TRUE(Until([&] { return Game().InRoom(); })) << "the join item never reached the room";
    EXPECT_EQ(Game().currentRoom()->name, "LANA");
    EXPECT_EQ(GameSession::instance()->connectivity, GameSession::Connectivity::LAN);
    EXPECT_EQ(controller->selectedConnectivity(), GameSession::Connectivity::LAN);
    ASSERT_TRUE(Until([&] { return !host.record.calls.empty(); }));
    EXPECT_EQ(host.record.calls.front(), "OnPlayerEnteredRoom 2");
}

// The player is on the LAN screen, so connected to the relay, when a friend's invitation comes.
TEST_F(OnlineFlowRelayTest, AnInvitationThroughTheRelayIsDeclinedByBackAndFollowedByOk) {
    ASSERT_NE(OpenLanScreen(), nullptr);
    ASSERT_TRUE(Until([&] { return Game().IsConnected(); }));
    Peer& friendly = InRoom("Friend", "PALS", false);
    const std::string me = Game().nickname();
    ASSERT_FALSE(me.empty());
    friendly.record.Clear();

    ASSERT_TRUE(friendly.client->SendInvitation(me, "PALS"));
    const std::string asks = "#!Friend has invited you to a multiplayer game.";
    ASSERT_TRUE(Until([&] { return Shown() == asks; })) << "the title never asked: " << Shown();
    EXPECT_EQ(GameSession::instance()->awaitingInviter(), "Friend") << "the invitation names who sent it";
    dialog->BackPressed();
    Until([&] { return false; }, 1);
    EXPECT_FALSE(Game().InRoom()) << "a declined invitation joins nothing";
    EXPECT_EQ(GameSession::instance()->inviteStatus(), GameSession::InviteStatus::None);
    EXPECT_NE(Shown(), asks);

    ASSERT_TRUE(friendly.client->SendInvitation(me, "PALS"));
    ASSERT_TRUE(Until([&] { return Shown() == asks; }));
    dialog->OkPressed();
    ASSERT_TRUE(Until([&] { return Shown() == "UI_MULTIPLAYER_CONNECTING"; }));
    ASSERT_TRUE(Until([&] { return Game().InRoom(); })) << "the accepted invitation never reached its room";
    EXPECT_EQ(Game().currentRoom()->name, "PALS");
    EXPECT_EQ(GameSession::instance()->connectivity, GameSession::Connectivity::Online);
    ASSERT_TRUE(Until([&] { return !friendly.record.calls.empty(); }));
    EXPECT_EQ(friendly.record.calls.front(), "OnPlayerEnteredRoom 2");

    // An invitation to a name nobody carries tells its sender so.
    friendly.record.Clear();
    ASSERT_TRUE(friendly.client->SendInvitation("Nobody", "PALS"));
    ASSERT_TRUE(Until([&] { return !friendly.record.calls.empty(); }));
    EXPECT_EQ(friendly.record.calls, (Strings{"OnErrorInfo " + Engine::NoPlayerNamed("Nobody")}));
}

// Any connection may name itself as it likes: the invited player's dialog shows the inviter's name cleaned of
// markup, bad bytes repaired and capped as every shown name is, in the language the game is in; a name that cleans
// to nothing leaves the sentence that names nobody.
TEST_F(OnlineFlowRelayTest, TheInvitationDialogShowsTheInvitersCleanedNameInTheGamesLanguage) {
    ASSERT_NE(OpenLanScreen(), nullptr);
    ASSERT_TRUE(Until([&] { return Game().IsConnected(); }));
    const std::string me = Game().nickname();
    struct Case {
        std::string nickname;
        std::string language;
        std::string shown;
    };
    const std::string unnamed = "You have been invited to a multiplayer game.";
    // Each case's inviter has a name of its own: the relay frees a nickname only once it has seen the last
    // case's connection go, which may come after the next case connects.
    const std::vector<Case> cases = {
        {"Friend", "EN", "Friend has invited you to a multiplayer game."},
        {"Amie", "FR", "Amie vous a invité à une partie multijoueur."},
        {"RGBA(1, 0, 0, 1)Mal[br]lory", "EN", "Mallory has invited you to a multiplayer game."},
        {std::string(40, 'm'), "EN", std::string(32, 'm') + " has invited you to a multiplayer game."},
        {"Bad\xFF", "EN", "Bad\xEF\xBF\xBD has invited you to a multiplayer game."},
        {"#!<PLAYER>", "EN", unnamed},
        {"[br]", "EN", unnamed},
    };
    // The game is put back in English whatever happens, for the tests after this one.
    const struct English {
        ~English() { Language::SwitchLanguage("EN"); }
    } english;
    const Engine::GuiText* message = dialog->_dialogText->GetComponentInChildren<Engine::GuiText>(true);
    ASSERT_NE(message, nullptr);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        ASSERT_TRUE(Language::SwitchLanguage(c.language));
        Peer& inviter = InRoom(c.nickname, "ROOM" + std::to_string(i), false);
        ASSERT_TRUE(inviter.client->SendInvitation(me, "ROOM" + std::to_string(i)));
        ASSERT_TRUE(Until([&] { return dialog->Shown(); })) << "the title never asked, " << c.nickname;
        EXPECT_EQ(message->text(), c.shown) << c.nickname;
        dialog->BackPressed();
        ASSERT_TRUE(Until([&] { return !dialog->Shown(); }));
        inviter.client->Disconnect();
    }
}

}  // namespace
