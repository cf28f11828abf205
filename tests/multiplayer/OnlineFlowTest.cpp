// The title's online flow over the in-process room service: a room search that finds no room ends on the time-out
// dialog after 15 s of real time and not before, an invitation that never answers too; each disconnection error
// shows its dialog and every OK returns to the online menu; no internet stops a named room before it starts; a
// room code reaches the room in capitals; the host's start button shows only with a second player and a vote, and
// its press on the voting screen ends the poll; an invitation from the service reaches the session cleaned; and an
// invitation followed during a cutscene skips it.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "game/CutsceneController.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/gui/GuiControl.h"
#include "menus/DialogController.h"
#include "menus/Menu.h"
#include "menus/MenuElement.h"
#include "menus/MultiplayMenuController.h"
#include "multiplayer/MultiplayerVotingSystem.h"
#include "tests/multiplayer/RoomMatchFixture.h"

namespace Testing {
namespace {

class OnlineFlowTest : public RoomMatchFixture {
protected:
    void SetUp() override {
        RoomMatchFixture::SetUp();
        MenuManagerFactory* factory = MenuManagerFactory::instance();
        ASSERT_NE(factory, nullptr);
        menus = factory->GetMenuManager(0);
        ASSERT_NE(menus, nullptr);
        controller = menus->multiplayerMenuController.get();
        ASSERT_NE(controller, nullptr) << "the title's controller serves player 1's menus";
        dialog = menus->dialogController.get();
        ASSERT_NE(dialog, nullptr);
        Settle();
    }
    void Settle() {
        for (int frame = 0; frame < 600 && (menus->isChanging() || !menus->isOpen()); ++frame) Step();
    }
    // Frames of a tenth of a second until the real time since `from` reaches `seconds`.
    void RealSecondsSince(float from, float seconds) {
        while (Engine::Time::realtimeSinceStartup() - from < seconds - 0.001f) StepSeconds(0.1f);
    }
    std::string Shown() const { return dialog->Shown() ? dialog->dialogText() : "none"; }

    MenuManager* menus = nullptr;
    MultiplayMenuController* controller = nullptr;
    DialogController* dialog = nullptr;
};

// The service never answers the search: the room is not there and no failure comes back.
TEST_F(OnlineFlowTest, ASearchWithoutARoomTimesOutAfterFifteenRealSecondsAndNotBefore) {
    controller->JoinInvitedGame();  // an invitation whose room the service never produces
    const float start = Engine::Time::realtimeSinceStartup();
    EXPECT_EQ(Shown(), "UI_MULTIPLAYER_CONNECTING");
    EXPECT_EQ(dialog->dialogType(), DialogController::DialogType::Back);
    EXPECT_TRUE(controller->searchingForRoom) << "an invitation waits no longer than any search";

    RealSecondsSince(start, 14.9f);
    EXPECT_TRUE(controller->searchingForRoom);
    EXPECT_EQ(Shown(), "UI_MULTIPLAYER_CONNECTING");
    RealSecondsSince(start, 15.1f);
    EXPECT_FALSE(controller->searchingForRoom);
    EXPECT_EQ(Shown(), "UI_ERROR_FAILEDTOCONNECT_TIMEOUT");
    EXPECT_EQ(dialog->dialogType(), DialogController::DialogType::Ok);
    EXPECT_EQ(Multiplayer::connectionState(), Multiplayer::ConnectionState::Disconnected);

    dialog->OkPressed();
    Settle();
    EXPECT_EQ(menus->currentMenu(), controller->MultiMenu()) << "OK returns to the online menu";
}

TEST_F(OnlineFlowTest, ACreatedRoomEndsTheSearchInCapitalsAndShowsNoTimeOut) {
    ASSERT_NE(controller->_sendInviteMenu.gameNameBox, nullptr);
    controller->_sendInviteMenu.gameNameBox->Text("qwer");
    controller->CreateNamedRoom();
    EXPECT_EQ(Shown(), "UI_MULTIPLAYER_CONNECTING");
    const float start = Engine::Time::realtimeSinceStartup();
    Step(3);
    EXPECT_FALSE(controller->searchingForRoom) << "in the room the next frames";
    ASSERT_TRUE(Engine::RoomService::client().currentRoom().has_value());
    EXPECT_EQ(Engine::RoomService::client().currentRoom()->name, "QWER");
    EXPECT_EQ(controller->_joinNamedRoomMenu.gameNameBox->text(), "QWER");
    EXPECT_EQ(GameSession::instance()->connectivity, GameSession::Connectivity::Online);
    EXPECT_EQ(GameSession::instance()->gameMode, GameSession::GameMode::Multiplayer);
    RealSecondsSince(start, 16);
    EXPECT_NE(Shown(), "UI_ERROR_FAILEDTOCONNECT_TIMEOUT");
    EXPECT_TRUE(Engine::RoomService::client().InRoom());
}

// A room the menus created takes its host into the session at once (before the voting screen); a room the runner
// made on its own is left to the level to join.
TEST_F(OnlineFlowTest, TheHostOfARoomTheMenusMadeJoinsAtOnceButNotOfOneTheRunnerMade) {
    backend->CreateNamedRoom("solo");
    Step(3);
    ASSERT_NE(Multiplayer::player(), nullptr);
    EXPECT_EQ(Multiplayer::player()->state, MultiplayerPlayer::ConnectionState::WaitingToJoin);
    Multiplayer::Disconnect();
    Step(3);

    controller->_sendInviteMenu.gameNameBox->Text("menu");
    controller->CreateNamedRoom();
    Step(3);
    ASSERT_TRUE(Engine::RoomService::client().InRoom());
    ASSERT_NE(Multiplayer::player(), nullptr);
    EXPECT_EQ(Multiplayer::player()->state, MultiplayerPlayer::ConnectionState::Connected);
}

// Each error the session reports with a disconnection, as the session front sends it to every scene object.
TEST_F(OnlineFlowTest, EachDisconnectionErrorShowsItsDialogAndOkReturnsToTheOnlineMenu) {
    using E = Multiplayer::Error;
    struct Case {
        E error;
        const char* key;
    };
    // Without a backend to rejoin with, a lost connection is an error like the others.
    Multiplayer::SwitchBackend(nullptr);
    Engine::Object::Destroy(backend->sceneObject());
    Step();
    for (const Case& c : {Case{E::FailedToConnect, "UI_ERROR_FAILEDTOCONNECT"},
                          Case{E::ConnectionLost, "UI_ERROR_CONNECTIONLOST"},
                          Case{E::NetworkUnavailable, "UI_ERROR_NETWORKUNAVAILABLE"},
                          Case{E::FailedToAuthenticate, "UI_ERROR_FAILEDTOAUTHENTICATE"},
                          Case{E::RoomAlreadyExists, "UI_ERROR_ROOM_EXISTS"},
                          Case{E::TooManyConnected, "UI_ERROR_TOOMANYCONNECTED"},
                          Case{E::RoomDoesntExist, "UI_ERROR_ROOMDOESNTEXIST"}}) {
        SCOPED_TRACE(c.key);
        controller->searchingForRoom = true;
        Multiplayer::SendMessageToAll("OnMultiplayerDisconnected", c.error);
        EXPECT_FALSE(controller->searchingForRoom);
        EXPECT_EQ(Shown(), c.key);
        EXPECT_EQ(dialog->dialogType(), DialogController::DialogType::Ok);
        dialog->OkPressed();
        Settle();
        EXPECT_EQ(menus->currentMenu(), controller->MultiMenu());
    }
    controller->searchingForRoom = true;
    Multiplayer::SendMessageToAll("OnMultiplayerDisconnected", E::NoError);
    EXPECT_FALSE(controller->searchingForRoom) << "no error still ends the search";
    EXPECT_EQ(Shown(), "none");
}

TEST_F(OnlineFlowTest, ALostConnectionWithABackendRejoinsAndItsBackCancelsTheRejoin) {
    backend->CreateNamedRoom("room");
    Step(2);
    Multiplayer::SendMessageToAll("OnMultiplayerDisconnected", Multiplayer::Error::ConnectionLost);
    EXPECT_EQ(Shown(), "UI_MULTIPLAYER_RECONNECTING");
    EXPECT_EQ(dialog->dialogType(), DialogController::DialogType::Back);
    EXPECT_TRUE(backend->reconnecting());
    dialog->BackPressed();
    Settle();
    EXPECT_FALSE(backend->reconnecting());
    EXPECT_EQ(menus->currentMenu(), controller->MultiMenu());
}

TEST_F(OnlineFlowTest, WithoutTheInternetANamedRoomOrAutomatchStopsOnItsDialogButAnInvitationStillConnects) {
    Engine::RoomService::internetReachable = false;
    const std::function<void(MultiplayMenuController&)> starts[] = {
        [](MultiplayMenuController& menu) { menu.JoinNamedRoom(); },
        [](MultiplayMenuController& menu) { menu.CreateNamedRoom(); },
        [](MultiplayMenuController& menu) { menu.Automatch(); }};
    for (const auto& start : starts) {
        start(*controller);
        EXPECT_EQ(Shown(), "UI_ERROR_FAILEDTOCONNECT_NO_INTERNET");
        EXPECT_FALSE(controller->searchingForRoom);
        dialog->OkPressed();
        Settle();
    }
    EXPECT_FALSE(Engine::RoomService::client().InRoom());
    controller->JoinInvitedGame();
    EXPECT_EQ(Shown(), "UI_MULTIPLAYER_CONNECTING");
}

// The host's start button: only on the room's host, with a second player in the session and a vote cast. The
// title holds no poll, so no vote is cast here: the button stays off even on a host with company.
TEST_F(OnlineFlowTest, TheStartButtonStaysOffOnAHostWithCompanyButNoVote) {
    EXPECT_TRUE(controller->startEnabled()) << "shown until a room says otherwise";
    const auto joined = HostWith({"Second"});
    ASSERT_EQ(joined.size(), 1u);
    ASSERT_TRUE(Engine::RoomService::client().IsMasterClient());
    ASSERT_GE(Multiplayer::players().size(), 2u);
    Step();
    EXPECT_FALSE(controller->startEnabled());
}

// The voting screen's start button, from the menu manager's own template, is the title controller's: hidden until a
// second player is in and has a vote to count, then shown, and its press ends the mode poll, so the map poll opens.
TEST_F(OnlineFlowTest, TheVotingScreensStartButtonShowsWithAVoteAndItsPressEndsThePoll) {
    MenuElement* start = controller->_startGameButton.get();
    ASSERT_NE(start, nullptr) << "the controller takes the voting screen's start button";
    ASSERT_EQ(start->sceneObject()->transform()->parent(), menus->votingMenu->sceneObject()->transform());
    HostWith({"Second"});
    controller->ShowVotingMenu();
    Step(2);
    MultiplayerVotingSystem* voting = MultiplayerVotingSystem::instance();
    ASSERT_NE(voting, nullptr) << "the title holds the room's voting system";
    ASSERT_TRUE(voting->pollIsOpen());
    ASSERT_FALSE(voting->isMapPoll());
    EXPECT_FALSE(start->sceneObject()->activeSelf()) << "no vote yet";

    voting->CastVote(0);
    Step();
    EXPECT_TRUE(start->sceneObject()->activeSelf());
    Engine::GuiControl* button = start->sceneObject()->GetComponent<Engine::GuiControl>();
    ASSERT_NE(button, nullptr);
    button->Tap();
    EXPECT_TRUE(voting->isMapPoll()) << "the mode poll ended and the map poll began";
    EXPECT_TRUE(voting->pollIsOpen());
    Step();
    EXPECT_FALSE(start->sceneObject()->activeSelf()) << "the map poll has no vote yet";
}

TEST_F(OnlineFlowTest, TheStartButtonNeverShowsOnAClient) {
    JoinScriptedHost({"Third"});
    ASSERT_GE(Multiplayer::players().size(), 2u);
    Step(2);
    EXPECT_FALSE(controller->startEnabled());
}

// A host naming a map this build does not know cannot be followed: the client leaves on an error dialog rather
// than wait on the connecting dialog for good.
TEST_F(OnlineFlowTest, SessionDetailsNamingAnUnknownMapEndOnAnErrorDialog) {
    controller->JoinInvitedGame();
    GameSession* session = GameSession::instance();
    ASSERT_NE(session, nullptr);
    session->votedMap("MP99");
    session->OnSessionDetailsReceived.Invoke();
    EXPECT_EQ(Shown(), "UI_ERROR_FAILEDTOCONNECT");
    EXPECT_TRUE(log().Contains("Could not determine level details for map MP99"));
    Step(30);
    EXPECT_EQ(Engine::SceneManager::GetActiveScene().name(), "MainMenu");
}

// A friend's invitation names its room; the backend hands it to the session cleaned of markup, and following it
// joins that room.
TEST_F(OnlineFlowTest, AnInvitationFromTheServiceReachesTheSessionCleanedAndJoinsItsRoom) {
    Engine::ScriptedMember& host = Member("Friend");
    host.client().CreateRoom("ROOM", {.maxPlayers = 4, .isVisible = false, .isOpen = true});
    service().Pump();
    service().Invite(Engine::RoomService::client(), "[br]ROOM");
    Step(2);
    GameSession* session = GameSession::instance();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->inviteStatus(), GameSession::InviteStatus::Invited);
    EXPECT_EQ(session->awaitingInviteId(), "ROOM");
    controller->JoinInvitedGame();
    EXPECT_EQ(session->inviteStatus(), GameSession::InviteStatus::None);
    Step(3);
    ASSERT_TRUE(Engine::RoomService::client().currentRoom().has_value());
    EXPECT_EQ(Engine::RoomService::client().currentRoom()->name, "ROOM");
}

// The game's own intro cutscene plays over the title when the invitation is followed: the cutscene ends after its
// skip's short delay.
TEST_F(OnlineFlowTest, FollowingAnInvitationSkipsARunningCutscene) {
    Engine::SceneManager::LoadScene("Intro", Engine::LoadSceneMode::Additive);
    CutsceneController* cutscene = nullptr;
    for (int frame = 0; frame < 60 && !(cutscene && cutscene->running()); ++frame) {
        Step();
        cutscene = CutsceneController::instance();
    }
    ASSERT_NE(cutscene, nullptr);
    ASSERT_TRUE(cutscene->running());
    const int finished = cutscene->finishCount();
    StepSeconds(CutsceneController::SkipDelay + 0.1f);
    ASSERT_TRUE(cutscene->running()) << "the intro's first shot lasts longer than a skip";

    controller->JoinInvitedGame();
    StepSeconds(CutsceneController::SkipDelay + 0.1f);
    EXPECT_FALSE(cutscene->running());
    EXPECT_EQ(cutscene->finishCount(), finished + 1);
}

}  // namespace
}  // namespace Testing
