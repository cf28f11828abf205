// The match controller between peers: spawn points asked of the host (in order, timed out and asked again, moved to
// a new host), the mutant role, a joiner adopting the host's state, remote game over and networked explosions, with
// the calls a peer may not make.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/GameController.h"
#include "game/LevelManager.h"
#include "multiplayer/MultiplayerTemplateList.h"
#include "multiplayer/MultiplayerVotingSystem.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/Explosion.h"
#include "player/Player.h"
#include "player/PlayerInfo.h"
#include "player/PlayerManager.h"
#include "tests/game/SessionNetworkTest.h"

namespace {

using State = GameController::State;
using Engine::Quaternion;
using Engine::Vector3;

// One answer as the callback got it. The number is the one the test gave its request, since the
// answer itself carries only a position and a rotation, and it shows which callback ran.
struct Answer {
    Vector3 position;
    Quaternion rotation;
    int request = 0;
};

// Puts a controller, its view, a level with one spawn point and a player manager on top of the
// session fixture. The role is left open: a test calls AsHost or AsClient before it acts, and some
// switch roles midway.
class MatchNetworkTest : public SessionNetworkTest {
protected:
    // View numbers share one space, so they must differ from one another and from the 9 the voting
    // test uses; 999 has to stay free, as a test sends it as an unknown view.
    static constexpr int ControllerViewID = 2;
    static constexpr int PlayerViewID = 40;

    void SetUp() override {
        SessionNetworkTest::SetUp();
        session->gameMode = GameSession::GameMode::Multiplayer;
        session->connectivity = GameSession::Connectivity::Online;
        Engine::SceneObject* common = Engine::SceneObject::Create("LevelCommon");
        controllerView = common->AddComponent<MultiplayerView>();
        controllerView->viewID(ControllerViewID);
        controller = common->AddComponent<GameController>();
        level = common->AddComponent<LevelManager>();
        players = common->AddComponent<PlayerManager>();
        Engine::SceneObject* point = Engine::SceneObject::Create("SpawnPoint");
        point->tag(LevelManager::SpawnPointTag);
        point->transform()->position(SpawnPoint);
        level->FindSpawnPoints();  // which turns the points toward the open space
        // The turn must come after FindSpawnPoints, which would overwrite it. Facing +x makes the
        // point's own axes differ from the world's, so the coop test can tell an offset in the
        // point's frame from one in world axes.
        point->transform()->rotation(Engine::Euler(0, 90, 0));
    }

    static constexpr Vector3 SpawnPoint{10, 0, 20};

    // A participant's record with a player that lives or lies dead.
    std::shared_ptr<PlayerInfo> Participant(const PlayerPtr& participant, bool alive = true) {
        // The record is built by hand and appended to the manager's list, where the controller
        // looks participants up. A second call for the same participant appends a second record
        // instead of reusing the first.
        auto info = std::make_shared<PlayerInfo>();
        info->multiplayerPlayer = participant;
        Engine::SceneObject* object = Engine::SceneObject::Create("Player " + participant->name);
        Player* player = object->AddComponent<Player>();
        player->actorHealth = object->AddComponent<ActorHealth>();
        // The flag is set directly, so a participant can lie dead without any damage being dealt
        // first. The mutant test uses this for a killer who died before the kill counted.
        player->actorHealth->isDead = !alive;
        info->player = player;
        info->playerObject = object;
        players->GetAllPlayerInfos().push_back(info);
        return info;
    }

    // A client's request whose answers are recorded in the order they arrive.
    void Request(const std::shared_ptr<PlayerInfo>& info, int number) {
        // The callback may run inside this call, as on the host, or much later inside a Deliver,
        // as on a client. It therefore copies the number and writes to a fixture member, which
        // outlives both.
        controller->RequestSpawnPoint(info, [this, number](const Vector3& position, const Quaternion& rotation) {
            answers.push_back({position, rotation, number});
        });
    }

    // Calls are told apart on the wire by an index and not by a name, so the name is looked up on
    // the view for both building and recognising packets.
    std::int16_t ControllerMethod(const std::string& name) { return MethodIndexOn(*controllerView, name); }

    // The bytes of a call of the controller's method as a peer would send it.
    template <class... Args>
    std::vector<std::uint8_t> Call(const std::string& method, Args... arguments) {
        return CallPacket(*controllerView, ControllerViewID, method, arguments...);
    }

    // The controller's calls sent so far, decoded, with their masks.
    std::vector<std::pair<std::uint32_t, WireCall>> ControllerCalls(const std::string& method) {
        std::vector<std::pair<std::uint32_t, WireCall>> calls;
        // The backend keeps whatever was sent since its list was last cleared, other views' calls
        // included, so both view and method must match. A test that counts the effect of one step
        // clears the list just before it.
        for (const auto& packet : backend.sent) {
            WireCall call = Decode(packet.bytes);
            if (call.viewID == ControllerViewID && call.method == ControllerMethod(method))
                calls.emplace_back(packet.mask, std::move(call));
        }
        return calls;
    }

    // Sets the state machine directly and skips the conditions that normally lead to a state, so a
    // test can begin in any of them. Entering a state may itself send messages, which is why tests
    // clear the sent list afterwards.
    void SetState(State state) { controller->stateMachine->state(state); }

    MultiplayerView* controllerView = nullptr;
    GameController* controller = nullptr;
    LevelManager* level = nullptr;
    PlayerManager* players = nullptr;
    std::vector<Answer> answers;
};

// A remote's place in this table is its index, so putting a new one in the middle would shift
// those after it and peers built differently would call the wrong method. The callable-by column
// is pinned too, as it decides which senders are turned away before the controller's own checks.
TEST(GameControllerRemotes, TheWireOrderOfTheRemoteCallsIsPinned) {
    struct Expected {
        const char* name;
        Engine::CallableBy callableBy;
    };
    const Expected expected[] = {
        {"OnClientRequestSpawnPosition", Engine::CallableBy::Anyone},
        {"OnServerIssueSpawnPosition", Engine::CallableBy::Host},
        {"OnMutantRequestRecieved", Engine::CallableBy::Anyone},
        {"OnRemoteSetMutant", Engine::CallableBy::Host},
        {"OnRemoteSetMutantNobody", Engine::CallableBy::Anyone},
        {"OnGameControllerStateRequested", Engine::CallableBy::Anyone},
        {"OnGameControllerStateReceived", Engine::CallableBy::Host},
        {"OnRemoteGameOver", Engine::CallableBy::Host},
        {"OnNetworkedExplosionCreated", Engine::CallableBy::Anyone},
    };
    const auto remotes = GameController::Type().AllRemotes();
    // The sizes must agree before the loop, which indexes the table by the controller's count and
    // would otherwise read past its end.
    ASSERT_EQ(remotes.size(), std::size(expected));
    for (std::size_t i = 0; i < remotes.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(remotes[i]->name, expected[i].name);
        EXPECT_EQ(remotes[i]->callableBy, expected[i].callableBy);
    }
}

TEST_F(MatchNetworkTest, OfflineAndOnTheHostTheSpawnPointComesBeforeTheCallReturns) {
    // Both rounds share one fixture, so the answers and sent packets of the first are cleared
    // before the second. Neither round may send a request: offline and on the host the controller
    // works the point out itself.
    for (const bool offline : {true, false}) {
        SCOPED_TRACE(offline ? "offline" : "host");
        answers.clear();
        backend.sent.clear();
        AsHost();
        session->connectivity = offline ? GameSession::Connectivity::Offline : GameSession::Connectivity::Online;
        Request(Participant(local), 1);
        ASSERT_EQ(answers.size(), 1u);
        // The controller adds 0.001 to x and z, so the point at (10, 0, 20) is given out as 10.001
        // and 20.001. The tolerance is a tenth of that shift, so a missing shift would fail as
        // well.
        EXPECT_NEAR(answers[0].position.x, SpawnPoint.x + 0.001f, 1e-4f);
        EXPECT_NEAR(answers[0].position.z, SpawnPoint.z + 0.001f, 1e-4f);
        EXPECT_TRUE(controller->pendingSpawnRequests().empty());
        EXPECT_TRUE(ControllerCalls("OnClientRequestSpawnPosition").empty());
    }
}

TEST_F(MatchNetworkTest, AClientsRequestsAreAnsweredInTheOrderSent) {
    AsClient();
    const auto me = Participant(local);
    Request(me, 1);
    Request(me, 2);
    const auto sent = ControllerCalls("OnClientRequestSpawnPosition");
    ASSERT_EQ(sent.size(), 2u);
    // The pair is copied because reading an argument moves the call's read position on, which the
    // const list does not allow.
    for (auto [mask, call] : sent) {
        EXPECT_EQ(mask, hostPeer->mask()) << "only the host is asked";
        EXPECT_EQ(call.Read<PlayerPtr>(), local) << "a request names its own sender";
    }
    EXPECT_EQ(controller->pendingSpawnRequests().size(), 2u);

    // An answer names no request, so the client gives it to the oldest one waiting: (1, 0, 1) goes
    // to request 1 and (2, 0, 2) to request 2. This holds only while the host answers in the order
    // asked.
    backend.Deliver(Call("OnServerIssueSpawnPosition", Vector3{1, 0, 1}, Engine::QuaternionIdentity), hostPeer);
    backend.Deliver(Call("OnServerIssueSpawnPosition", Vector3{2, 0, 2}, Engine::Euler(0, 180, 0)), hostPeer);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].request, 1);
    EXPECT_EQ(answers[0].position, (Vector3{1, 0, 1}));
    EXPECT_EQ(answers[1].request, 2);
    EXPECT_EQ(answers[1].position, (Vector3{2, 0, 2}));
    EXPECT_TRUE(controller->pendingSpawnRequests().empty());

    // The log is cleared so that the single warning counted below belongs to the third answer,
    // which arrives with an empty queue and must not run an old callback again.
    log().Clear();
    backend.Deliver(Call("OnServerIssueSpawnPosition", Vector3{3, 0, 3}, Engine::QuaternionIdentity), hostPeer);
    EXPECT_EQ(answers.size(), 2u);
    EXPECT_EQ(LinesContaining("Spawn position issued from server but not requested!", Engine::LogLevel::Warning), 1);
}

TEST_F(MatchNetworkTest, OnlyTheHostsSpawnAnswerCompletesARequest) {
    AsClient();
    Request(Participant(local), 1);
    // The request stays queued after the refused answer, so the host's real one can still complete
    // it.
    backend.Deliver(Call("OnServerIssueSpawnPosition", Vector3{9, 9, 9}, Engine::QuaternionIdentity), thirdPeer);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(controller->pendingSpawnRequests().size(), 1u);
}

TEST_F(MatchNetworkTest, TheHostAnswersOnlyTheParticipantWhoAsksForItself) {
    AsHost();
    // Both senders get a record, so a refusal below comes from the name not matching the sender
    // and not from a failed lookup.
    Participant(joiner);
    Participant(thirdPeer);
    struct Case {
        const char* what;
        PlayerPtr named, sender;
        bool answered;
    };
    const std::vector<Case> cases = {
        {"its own request", joiner, joiner, true},
        {"a request in another's name", joiner, thirdPeer, false},
        {"a request for nobody", nullptr, thirdPeer, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        backend.sent.clear();
        // The named participant is an argument the sender can fill in freely, while the sender is
        // known from the delivery. The host compares the two: the joiner naming itself gets an
        // answer, the third peer naming the joiner or nobody gets none.
        backend.Deliver(Call("OnClientRequestSpawnPosition", c.named), c.sender);
        const auto sent = ControllerCalls("OnServerIssueSpawnPosition");
        ASSERT_EQ(sent.size(), c.answered ? 1u : 0u);
        if (!c.answered) continue;
        auto [mask, call] = sent[0];
        EXPECT_EQ(mask, c.named->mask()) << "the answer goes to the asker only";
        const Vector3 position = call.Read<Vector3>();
        EXPECT_NEAR(position.x, SpawnPoint.x + 0.001f, 1e-4f);
        EXPECT_NEAR(position.z, SpawnPoint.z + 0.001f, 1e-4f);
    }
}

TEST_F(MatchNetworkTest, TheHostLogsARequestForAParticipantWithoutARecord) {
    AsHost();
    // The joiner names itself, so the call passes the sender check and reaches the record lookup,
    // which is the step that fails here.
    backend.Deliver(Call("OnClientRequestSpawnPosition", joiner), joiner);
    EXPECT_TRUE(ControllerCalls("OnServerIssueSpawnPosition").empty());
    EXPECT_EQ(LinesContaining("Request for spawn point for non existant player!", Engine::LogLevel::Error), 1);
}

TEST_F(MatchNetworkTest, AnUnansweredRequestIsAskedAgainAndItsLateAnswerStillServes) {
    AsClient();
    Request(Participant(local), 1);
    // At 60 frames a second this stops half a second short of the time-out, and the 60 frames
    // after it end half a second past it. The second asking falls in that window without the test
    // depending on the exact frame.
    Step(static_cast<int>(GameController::SpawnRequestTimeout * 60) - 30);
    EXPECT_EQ(ControllerCalls("OnClientRequestSpawnPosition").size(), 1u) << "not before the time-out";
    Step(60);
    EXPECT_EQ(ControllerCalls("OnClientRequestSpawnPosition").size(), 2u);
    // Asking again must not add an entry. With two entries the host's two answers would run the
    // callback twice, and the player would be placed a second time.
    ASSERT_EQ(controller->pendingSpawnRequests().size(), 1u) << "asked again, not queued twice";

    backend.Deliver(Call("OnServerIssueSpawnPosition", Vector3{4, 0, 4}, Engine::QuaternionIdentity), hostPeer);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].request, 1);
    // The answer to the second asking finds nothing waiting.
    backend.Deliver(Call("OnServerIssueSpawnPosition", Vector3{5, 0, 5}, Engine::QuaternionIdentity), hostPeer);
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(MatchNetworkTest, AHostHandOverAsksTheNewHostAgain) {
    AsClient();
    const auto me = Participant(local);
    Request(me, 1);
    Request(me, 2);
    backend.sent.clear();
    // The backend's host changes before the message goes out, since the controller sends its
    // requests again to whoever is host while it handles the message.
    backend.host = thirdPeer;
    controller->sceneObject()->SendMessage("OnMultiplayerHostMigrated", thirdPeer);
    const auto sent = ControllerCalls("OnClientRequestSpawnPosition");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].first, thirdPeer->mask());
    // The requests are sent again but stay in the queue, since the old host's answers can no
    // longer be counted on and the new host has yet to reply.
    EXPECT_EQ(controller->pendingSpawnRequests().size(), 2u);
    EXPECT_TRUE(answers.empty());

    // This peer becomes the host: it answers its own requests at once, in their order.
    backend.host = local;
    controller->sceneObject()->SendMessage("OnMultiplayerHostMigrated", local);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].request, 1);
    EXPECT_EQ(answers[1].request, 2);
    EXPECT_TRUE(controller->pendingSpawnRequests().empty());
}

// In the point's own frame players 0 and 1 stand 1.5 behind it, left and right, and players 2 and
// 3 stand 1.5 ahead, left and right.
TEST_F(MatchNetworkTest, CoopPlayersStandAroundTheSpawnPointInItsFrame) {
    session->gameMode = GameSession::GameMode::Coop;
    session->connectivity = GameSession::Connectivity::Offline;
    // The point faces +x: its right is -z and its forward +x.
    struct Case {
        int index;
        Vector3 offset;  // in world axes
    };
    const std::vector<Case> cases = {
        {0, {-1.5f, 0, 1.5f}}, {1, {-1.5f, 0, -1.5f}}, {2, {1.5f, 0, 1.5f}}, {3, {1.5f, 0, -1.5f}}};
    std::vector<std::shared_ptr<PlayerInfo>> infos;
    // These records have no player or participant; their place in the list is what sets them
    // apart, and it picks the corner.
    for (int i = 0; i < 4; ++i) {
        infos.push_back(std::make_shared<PlayerInfo>());
        players->GetAllPlayerInfos().push_back(infos.back());
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        Vector3 position;
        Quaternion rotation;
        controller->GetSpawnPosition(infos[static_cast<std::size_t>(c.index)], position, rotation);
        // For index 0 the offset (-1.5, 0, 1.5) gives x = 10 - 1.5 + 0.001 = 8.501 and z = 20 +
        // 1.5 + 0.001 = 21.501. The small shift is added in world axes, after the offset is
        // turned.
        EXPECT_NEAR(position.x, SpawnPoint.x + c.offset.x + 0.001f, 1e-4f);
        EXPECT_NEAR(position.y, SpawnPoint.y, 1e-4f);
        EXPECT_NEAR(position.z, SpawnPoint.z + c.offset.z + 0.001f, 1e-4f);
    }
}

// The role moves when nobody holds it or when its holder dies. A living killer other than the
// victim takes it, and a dead killer or a suicide leaves it empty. Other kills change nothing, and
// a message goes out only when the holder changes.
TEST_F(MatchNetworkTest, TheMutantRolePassesByTheKillsAndTheOtherPeersHearOfIt) {
    AsHost();
    session->multiplayerMode = GameSession::MultiplayerMode::Mutant;
    const auto host = Participant(local);
    const auto alive = Participant(joiner);
    const auto dead = Participant(thirdPeer, false);
    struct Case {
        const char* what;
        std::shared_ptr<PlayerInfo> mutantBefore, killer, victim, mutantAfter;
        const char* told;  // the call to the others, or none
    };
    const std::vector<Case> cases = {
        {"the first kill", nullptr, alive, host, alive, "OnRemoteSetMutant"},
        {"the first kill by a dead killer", nullptr, dead, host, nullptr, nullptr},
        {"killing the mutant", host, alive, host, alive, "OnRemoteSetMutant"},
        {"killing the mutant after dying", host, dead, host, nullptr, "OnRemoteSetMutantNobody"},
        {"killing another while a mutant lives", host, alive, dead, host, nullptr},
        {"the mutant's suicide", host, host, host, nullptr, "OnRemoteSetMutantNobody"},
        {"another's suicide", host, alive, alive, host, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Setting the role directly keeps the cases independent, so a row can be moved or added
        // without changing what the next one starts from.
        controller->currentMutantInfo = c.mutantBefore;
        backend.sent.clear();
        controller->TrySetMutant(c.killer, c.victim);
        EXPECT_EQ(controller->currentMutantInfo, c.mutantAfter);
        const auto toldMutant = ControllerCalls("OnRemoteSetMutant");
        const auto toldNobody = ControllerCalls("OnRemoteSetMutantNobody");
        // Both kinds are added up, so a change of role may cost one message in total and an
        // unchanged role none.
        EXPECT_EQ(toldMutant.size() + toldNobody.size(), c.told ? 1u : 0u);
        // The null test comes first because building a string from a null pointer is undefined.
        if (c.told && std::string(c.told) == "OnRemoteSetMutant") {
            ASSERT_EQ(toldMutant.size(), 1u);
            auto [mask, call] = toldMutant[0];
            // Masks are bits joined with or: one packet is addressed to both other peers and
            // leaves out the host itself.
            EXPECT_EQ(mask, joiner->mask() | thirdPeer->mask());
            EXPECT_EQ(call.Read<PlayerPtr>(), c.killer->multiplayerPlayer);
        }
    }
}

TEST_F(MatchNetworkTest, ALeavingMutantIsDroppedAndEveryPeerMaySaySo) {
    AsClient();
    const auto third = Participant(thirdPeer);
    controller->currentMutantInfo = third;
    // While the mutant is in the session only the host says nobody holds the role.
    backend.Deliver(Call("OnRemoteSetMutantNobody"), thirdPeer);
    EXPECT_EQ(controller->currentMutantInfo, third);

    // The participant must be gone from the session before the role is cleared, as in a real
    // leave. A client may then announce it too, so the role is not left with someone absent.
    backend.Remove(thirdPeer);
    controller->ClearIfMutant(third);
    EXPECT_EQ(controller->currentMutantInfo, nullptr);
    EXPECT_EQ(ControllerCalls("OnRemoteSetMutantNobody").size(), 1u);

    // Another peer's word after the leave is taken, and taking it twice changes nothing.
    controller->currentMutantInfo = third;
    // A fourth peer is neither the host nor the one who left, so its word counts purely because
    // the mutant is gone. It is added to the members so that it is a participant of the session
    // when it speaks.
    auto fourth = FakeMultiplayerBackend::MakePlayer(4, "Fourth");
    backend.members.push_back(fourth);
    backend.Deliver(Call("OnRemoteSetMutantNobody"), fourth);
    backend.Deliver(Call("OnRemoteSetMutantNobody"), fourth);
    EXPECT_EQ(controller->currentMutantInfo, nullptr);
}

TEST_F(MatchNetworkTest, AClientLearnsTheMutantFromTheHostOnly) {
    AsClient();
    // Only the host gets a record here. The third peer has none, which the last delivery uses: the
    // host names it, the lookup fails and the role is emptied instead of staying with the host.
    const auto host = Participant(hostPeer);
    backend.Deliver(Call("OnRemoteSetMutant", thirdPeer), thirdPeer);
    EXPECT_EQ(controller->currentMutantInfo, nullptr) << "a peer that is not the host names no mutant";
    backend.Deliver(Call("OnRemoteSetMutant", hostPeer), hostPeer);
    EXPECT_EQ(controller->currentMutantInfo, host);
    backend.Deliver(Call("OnRemoteSetMutant", thirdPeer), hostPeer);
    EXPECT_EQ(controller->currentMutantInfo, nullptr) << "a participant without a record clears the role";

    controller->RequestMutantState();
    const auto asked = ControllerCalls("OnMutantRequestRecieved");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, hostPeer->mask());
}

TEST_F(MatchNetworkTest, TheHostTellsOnlyTheAskerWhoIsMutant) {
    AsHost();
    const auto mutant = Participant(thirdPeer);
    // Nobody holds the role yet, and the asker is still told so with a call of its own. Silence
    // would leave a joiner with whatever it believed before.
    backend.Deliver(Call("OnMutantRequestRecieved", joiner), joiner);
    auto nobody = ControllerCalls("OnRemoteSetMutantNobody");
    ASSERT_EQ(nobody.size(), 1u);
    EXPECT_EQ(nobody[0].first, joiner->mask());

    controller->currentMutantInfo = mutant;
    backend.sent.clear();
    backend.Deliver(Call("OnMutantRequestRecieved", joiner), thirdPeer);
    EXPECT_TRUE(backend.sent.empty()) << "a request in another's name is not answered";
    backend.Deliver(Call("OnMutantRequestRecieved", joiner), joiner);
    auto told = ControllerCalls("OnRemoteSetMutant");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, joiner->mask());
    EXPECT_EQ(told[0].second.Read<PlayerPtr>(), thirdPeer);
}

// The host's state arrives as a bare number and is turned into a state a newcomer can enter.
// Playing, which is 2, becomes Starting, so the joiner goes through its own start. An unknown
// number such as -3 also ends in Starting.
TEST(JoinerState, EachHostStateMapsToTheJoinersState) {
    struct Case {
        int host;
        bool votedMapLoaded;
        bool stays;
        State joiner;
    };
    // State 5 with the voted map not loaded is the one row that tells the joiner to leave; state 7
    // with the same flag stays. The flag therefore matters for 5 and must not be applied to the
    // others.
    const Case cases[] = {
        {0, true, true, State::WaitingForPlayers}, {1, true, true, State::Starting},
        {2, true, true, State::Starting},          {3, true, true, State::DisplayScores},
        {4, true, true, State::DisplayScores},     {5, true, true, State::WaitingForPlayers},
        {5, false, false, State::WaitingForPlayers}, {6, true, true, State::WaitingForPlayers},
        {7, false, true, State::WaitingForPlayers}, {8, true, true, State::Starting},
        {-3, true, true, State::Starting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        // The result starts as a state no row expects, so a row where the function fails to write
        // it cannot pass by chance.
        State result = State::Initialising;
        EXPECT_EQ(GameController::JoinerStateFor(c.host, c.votedMapLoaded, result), c.stays);
        EXPECT_EQ(result, c.joiner);
    }
}

TEST_F(MatchNetworkTest, AJoinerAsksTheHostAndAdoptsItsAnswerOnce) {
    AsClient();
    controller->RequestGameControllerState();
    EXPECT_EQ(controller->state(), State::WaitingForSync);
    const auto asked = ControllerCalls("OnGameControllerStateRequested");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, hostPeer->mask());

    backend.Deliver(Call("OnGameControllerStateReceived", 4), thirdPeer);
    EXPECT_EQ(controller->state(), State::WaitingForSync) << "only the host's answer counts";
    // The answer is adopted only while the controller waits for it. The later 4 would map to
    // DisplayScores, but by then the state is Starting, so a late or repeated answer cannot throw
    // a running joiner back.
    backend.Deliver(Call("OnGameControllerStateReceived", 2), hostPeer);
    EXPECT_EQ(controller->state(), State::Starting);
    backend.Deliver(Call("OnGameControllerStateReceived", 4), hostPeer);
    EXPECT_EQ(controller->state(), State::Starting) << "a repeated answer finds the state moved on";
}

TEST_F(MatchNetworkTest, AJoinerReachingAHostLoadingAnotherMapLeaves) {
    AsClient();
    // The controller compares the voted map with the active scene to tell whether the host is
    // heading for the map this peer already has loaded.
    session->votedMap("MP02");  // the loaded scene is another
    controller->RequestGameControllerState();
    backend.Deliver(Call("OnGameControllerStateReceived", 5), hostPeer);
    EXPECT_EQ(backend.disconnects, 1);
    // The state stays WaitingForSync although the mapping also yields WaitingForPlayers: when the
    // mapping says to leave, its state is not entered. This is also why the second answer below
    // can still be adopted.
    EXPECT_EQ(controller->state(), State::WaitingForSync);
    EXPECT_EQ(LinesContaining("UH OH! Tried to join the game whilst the server was switching level?",
                              Engine::LogLevel::Error),
              1);

    session->votedMap(Engine::SceneManager::GetActiveScene().name());
    backend.Deliver(Call("OnGameControllerStateReceived", 5), hostPeer);
    EXPECT_EQ(controller->state(), State::WaitingForPlayers) << "the host is loading the map this peer holds";
}

TEST_F(MatchNetworkTest, TheHostAnswersAStateRequestOnlyToTheAsker) {
    AsHost();
    SetState(State::Playing);
    backend.sent.clear();
    backend.Deliver(Call("OnGameControllerStateRequested", joiner), thirdPeer);
    EXPECT_TRUE(ControllerCalls("OnGameControllerStateReceived").empty());
    backend.Deliver(Call("OnGameControllerStateRequested", joiner), joiner);
    auto answered = ControllerCalls("OnGameControllerStateReceived");
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0].first, joiner->mask());
    // The number 2 is Playing as it goes over the wire. The host sends its own state unchanged,
    // and the joiner does the mapping.
    EXPECT_EQ(answered[0].second.Read<std::int32_t>(), 2);
}

TEST_F(MatchNetworkTest, ARemoteGameOverEndsOnlyARunningMatch) {
    AsClient();
    struct Case {
        State before;
        State after;
    };
    // Starting and Playing end; the other four stay as they are. A game over that comes late, for
    // example during the scores or while the next level loads, must not pull the peer back to
    // Finishing.
    const Case cases[] = {{State::Starting, State::Finishing},          {State::Playing, State::Finishing},
                          {State::WaitingForSync, State::WaitingForSync}, {State::LoadingNextLevel, State::LoadingNextLevel},
                          {State::DisplayScores, State::DisplayScores},   {State::WaitingForPlayers, State::WaitingForPlayers}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(GameController::StateName(c.before)));
        SetState(c.before);
        backend.Deliver(Call("OnRemoteGameOver"), hostPeer);
        EXPECT_EQ(controller->state(), c.after);
    }
    // The match is put back to Playing, where the host's call would end it, so what the next line
    // shows can come only from the sender.
    SetState(State::Playing);
    backend.Deliver(Call("OnRemoteGameOver"), thirdPeer);
    EXPECT_EQ(controller->state(), State::Playing) << "only the host ends the match";
}

TEST_F(MatchNetworkTest, TheHostsGameOverTellsTheOthers) {
    AsHost();
    SetState(State::Playing);
    backend.sent.clear();
    controller->GameOver();
    EXPECT_EQ(controller->state(), State::Finishing);
    const auto told = ControllerCalls("OnRemoteGameOver");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, joiner->mask() | thirdPeer->mask());

    // The same controller now acts as a client. The state has to be set again, since the host's
    // part left it in Finishing.
    AsClient();
    SetState(State::Playing);
    controller->GameOver();
    EXPECT_EQ(controller->state(), State::Playing) << "a client ends no match";
}

// This peer is a client that receives blasts from a shooter owned by the third peer. The list
// holds one template at index 0, and a second template is kept off it for the refusals.
class NetworkedExplosionTest : public MatchNetworkTest {
protected:
    void SetUp() override {
        MatchNetworkTest::SetUp();
        AsClient();
        blast = Engine::SceneObject::CreateTemplate("Blast");
        // The template's turn of 30 degrees and damage of 1 differ from what the calls carry, so a
        // test can see which values come from the template and which from the call.
        blast->transform()->rotation(Engine::Euler(0, 30, 0));
        blast->AddComponent<Explosion>()->damage = 1;
        unlisted = Engine::SceneObject::CreateTemplate("Unlisted");
        auto list = std::make_unique<MultiplayerTemplateList>();
        list->templates = {blast};
        ASSERT_TRUE(Engine::Resources::Add("MultiplayerTemplateList", std::move(list)));

        Engine::SceneObject* shooter = Engine::SceneObject::Create("Shooter");
        shooterView = shooter->AddComponent<MultiplayerView>();
        shooterView->viewID(PlayerViewID);
        shooterView->owner(thirdPeer);
        shooterActor = shooter->AddComponent<Actor>();
    }

    // The blasts made from the listed template, not yet on their way out.
    static std::vector<Explosion*> Explosions() {
        // Find gives one object at most, so the result has no entry or one. The copy's name
        // differs from the template's, and a copy already destroyed is passed over even if it can
        // still be found.
        std::vector<Explosion*> found;
        Engine::SceneObject* object = Engine::SceneObject::Find("Blast (Clone)");
        if (object && !object->isDestroyed())
            if (auto* explosion = object->GetComponent<Explosion>()) found.push_back(explosion);
        return found;
    }

    Engine::SceneObject* blast = nullptr;
    Engine::SceneObject* unlisted = nullptr;
    MultiplayerView* shooterView = nullptr;
    Actor* shooterActor = nullptr;
};

TEST_F(NetworkedExplosionTest, AnExplosionIsMadeOnlyForAViewItsSenderOwns) {
    struct Case {
        const char* what;
        int templateIndex, viewID;
        // Being a float, this turns the whole numbers in the table into floats before Call deduces
        // its argument types from them.
        float damage;
        PlayerPtr sender;
        bool made;
    };
    // The accepted row must stay last: its blast remains in the scene, and a refused row after it
    // would find that blast and fail. The host is refused as well, since owning the view is what
    // counts. Index 1 is just past the one-entry list.
    const std::vector<Case> cases = {
        {"a view of another peer", 0, PlayerViewID, 50, hostPeer, false},
        {"a negative damage", 0, PlayerViewID, -5, thirdPeer, false},
        {"an unknown view", 0, 999, 50, thirdPeer, false},
        {"a template off the list", 1, PlayerViewID, 50, thirdPeer, false},
        {"a template index below the list", -1, PlayerViewID, 50, thirdPeer, false},
        {"the owner's own blast", 0, PlayerViewID, 50, thirdPeer, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        backend.Deliver(Call("OnNetworkedExplosionCreated", c.templateIndex, c.viewID, Vector3{1, 2, 3}, c.damage, 2),
                        c.sender);
        const auto made = Explosions();
        ASSERT_EQ(made.size(), c.made ? 1u : 0u);
        if (!c.made) continue;
        // The call's 50 has replaced the template's 1. The owner is not sent as an object: the
        // receiver finds the actor through the view number.
        EXPECT_EQ(made[0]->damage, 50);
        EXPECT_EQ(made[0]->owner.get(), shooterActor);
        EXPECT_EQ(made[0]->weaponIndex, 2);
        EXPECT_EQ(made[0]->transform()->position(), (Vector3{1, 2, 3}));
        EXPECT_NEAR(made[0]->transform()->eulerAngles().y, 30, 1e-3f) << "at the template's own rotation";
    }
}

TEST_F(NetworkedExplosionTest, TheSenderTellsTheOthersOfAListedBlastOnly) {
    // The shooter now belongs to this peer, which makes it the one that reports the blast.
    shooterView->owner(local);
    controller->CreateNetworkedExplosion(blast, shooterActor, {4, 5, 6}, 30, 1);
    auto sent = ControllerCalls("OnNetworkedExplosionCreated");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, hostPeer->mask() | thirdPeer->mask());
    // A reference is used so that the reads below go through the arguments in order: template
    // index, view number, position, damage, weapon index. The receiver reads them in this same
    // order.
    WireCall& call = sent[0].second;
    EXPECT_EQ(call.Read<std::int32_t>(), 0);
    EXPECT_EQ(call.Read<std::int32_t>(), PlayerViewID);
    EXPECT_EQ(call.Read<Vector3>(), (Vector3{4, 5, 6}));
    EXPECT_EQ(call.Read<float>(), 30);
    EXPECT_EQ(call.Read<std::int32_t>(), 1);
    EXPECT_TRUE(Explosions().empty()) << "nothing is made here";

    backend.sent.clear();
    // Each of these two calls fails for its own reason and logs its own line: the first template
    // has no index to send, and the second has no owner whose view could be named. Neither may
    // send a packet.
    controller->CreateNetworkedExplosion(unlisted, shooterActor, {4, 5, 6}, 30, 1);
    controller->CreateNetworkedExplosion(blast, nullptr, {4, 5, 6}, 30, 1);
    EXPECT_TRUE(backend.sent.empty());
    EXPECT_EQ(LinesContaining("Explosion template or owner is null", Engine::LogLevel::Error), 1);
    EXPECT_EQ(LinesContaining("Template Unlisted not on sync list or Shooter has no multiplayer view",
                              Engine::LogLevel::Error),
              1);
}

}  // namespace

namespace {

class MatchWaitingTest : public MatchNetworkTest {
protected:
    // Frames until the controller is in the state, or -1.
    int FramesUntil(State state, int limit = 600) {
        for (int frames = 0; frames <= limit; ++frames) {
            if (controller->state() == state) return frames;
            Step();
        }
        return -1;
    }
    int Sent(const std::string& method) { return static_cast<int>(ControllerCalls(method).size()); }
};

TEST_F(MatchWaitingTest, TheHostWaitsUntilEveryParticipantIsReady) {
    AsHost();
    ASSERT_GE(FramesUntil(State::WaitingForPlayers), 0);
    Step(120);
    EXPECT_EQ(controller->state(), State::WaitingForPlayers);
    // Two seconds at one message each half second make about four, and three leaves room for where
    // the first one falls. The ready call is not one of the controller's remotes, so the base
    // fixture's helpers count and build it.
    EXPECT_GE(SentCalls("OnRemotePlayerReady"), 3) << "the ready message is repeated every half second";

    backend.Deliver(Packet("OnRemotePlayerReady", joiner), joiner);
    Step(60);
    EXPECT_EQ(controller->state(), State::WaitingForPlayers) << "one participant is not ready yet";
    backend.Deliver(Packet("OnRemotePlayerReady", thirdPeer), thirdPeer);
    // The session knows at once that all are ready, but the controller notices only while frames
    // run, so it is given up to a second to move on.
    EXPECT_TRUE(session->allPlayersReady());
    EXPECT_GE(FramesUntil(State::Starting, 60), 0);
}

TEST_F(MatchWaitingTest, AJoiningClientAsksForTheHostsStateEveryHalfSecond) {
    AsClient();
    // This connection state is what sends the controller to WaitingForSync; a peer that is not
    // joining late would go on to wait for players.
    local->state = MultiplayerPlayer::ConnectionState::WaitingToJoin;
    ASSERT_GE(FramesUntil(State::WaitingForSync), 0);
    Step(120);
    EXPECT_EQ(controller->state(), State::WaitingForSync);
    const int asked = Sent("OnGameControllerStateRequested");
    // 120 frames are two seconds, so four half-second requests are due. The range up to six allows
    // for one sent on entering the state and one more from where the frames fall.
    EXPECT_GE(asked, 4);
    EXPECT_LE(asked, 6);
    // The list returned here lives as long as the loop, so binding to its entries is fine, and
    // they are not const because reading an argument changes the call.
    for (auto& [mask, call] : ControllerCalls("OnGameControllerStateRequested")) {
        EXPECT_EQ(mask, hostPeer->mask());
        EXPECT_EQ(call.Read<PlayerPtr>(), local);
    }

    backend.Deliver(Call("OnGameControllerStateReceived", static_cast<int>(State::Playing)), hostPeer);
    EXPECT_EQ(controller->state(), State::Starting);
    // A second would bring two more requests if the repeating had not stopped with the change of
    // state.
    Step(60);
    EXPECT_EQ(Sent("OnGameControllerStateRequested"), asked) << "no more requests once the state moved on";
}

}  // namespace

namespace {

TEST_F(MatchWaitingTest, TheScoresOpenTheVoteAndOnlyTheMapResultMovesOn) {
    AsHost();
    ASSERT_NE(MakePlayerOneMenus(), nullptr);
    Engine::SceneObject* object = Engine::SceneObject::Create("Voting");
    auto* votingView = object->AddComponent<MultiplayerView>();
    auto* voting = object->AddComponent<MultiplayerVotingSystem>();
    votingView->observed = voting;
    votingView->viewID(9);
    Step(1);
    SetState(State::DisplayScores);
    // The wait is turned into frames at 60 a second, with ten more so that rounding cannot end the
    // run just before the poll opens.
    Step(static_cast<int>(GameController::DisplayScoresWaitSeconds * 60) + 10);
    ASSERT_EQ(controller->state(), State::DisplayScores);
    ASSERT_TRUE(voting->pollIsOpen()) << "the host opened the poll after the scores";
    ASSERT_FALSE(voting->isMapPoll());

    voting->EndPoll();  // the mode poll, which the map poll follows
    // The end of the mode poll must not move the match on, since no map is chosen yet. It opens
    // the map poll in the same call, without a frame in between.
    EXPECT_EQ(controller->state(), State::DisplayScores);
    ASSERT_TRUE(voting->isMapPoll());
    voting->EndPoll();
    // No vote is cast in this test, yet ending the map poll still picks a map. The state change
    // happens inside EndPoll, and the map's name is stored in the session for the level load.
    EXPECT_EQ(controller->state(), State::LoadingNextLevel);
    EXPECT_FALSE(session->votedMap().empty());
}

}  // namespace
