// The room backend's room handling on the in-process service: hosting, joining, its failures and how each ends,
// matchmaking, reconnection, the connect timer, pause and resume, the nickname, and the debug overlay.
#include <gtest/gtest.h>

#include "RoomFixture.h"
#include "engine/core/Application.h"
#include "engine/core/Screen.h"
#include "engine/gui/GUI.h"
#include "engine/platform/PublisherKit.h"
#include "engine/core/Random.h"
#include "framework/SaveGameManager.h"
#include "multiplayer/EngineMatchmaker.h"

namespace Testing {
namespace {

using Error = Multiplayer::Error;
using State = Multiplayer::ConnectionState;

// Builds the exact text that the OnDisconnectedEvent handler in RoomFixture::SetUp records, the
// word and the error's number, so that an expected value can be compared directly with an entry of
// events. The two spellings must change together.
std::string Disconnected(Error e) { return "Disconnected " + std::to_string(static_cast<int>(e)); }

// The tests drive the backend through its public calls, let frames pass with Step, and then
// compare its state, the rooms the service holds and the recorded events. SetUp has already
// created the backend and run one frame, but has neither asked for a connection nor entered a
// room.
class RoomBackendTest : public RoomFixture {};

// The request is made before there is a connection, so the backend has to keep the code and create
// the room once the connection is up; the two steps give it the time.
TEST_F(RoomBackendTest, ANamedRoomIsCreatedUnderItsUpperCaseCodeAfterConnecting) {
    backend->CreateNamedRoom("abcd");
    EXPECT_EQ(backend->connectionState(), State::Disconnected) << "waits for the master server";
    Step(2);
    EXPECT_EQ(backend->connectionState(), State::Connected);
    EXPECT_EQ(backend->currentRoomName(), "ABCD");
    ASSERT_EQ(service().rooms().size(), 1u);
    EXPECT_EQ(service().rooms()[0].name, "ABCD");
    // A room created by code is hidden, unlike the one StartServer makes, which is listed.
    EXPECT_FALSE(service().rooms()[0].isVisible);
    EXPECT_EQ(service().rooms()[0].maxPlayers, 4);
    EXPECT_TRUE(backend->isHost());
    EXPECT_EQ(backend->hostPlayer(), local);
    EXPECT_EQ(local->playerIndex, 0);
    EXPECT_EQ(local->state, MultiplayerPlayer::ConnectionState::WaitingToJoin);
    // There is no "Joined me" here: creating the room leaves the local player waiting, and it is
    // admitted by RequestJoin, which this test does not call and Host() does.
    EXPECT_EQ(events, (Strings{"Connected", "Waiting me"}));
}

TEST_F(RoomBackendTest, JoiningUpperCasesTheCodeAsCreationDoes) {
    ScriptedMember& host = Member("host");
    host.client().CreateRoom("WXYZ", {});
    backend->JoinNamedRoom("wxyz");
    Step(2);
    EXPECT_TRUE(backend->IsInRoom());
    EXPECT_EQ(backend->currentRoomName(), "WXYZ");
    // Being in the room and being connected are separate. A client stays in Connecting until the
    // host's PlayerAllocated message arrives, which ConnectedToScriptedHost sends and this
    // scripted host does not.
    EXPECT_EQ(backend->connectionState(), State::Connecting) << "until the host gives an index";
    // A normal join is an ordinary line of the engine's log, never an error.
    EXPECT_TRUE(log().Contains("Joined Room", Engine::LogLevel::Log));
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 0);
}

// One row of the failure table. The kind picks the branch that provokes the failure, and cause is
// read only by the default branch, so the rows of kinds 0 to 2 leave it at 0. The name becomes the
// test's suffix, so it must be unique and made of letters, digits or underscores.
struct FailureCase {
    const char* name;
    int kind;  // 0: create a taken private code; 1: join a full room; 2: join a missing room; 3+: disconnect cause
    int cause;
    Error expected;
};

class RoomFailureTest : public RoomFixture, public ::testing::WithParamInterface<FailureCase> {};

// The switch provokes one failure, the steps let it run its course, and the checks below are
// shared: both the backend and the local player end disconnected, whichever way the session
// failed.
TEST_P(RoomFailureTest, EndsTheSessionWithTheMappedErrorOnce) {
    const FailureCase& c = GetParam();
    switch (c.kind) {
        case 0:
            // Member() has already pumped the service, so the scripted member asks for its room on
            // a finished connection and ahead of the backend's own request for the same code.
            Member("taker").client().CreateRoom("ROOM", {});
            backend->CreateNamedRoom("room");
            break;
        case 1: {
            ScriptedMember& a = Member("a");
            a.client().CreateRoom("ROOM", {});
            // The creator and these three make four members, so the backend would be the fifth.
            for (const char* n : {"b", "c", "d"}) Joined(n, "ROOM");
            backend->JoinNamedRoom("ROOM");
            break;
        }
        case 2:
            backend->JoinNamedRoom("NONE");
            break;
        default:
            Host();
            // Removes what hosting recorded, so that the check for a non-empty list below can be
            // met only by an event that came after the drop.
            events.clear();
            service().Drop(Engine::RoomService::client(), c.cause);
            break;
    }
    Step(4);
    EXPECT_EQ(backend->connectionState(), State::Disconnected);
    EXPECT_EQ(local->state, MultiplayerPlayer::ConnectionState::Disconnected);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), Disconnected(c.expected));
    // A failure can reach the backend by more than one path, such as a failed join and the
    // disconnection that follows it. The session must still report its end a single time.
    EXPECT_EQ(std::count(events.begin(), events.end(), events.back()), 1);
}

// For a dropped connection, causes 0, 5 and 13 must map to NoError, and 3, 12 and 22 to
// ConnectionLost. Even a NoError end raises the event, as "Disconnected" with that error's number.
INSTANTIATE_TEST_SUITE_P(Table, RoomFailureTest,
                         ::testing::Values(FailureCase{"CodeTaken", 0, 0, Error::RoomAlreadyExists},
                                           FailureCase{"RoomFull", 1, 0, Error::TooManyConnected},
                                           FailureCase{"NoSuchRoom", 2, 0, Error::RoomDoesntExist},
                                           FailureCase{"CauseNone", 3, 0, Error::NoError},
                                           FailureCase{"ServerTimeout", 3, 3, Error::ConnectionLost},
                                           FailureCase{"ServerLogic", 3, 5, Error::NoError},
                                           FailureCase{"OperationLimit", 3, 12, Error::ConnectionLost},
                                           FailureCase{"ClientRequest", 3, 13, Error::NoError},
                                           FailureCase{"UnnamedCause", 3, 22, Error::ConnectionLost}),
                         [](const auto& info) { return std::string(info.param.name); });

// Forces a collision of codes by predicting the one the backend will generate. The test draws a
// code, puts the generator's state back and lets another member take that code, so the backend's
// first draw gives the same one.
TEST_F(RoomBackendTest, ListedRoomWhoseCodeIsTakenTriesAFreshCode) {
    Step(1);
    const auto saved = Engine::Random::state();
    const std::string next = Multiplayer::GenerateRoomName();
    // The prediction holds as long as nothing else draws from the generator between this line and
    // StartServer's own draw. Code that starts to use Engine::Random while connecting would make
    // the backend pick another code at once, and the retry would no longer be exercised.
    Engine::Random::state(saved);
    Member("squatter").client().CreateRoom(next, {});
    backend->ConnectToMaster();
    Step(1);
    backend->StartServer();
    Step(3);
    EXPECT_EQ(backend->connectionState(), State::Connected);
    // Being connected under another code shows that the refusal led to a new draw and not to the
    // RoomAlreadyExists failure that a named room ends with.
    EXPECT_NE(backend->currentRoomName(), next);
    EXPECT_EQ(backend->currentRoomName().size(), 4u);
    EXPECT_EQ(service().rooms().size(), 2u);
    // The squatter's room was created first and stands at index 0, so index 1 is the backend's.
    EXPECT_TRUE(service().rooms()[1].isVisible);
}

TEST_F(RoomBackendTest, DisconnectReportsOnceAndEndsDisconnected) {
    Host();
    events.clear();
    backend->Disconnect();
    // Checked before any step: the state must change within the call and not wait for the
    // service's answer.
    EXPECT_EQ(backend->connectionState(), State::Disconnected);
    Step(3);  // the service's own report of the disconnection arrives
    EXPECT_EQ(events, (Strings{Disconnected(Error::NoError)}));
    EXPECT_EQ(backend->connectionState(), State::Disconnected);
    EXPECT_TRUE(backend->roster().empty());

    // The second half covers a call with no session: it must raise nothing, or a listener would
    // see a session end twice.
    events.clear();
    backend->Disconnect();  // nothing connected
    Step(2);
    EXPECT_TRUE(events.empty());
}

TEST_F(RoomBackendTest, AClientWhoseHostGivesNoIndexGivesUpAfterFifteenSeconds) {
    JoinScriptedHost();
    EXPECT_EQ(backend->connectionState(), State::Connecting);
    // Brackets the limit: after 14.5 seconds the client still waits, and after 15.5 in total it
    // has given up. The half second on either side absorbs the frames JoinScriptedHost has already
    // run.
    StepSeconds(14.5f);
    EXPECT_EQ(backend->connectionState(), State::Connecting);
    StepSeconds(1);
    EXPECT_EQ(backend->connectionState(), State::Disconnected);
    // This is the whole record: without an index the client has not raised "Connected", so the
    // failure stands alone.
    EXPECT_EQ(events, (Strings{Disconnected(Error::FailedToConnect)}));
}

// With the old room gone there is nothing to rejoin, so Reconnect must end with the local peer
// hosting a room under the same code, "ROOM", though it was a client before.
TEST_F(RoomBackendTest, ReconnectingToAClosedRoomHostsItAgainAndTheFlagIsCleared) {
    ScriptedMember& host = JoinScriptedHost();
    host.client().Disconnect();  // the room closes
    service().Drop(Engine::RoomService::client(), Engine::DisconnectCause::ClientTimeout);
    Step(2);
    ASSERT_EQ(events.back(), Disconnected(Error::ConnectionLost));
    backend->Reconnect();
    EXPECT_TRUE(backend->reconnecting());
    // Four frames leave room for connecting again, finding the room gone and creating it anew.
    Step(4);
    EXPECT_EQ(backend->connectionState(), State::Connected);
    EXPECT_TRUE(backend->isHost());
    ASSERT_EQ(service().rooms().size(), 1u);
    EXPECT_EQ(service().rooms()[0].name, "ROOM");
    EXPECT_FALSE(backend->reconnecting()) << "a later connection must not rejoin the old room";
}

TEST_F(RoomBackendTest, ReconnectRejoinsALiveRoom) {
    ScriptedMember& host = JoinScriptedHost();
    service().LoseRoom(Engine::RoomService::client());
    backend->Reconnect();
    Step(2);
    EXPECT_TRUE(backend->IsInRoom());
    EXPECT_FALSE(backend->reconnecting());
    // LocalActor() is read after the rejoin, so the comparison uses whatever number the service
    // gave this time. It also shows that the host saw the peer enter.
    EXPECT_EQ(host.calls.back(), "OnPlayerEnteredRoom " + std::to_string(LocalActor()));
}

// No room exists, so the random join must fail and the backend makes a listed one itself. One room
// and one pair of events show that the second FindMatch started nothing of its own, and the
// cleared isSearching that the search ended with the room.
TEST_F(RoomBackendTest, AFailedRandomJoinCreatesAListedRoomThroughTheOrdinaryPath) {
    backend->FindMatch();
    backend->FindMatch();  // while the first search still connects: no second search
    Step(5);
    EXPECT_EQ(backend->connectionState(), State::Connected);
    ASSERT_EQ(service().rooms().size(), 1u);
    EXPECT_TRUE(service().rooms()[0].isVisible);
    EXPECT_EQ(backend->currentRoomName(), service().rooms()[0].name);
    EXPECT_EQ(events, (Strings{"Connected", "Waiting me"}));
    EXPECT_FALSE(backend->sceneObject()->GetComponent<EngineMatchmaker>()->isSearching);
}

TEST_F(RoomBackendTest, FindMatchJoinsAListedRoomAndLogsWhenAlreadyInAMatch) {
    ScriptedMember& host = Member("host");
    // Default options leave the room open to matchmaking, which the random join depends on.
    host.client().CreateRoom("OPEN", {});
    backend->FindMatch();
    Step(4);
    EXPECT_TRUE(backend->IsInRoom());
    EXPECT_EQ(backend->connectionState(), State::Connecting);
    // Empties the log so that the message found below can come only from the second FindMatch.
    log().Clear();
    backend->FindMatch();
    EXPECT_TRUE(log().Contains("Already in a match", Engine::LogLevel::Error));
}

TEST_F(RoomBackendTest, FailuresDuringASearchAreNotReported) {
    auto* matchmaker = backend->sceneObject()->GetComponent<EngineMatchmaker>();
    backend->FindMatch();
    // The search starts a few frames after FindMatch, once the connection is up. The loop stops at
    // the first frame that shows it, since the drop has to fall inside the search, and gives up
    // after five.
    for (int i = 0; i < 5 && !matchmaker->isSearching; ++i) Step(1);
    ASSERT_TRUE(matchmaker->isSearching);
    // The random join will fail and the room made in its place cannot be created on a dropped link.
    service().Drop(Engine::RoomService::client(), Engine::DisconnectCause::ServerTimeout);
    log().Clear();
    Step(3);
    EXPECT_TRUE(log().Contains("Failed to create room", Engine::LogLevel::Error));
    EXPECT_EQ(backend->connectionState(), State::Disconnected);
    // Nothing at all is recorded, not even "Connected", because that event comes with entering a
    // room and not with reaching the master server. The failure is seen in the log and the state
    // alone.
    EXPECT_TRUE(events.empty());
}

struct ResumeCase {
    Engine::RuntimePlatform platform;
    bool ends;
};

class ResumeTest : public RoomFixture, public ::testing::WithParamInterface<ResumeCase> {};

// The room is lost while the application is paused, and the checks follow the resume without a
// step between them, so the backend has to end the session inside the resume notification itself.
TEST_P(ResumeTest, ResumingAfterTheRoomWasLostEndsTheSessionOnPhonesOnly) {
    // The backend already exists at this point, so the rows can differ only if it reads the
    // platform later than its creation.
    Engine::Application::platform(GetParam().platform);
    Host();
    events.clear();
    service().PauseApplication();
    service().LoseRoom(Engine::RoomService::client());
    service().ResumeApplication();
    EXPECT_EQ(backend->connectionState(), GetParam().ends ? State::Disconnected : State::Connected);
    EXPECT_EQ(events, GetParam().ends ? Strings{Disconnected(Error::ConnectionLost)} : Strings{});
}

// The desktop row pins the other side: there the session stays Connected and raises no event
// although the room is gone.
INSTANTIATE_TEST_SUITE_P(Platforms, ResumeTest,
                         ::testing::Values(ResumeCase{Engine::RuntimePlatform::Android, true},
                                           ResumeCase{Engine::RuntimePlatform::IPhonePlayer, true},
                                           ResumeCase{Engine::RuntimePlatform::LinuxPlayer, false}));

class NicknameTest : public RoomFixture {
protected:
    // Runs before the backend is created, so the backend finds the saved name from its first
    // moment. The device name is set as a decoy that must not turn up as the nickname.
    void BeforeBackend() override {
        Engine::Application::deviceName("Alice Smith's phone");
        auto* saves = Engine::SceneObject::Create("Saves")->AddComponent<SaveGameManager>();
        Step(1);  // the saves are loaded
        // The leading bracketed tag must be stripped: "[ICON]Ace" is expected as "Ace", both at
        // the service and on the local player.
        saves->PlayerName("[ICON]Ace");
    }
};

TEST_F(NicknameTest, TheNicknameIsTheChosenNameNeverTheDeviceName) {
    EXPECT_EQ(Engine::RoomService::client().nickname(), "Ace");
    EXPECT_EQ(local->name, "Ace");
}

TEST_F(RoomBackendTest, TheOverlayListsTheSessionInDevelopmentBuilds) {
    Engine::Application::isDevelopmentBuild(true);
    EXPECT_TRUE(backend->DebugOverlayLines().empty()) << "nothing while disconnected";
    Host();
    Step(1);
    const Strings lines = backend->DebugOverlayLines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Master");
    EXPECT_EQ(lines[1], "Connected");
    EXPECT_EQ(lines[2], "Sent: 0 bytes/second");
    EXPECT_EQ(lines[4], "Region: eu");
    EXPECT_EQ(lines[5], "0 : " + local->name + " = Connected[HOST](1)[ME]");
    // The session is still running here, so the empty result comes from the build flag alone,
    // which must therefore be read on each call.
    Engine::Application::isDevelopmentBuild(false);
    EXPECT_TRUE(backend->DebugOverlayLines().empty());
}

// The overlay as the GUI pass draws it: one label a line in a column at the screen's right edge, in a development
// build or while the publisher kit reports cheat mode, and only during a session.
struct OverlayCase {
    // drawn is the expected outcome of the other three switches; the name becomes the test's
    // suffix.
    const char* name;
    bool development;
    bool cheatMode;
    bool inRoom;
    bool drawn;
};

class RoomOverlayTest : public RoomFixture, public ::testing::WithParamInterface<OverlayCase> {
protected:
    // The labels the backend's object drew on the latest pass.
    static std::vector<Engine::GuiElement> Drawn() {
        std::vector<Engine::GuiElement> drawn;
        // The owner is the name RoomFixture gives the backend's scene object. If that name
        // changed, this filter would match nothing, and the rows that expect no overlay would pass
        // without testing anything.
        for (const Engine::GuiElement& e : Engine::GUI::elements())
            if (e.owner == "Backend" && e.kind == Engine::GuiElement::Kind::Label) drawn.push_back(e);
        return drawn;
    }
};

TEST_P(RoomOverlayTest, TheOverlayIsDrawnAtTheRightEdgeUnderItsCondition) {
    const OverlayCase& c = GetParam();
    Engine::Screen::SetResolution(1280, 720);
    Engine::Application::isDevelopmentBuild(c.development);
    Engine::Application::platform(Engine::RuntimePlatform::Android);
    Engine::PublisherKit::current()->cheatMode(c.cheatMode);  // as the device's publisher kit reports it
    if (c.inRoom) Host();
    // Lets the GUI pass run after the switches are set, so the elements read below reflect them.
    Step(2);
    const std::vector<Engine::GuiElement> drawn = Drawn();
    if (!c.drawn) {
        EXPECT_TRUE(drawn.empty());
        return;
    }
    ASSERT_EQ(drawn.size(), 6u);
    EXPECT_EQ(drawn[0].text, "Master");
    EXPECT_EQ(drawn[1].text, "Connected");
    EXPECT_EQ(drawn[5].text, "0 : " + local->name + " = Connected[HOST](1)[ME]");
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        // The column is 200 wide and ends at the screen's edge: on a width of 1280 it starts at
        // 1080.
        EXPECT_FLOAT_EQ(drawn[i].rect.x, 1280 - 200) << drawn[i].text;
        EXPECT_FLOAT_EQ(drawn[i].rect.width, 200);
        // The first label has no predecessor, and i is unsigned, so i - 1 would wrap round at
        // zero.
        if (i > 0) {
            EXPECT_GT(drawn[i].rect.y, drawn[i - 1].rect.y) << "one under the other";
        }
    }
}

// The last row turns both switches on without a session, and the row before it has a session with
// both off, so neither half of the condition is enough by itself.
INSTANTIATE_TEST_SUITE_P(Builds, RoomOverlayTest,
                         ::testing::Values(OverlayCase{"Development", true, false, true, true},
                                           OverlayCase{"ReleaseInCheatMode", false, true, true, true},
                                           OverlayCase{"Release", false, false, true, false},
                                           OverlayCase{"DevelopmentWithoutASession", true, true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Testing
