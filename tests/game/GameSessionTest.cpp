// The session on one device: its set-ups, derived values, difficulty, screen rotation, frag-limit announcement and
// invitations.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Screen.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/GameSession.h"
#include "game/LevelMetadata.h"
#include "hud/HUD.h"
#include "menus/DialogController.h"
#include "player/CameraController.h"
#include "services/Analytics.h"
#include "tests/game/GameFlowTest.h"
#include "tests/game/RecordingAnalyticsBackend.h"
#include "tests/game/SessionNetworkTest.h"

namespace {

using Mode = GameSession::GameMode;
using MpMode = GameSession::MultiplayerMode;
using Net = GameSession::Connectivity;
using Difficulty = GameSession::Difficulty;
using Orientation = Engine::ScreenOrientation;

// Puts one GameSession on an engine stepped by hand and checks its fields, the orientation it
// leaves the screen in and the calls it sends to analytics. SetUp registers the recording backend
// before it makes the session, so the session's own start is recorded too. The tests change the
// session through the pointer, by set-up calls or direct writes, and read it back through that
// pointer or through static GameSession functions that look up the live instance. The invitation
// tests at the end run on SessionNetworkTest instead and use that fixture's session.
class SessionTest : public GameFlowTest {
protected:
    void SetUp() override {
        GameFlowTest::SetUp();
        analytics = std::make_shared<RecordingAnalyticsBackend>();
        Analytics::RegisterBackend(analytics);
        // Several tests compare the whole list of calls, so it has to be empty before the session
        // exists, whatever registering may have recorded.
        analytics->calls.clear();
        session = Engine::SceneObject::Create("GameSession")->AddComponent<GameSession>();
    }

    std::shared_ptr<RecordingAnalyticsBackend> analytics;
    // Not owned here: the component belongs to its scene object, and nothing in the fixture
    // deletes it.
    GameSession* session = nullptr;
};

}  // namespace

TEST_F(SessionTest, StartingTellsAnalyticsAndLetsTheScreenRotate) {
    // Portrait makes the change visible: AutoRotation afterwards can then only come from the frame
    // that is stepped.
    Engine::Screen::orientation(Orientation::Portrait);
    Step();
    EXPECT_EQ(analytics->calls, std::vector<std::string>{"StartGame"});
    EXPECT_EQ(Engine::Screen::orientation(), Orientation::AutoRotation);
    // Three more frames must add no second StartGame; the start is reported once, not per frame.
    Step(3);
    EXPECT_EQ(analytics->calls.size(), 1u);
}

TEST_F(SessionTest, TheSessionOutlivesSceneLoads) {
    Engine::SceneManager::Register("E1M1", [] {});
    // The 2 is a mark: finding it after the load shows that the same session survived with its
    // state.
    session->numLocalPlayers = 2;
    Engine::SceneManager::LoadScene("E1M1");
    Step(2);
    // The pointer is compared before it is read, and the assertion ends the test if the session
    // was replaced.
    ASSERT_EQ(GameSession::instance(), session);
    EXPECT_EQ(session->numLocalPlayers, 2);
}

// Every row starts from the same leftover bot match, so the table shows both what a set-up writes
// and what it leaves alone. Single player and co-op keep Mutant and the limit of 20 but clear the
// three bots and go offline; the matches keep the Hard difficulty.
TEST_F(SessionTest, EachSetUpLeavesItsOwnSession) {
    struct Expected {
        const char* what;
        std::function<void(GameSession&)> setUp;
        Mode gameMode;
        MpMode multiplayerMode;
        Net connectivity;
        Difficulty difficulty;
        int numLocalPlayers, numBots, fragLimit;
        Orientation orientation;
        const char* event;
    };
    // Co-op and the offline split-screen match lock the screen, and starting from AutoRotation
    // that means LandscapeRight. The bot match over LAN leaves it rotating although two players
    // share the device.
    const Expected cases[] = {
        {"single player", [](GameSession& s) { s.SetupSessionForSinglePlayer(Difficulty::Nightmare); },
         Mode::SinglePlayer, MpMode::Mutant, Net::Offline, Difficulty::Nightmare, 1, 0, 20, Orientation::AutoRotation,
         "Event SinglePlayerGame:Nightmare group="},
        {"co-op: no bots carried over from the bot match",
         [](GameSession& s) { s.SetupSessionForCoop(Difficulty::Easy); }, Mode::Coop, MpMode::Mutant, Net::Offline,
         Difficulty::Easy, 2, 0, 20, Orientation::LandscapeRight, "Event CoopGame:Easy group="},
        {"split-screen match",
         [](GameSession& s) {
             // Three players and seven frags differ from the 1 and 20 left behind, so an argument
             // that was not stored would show.
             s.SetupSessionForMultiplayer(Mode::Multiplayer, MpMode::Instakill, Net::Offline, 3, 0, 7);
         },
         Mode::Multiplayer, MpMode::Instakill, Net::Offline, Difficulty::Hard, 3, 0, 7, Orientation::LandscapeRight,
         "Event MultiplayerGame:Offline group="},
        {"online match",
         [](GameSession& s) { s.SetupSessionForMultiplayer(Mode::Multiplayer, MpMode::Deathmatch, Net::Online, 1, 0, 10); },
         Mode::Multiplayer, MpMode::Deathmatch, Net::Online, Difficulty::Hard, 1, 0, 10, Orientation::AutoRotation,
         "Event MultiplayerGame:Online group="},
        {"bot match with two players",
         [](GameSession& s) { s.SetupSessionForMultiplayer(Mode::Multiplayer, MpMode::Mutant, Net::LAN, 2, 2, 5); },
         Mode::Multiplayer, MpMode::Mutant, Net::LAN, Difficulty::Hard, 2, 2, 5, Orientation::AutoRotation,
         "Event MultiplayerGame:LAN group="},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.what);
        // What a bot match leaves behind.
        session->SetupSessionForMultiplayer(Mode::Multiplayer, MpMode::Mutant, Net::LAN, 1, 3, 20);
        session->difficulty = Difficulty::Hard;
        session->enableBotAI = false;
        // Undone for each row, because the lock from the co-op or split-screen row would otherwise
        // reach the next one.
        Engine::Screen::orientation(Orientation::AutoRotation);
        // Drops the event of the preparing bot match, so that the row's own event must be the only
        // one left.
        analytics->calls.clear();

        c.setUp(*session);

        EXPECT_EQ(session->gameMode, c.gameMode);
        EXPECT_EQ(session->multiplayerMode, c.multiplayerMode);
        EXPECT_EQ(session->connectivity, c.connectivity);
        EXPECT_EQ(session->difficulty, c.difficulty);
        EXPECT_EQ(session->numLocalPlayers, c.numLocalPlayers);
        EXPECT_EQ(session->numBots, c.numBots);
        EXPECT_EQ(session->fragLimit, c.fragLimit);
        EXPECT_EQ(Engine::Screen::orientation(), c.orientation);
        // The text after the colon is the difficulty for single player and co-op, and the
        // connectivity for matches. Comparing the whole list also fails on a second event.
        EXPECT_EQ(analytics->calls, std::vector<std::string>{c.event});
    }
}

TEST_F(SessionTest, TheDerivedValuesReadTheSession) {
    struct Case {
        Mode gameMode;
        MpMode multiplayerMode;
        Net connectivity;
        int numBots;
        bool offline, botmatch, deathmatch, instakill, mutant;
    };
    // Rows one and four both have two bots, yet co-op is no bot match; the last row shows that
    // Deathmatch means nothing in single player. LAN does not count as offline.
    const Case cases[] = {
        {Mode::Multiplayer, MpMode::Deathmatch, Net::Offline, 2, true, true, true, false, false},
        {Mode::Multiplayer, MpMode::Instakill, Net::Online, 0, false, false, false, true, false},
        {Mode::Multiplayer, MpMode::Mutant, Net::LAN, 0, false, false, false, false, true},
        {Mode::Coop, MpMode::Mutant, Net::Offline, 2, true, false, false, false, false},
        {Mode::SinglePlayer, MpMode::Deathmatch, Net::Offline, 0, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        // Puts both modes into one number for the failure message: game mode 1 with multiplayer
        // mode 2 would print 12.
        SCOPED_TRACE(static_cast<int>(c.gameMode) * 10 + static_cast<int>(c.multiplayerMode));
        // Written field by field, since this reaches combinations such as co-op with two bots that
        // SetupSessionForCoop does not leave.
        session->gameMode = c.gameMode;
        session->multiplayerMode = c.multiplayerMode;
        session->connectivity = c.connectivity;
        session->numBots = c.numBots;
        EXPECT_EQ(GameSession::isOffline(), c.offline);
        EXPECT_EQ(GameSession::isBotmatch(), c.botmatch);
        EXPECT_EQ(GameSession::isDeathmatch(), c.deathmatch);
        EXPECT_EQ(GameSession::isInstakill(), c.instakill);
        EXPECT_EQ(GameSession::isMutant(), c.mutant);
    }
}

// Runs on the base fixture, which SessionTest extends with the session, so the static functions
// find no instance. False from isOffline therefore does not prove that a session is online.
TEST_F(GameFlowTest, WithoutASessionTheDerivedValuesAreNeutral) {
    EXPECT_FALSE(GameSession::isOffline());
    EXPECT_FALSE(GameSession::isMutant());
    EXPECT_EQ(GameSession::CurrentDifficultyMultipliers(), LevelMetadata::normalDifficultyMultipliers());
    EXPECT_EQ(GameSession::networkCompatibilityVersion(), "1.1");
}

TEST_F(SessionTest, EachDifficultyHasItsMultipliers) {
    const LevelMetadata* metadata = LevelMetadata::instance();
    ASSERT_NE(metadata, nullptr);
    struct Case {
        Difficulty difficulty;
        LevelMetadata::DifficultyMultipliers expected;
    };
    // Medium is compared with default-constructed multipliers, while the other three come from the
    // level's metadata.
    const Case cases[] = {
        {Difficulty::Easy, metadata->easyDifficultyMultipliers},
        {Difficulty::Medium, LevelMetadata::DifficultyMultipliers{}},
        {Difficulty::Hard, metadata->hardDifficultyMultipliers},
        {Difficulty::Nightmare, metadata->nightmareDifficultyMultipliers},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.difficulty));
        session->difficulty = c.difficulty;
        EXPECT_EQ(GameSession::CurrentDifficultyMultipliers(), c.expected);
    }
}

TEST_F(SessionTest, LockingTheScreenKeepsTheLandscapeItIsHeldIn) {
    Engine::Screen::orientation(Orientation::LandscapeLeft);
    GameSession::DisableScreenRotation();
    EXPECT_EQ(Engine::Screen::orientation(), Orientation::LandscapeLeft);
    for (Orientation held : {Orientation::LandscapeRight, Orientation::Portrait, Orientation::AutoRotation}) {
        // Set again on each pass, because the call before it has already turned the screen to
        // LandscapeRight.
        Engine::Screen::orientation(held);
        GameSession::DisableScreenRotation();
        EXPECT_EQ(Engine::Screen::orientation(), Orientation::LandscapeRight);
    }
}

TEST_F(SessionTest, StartingAMatchAnnouncesTheFragLimitOnEveryLocalHUD) {
    auto* cameras = Engine::SceneObject::Create("LevelCommon")->AddComponent<CameraController>();
    HUD* first = Engine::SceneObject::Create("HUD 1")->AddComponent<HUD>();
    HUD* gone = Engine::SceneObject::Create("HUD 2")->AddComponent<HUD>();
    HUD* third = Engine::SceneObject::Create("HUD 3")->AddComponent<HUD>();
    HUD* other = Engine::SceneObject::Create("Not a player's")->AddComponent<HUD>();
    // The list decides who gets the message: the fourth HUD is alive but not in it, and must stay
    // empty.
    cameras->playerHUDs = {first, gone, third};
    // Destroyed while still listed, so StartMultiplayer meets a dead entry between two live ones
    // and has to go on to the third.
    Engine::Object::Destroy(gone->sceneObject());
    Step();

    session->fragLimit = 12;
    session->StartMultiplayer();
    EXPECT_FALSE(first->fragsToWinText().empty());
    EXPECT_EQ(third->fragsToWinText(), first->fragsToWinText());
    EXPECT_TRUE(other->fragsToWinText().empty());

    // Sixty steps make a second. With three blinks this is 3 * 60 + 6 = 186 frames, a tenth of a
    // second past the end.
    Step(HUD::FragsToWinBlinks * 60 + 6);
    EXPECT_TRUE(first->fragsToWinText().empty()) << "the message blinks for its three seconds, then goes";
}

TEST_F(SessionNetworkTest, AnInvitationIsAcceptedAQuarterSecondOfRealTimeAfterOk) {
    DialogController* dialog = MakePlayerOneMenus();
    ASSERT_NE(dialog, nullptr);
    session->OnMultiplayerInvited("room-1");
    EXPECT_EQ(session->inviteStatus(), GameSession::InviteStatus::Invited);
    EXPECT_EQ(session->awaitingInviteId(), "room-1");

    session->ShowInviteDialog();
    // Showing the dialog already takes the status back to None, before the player answers; None
    // here does not mean that no invitation is open.
    EXPECT_EQ(session->inviteStatus(), GameSession::InviteStatus::None);
    ASSERT_TRUE(dialog->Shown());
    EXPECT_EQ(dialog->dialogText(), "UI_INVITED_TO_MULTIPLAYER");
    EXPECT_EQ(dialog->dialogType(), DialogController::DialogType::OkBack);
    EXPECT_EQ(dialog->okText(), "UI_DIALOG_OK");
    EXPECT_EQ(dialog->backText(), "UI_DIALOG_BACK");

    // A paused game: the delay runs on real time.
    Engine::Time::timeScale(0);
    dialog->OkPressed();
    EXPECT_FALSE(dialog->Shown());
    // 12 frames are 0.2 s, short of the quarter second; the 6 after them make 0.3 s, just past it.
    // With the time scale at 0, a delay on game time would never end.
    Step(12);  // 0.2 s
    EXPECT_EQ(session->inviteStatus(), GameSession::InviteStatus::None);
    Step(6);
    EXPECT_EQ(session->inviteStatus(), GameSession::InviteStatus::InviteAccepted);

    session->OnMultiplayerInvited("room-2");
    EXPECT_EQ(session->inviteStatus(), GameSession::InviteStatus::InviteAccepted)
        << "an accepted invitation is not displaced by a new one";
    EXPECT_EQ(session->awaitingInviteId(), "room-1");
}

TEST_F(SessionNetworkTest, BackOnTheInvitationOnlyClosesIt) {
    DialogController* dialog = MakePlayerOneMenus();
    ASSERT_NE(dialog, nullptr);
    session->OnMultiplayerInvited("room-1");
    session->ShowInviteDialog();
    dialog->BackPressed();
    EXPECT_FALSE(dialog->Shown());
    // A full second, four times the delay after OK, so an acceptance that was still pending would
    // have shown itself.
    Step(60);
    EXPECT_EQ(session->inviteStatus(), GameSession::InviteStatus::None);
}
