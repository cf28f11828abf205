// The session front's handlers: their bookkeeping and messages in order, the hand-over of views, one departure per
// participant, the subscriptions of SwitchBackend, view id allocation and room codes.
#include <gtest/gtest.h>

#include <set>

#include "RpcTestTypes.h"
#include "TestBackend.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/testing/EngineTest.h"
#include "game/NameSanitizer.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerTypes.h"
#include "multiplayer/MultiplayerView.h"

namespace Testing {
namespace {

// Raises a test backend's events by hand and checks what the session makes of them: which messages
// go out, in which order, and who owns the views at that moment. SessionListener writes each
// message as a line into this list, which outlives a single test and is therefore cleared in
// SetUp. The fixture attaches the backend to the session before a test and detaches it afterwards.
// View id allocation and room codes are checked through direct calls instead.
std::vector<std::string>& Heard() {
    static std::vector<std::string> heard;
    return heard;
}

// Writes a null player as "none", so that a view without an owner can appear in the expected text.
std::string Who(const PlayerPtr& p) { return p ? p->name : "none"; }

// Hears every session message and notes what the views' owners were when it arrived.
class SessionListener : public Engine::Behaviour {
public:
    void OnMultiplayerConnected() { Heard().push_back("Connected"); }
    void OnMultiplayerDisconnected(Multiplayer::Error e) {
        Heard().push_back("Disconnected " + std::to_string(static_cast<int>(e)));
    }
    void OnMultiplayerPlayerWaitingToJoin(PlayerPtr p) { Heard().push_back("Waiting " + Who(p)); }
    void OnMultiplayerPlayerJoined(PlayerPtr p) { Heard().push_back("Joined " + Who(p)); }
    void OnMultiplayerPlayerLeft(PlayerPtr p) { Heard().push_back("Left " + Who(p)); }
    void OnMultiplayerHostMigrated(PlayerPtr p) {
        // The owner is read while the message is being delivered, so the line shows whether the
        // views had moved by then.
        Heard().push_back("Migrated " + Who(p) + " views of " + Who(watched ? watched->owner() : nullptr));
    }
    // Set by the fixture and not owned; while it is null, the line reads as if there were no
    // owner.
    MultiplayerView* watched = nullptr;

    static const Engine::TypeInfo& Type() {
        using Self = SessionListener;
        static const auto info = Engine::TypeInfo::Define<Self, Engine::Behaviour>("SessionListener")
                                     .Message("OnMultiplayerConnected", &Self::OnMultiplayerConnected)
                                     .Message("OnMultiplayerDisconnected", &Self::OnMultiplayerDisconnected)
                                     .Message("OnMultiplayerPlayerWaitingToJoin", &Self::OnMultiplayerPlayerWaitingToJoin)
                                     .Message("OnMultiplayerPlayerJoined", &Self::OnMultiplayerPlayerJoined)
                                     .Message("OnMultiplayerPlayerLeft", &Self::OnMultiplayerPlayerLeft)
                                     .Message("OnMultiplayerHostMigrated", &Self::OnMultiplayerHostMigrated);
        return info;
    }
};

class SessionFrontTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Registration comes before the objects below are given components of these types.
        RegisterMultiplayerTypes();
        Engine::RegisterType<SessionListener>();
        Heard().clear();
        Engine::SceneObject::Create("Session")->AddComponent<Multiplayer>();
        Multiplayer::player()->name = "Me";
        host = backend.AddRemote(1);
        host->name = "Host";
        other = backend.AddRemote(2);
        other->name = "Other";
        // The host is set before the session is attached and before a test raises Connected, which
        // hands the views to the backend's host.
        backend.host = host;
        Multiplayer::SwitchBackend(&backend);
        auto* crate = Engine::SceneObject::Create("Crate");
        view = crate->AddComponent<MultiplayerView>();
        listener = Engine::SceneObject::Create("Listener")->AddComponent<SessionListener>();
        listener->watched = view;
    }
    void TearDown() override {
        // The backend is a member of the fixture and is destroyed after TearDown, so the session
        // has to let go of it here or keep a dangling pointer.
        Multiplayer::SwitchBackend(nullptr);
        EngineTest::TearDown();
    }

    TestBackend backend;
    PlayerPtr host, other;
    MultiplayerView* view = nullptr;
    SessionListener* listener = nullptr;
};

TEST_F(SessionFrontTest, SwitchingToTheSameBackendTwiceKeepsOneSubscriptionOfEachHandler) {
    // SetUp has already attached this backend. If the handlers were subscribed a second time, each
    // line below would appear twice; the 2 in the last one is the value of ConnectionLost.
    Multiplayer::SwitchBackend(&backend);
    backend.OnConnectedEvent.Invoke();
    backend.OnPlayerJoinedEvent.Invoke(other);
    backend.OnDisconnectedEvent.Invoke(Multiplayer::Error::ConnectionLost);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"Connected", "Joined Other", "Disconnected 2"}));
}

// The view was created without an owner being set, so the host can only have come from the
// Connected handler.
TEST_F(SessionFrontTest, ConnectingGivesEveryActiveViewToTheHost) {
    backend.OnConnectedEvent.Invoke();
    EXPECT_EQ(view->owner(), host);
}

TEST_F(SessionFrontTest, AHandOverMovesTheViewsFirstAndReportsTheOldHostLeftOnce) {
    view->owner(host);
    // The backend already names the new host when the event is raised.
    backend.host = other;
    backend.OnHostMigrationEvent.Invoke(host, other);
    backend.OnPlayerLeftEvent.Invoke(host);  // the backend's own report of the same departure
    // Other's departure still has to be reported: only a repeat for the same participant is
    // swallowed, not every departure after a hand-over.
    backend.OnPlayerLeftEvent.Invoke(other);
    // "views of Other" shows that the view had changed owner before the migration message went
    // out, and Host is listed as left only once despite two reports.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"Migrated Other views of Other", "Left Host", "Left Other"}));
}

// Without an old host there is nobody to report as left and no views to take over, so a view that
// had no owner keeps none and is not given to the new host.
TEST_F(SessionFrontTest, AHandOverWithNoOldHostOnlyNamesTheNewOne) {
    view->owner(nullptr);
    backend.OnHostMigrationEvent.Invoke(nullptr, other);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"Migrated Other views of none"}));
    EXPECT_EQ(view->owner(), nullptr);
}

// The same participant leaves twice and is reported twice, because Connected in between starts a
// new session and forgets who had already left.
TEST_F(SessionFrontTest, ANewSessionReportsDeparturesAfresh) {
    backend.OnPlayerLeftEvent.Invoke(other);
    backend.OnConnectedEvent.Invoke();
    backend.OnPlayerLeftEvent.Invoke(other);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"Left Other", "Connected", "Left Other"}));
}

TEST_F(SessionFrontTest, AllocatedViewIdsAreFreeAndNeverTheManagersOwn) {
    std::set<int> taken;
    for (int i = 0; i < 200; ++i) {
        const int id = Multiplayer::AllocateViewID();
        ASSERT_GE(id, 0);
        // Valid ids run from 0 to 65533.
        ASSERT_LT(id, 65534);
        ASSERT_TRUE(Multiplayer::IsViewIDAvailable(id));
        auto* v = Engine::SceneObject::Create("V")->AddComponent<MultiplayerView>();
        // Taking the id at once makes the next allocation avoid it; without this, later rounds
        // could be handed the same id again.
        v->viewID(id);
        taken.insert(id);
        EXPECT_FALSE(Multiplayer::IsViewIDAvailable(id));
    }
    // A set drops duplicates, so 200 entries mean that no id was given out twice.
    EXPECT_EQ(taken.size(), 200u);
    EXPECT_FALSE(log().Contains("Contents of view dictionary:")) << "allocation looks ids up quietly";
}

TEST_F(SessionFrontTest, RoomCodesAreFourCapitalLetters) {
    // Repeated because a single generated code could fit the pattern by chance.
    for (int i = 0; i < 50; ++i) {
        const std::string code = Multiplayer::GenerateRoomName();
        ASSERT_EQ(code.size(), 4u);
        for (char c : code) EXPECT_TRUE(c >= 'A' && c <= 'Z') << code;
    }
}

}  // namespace
}  // namespace Testing
