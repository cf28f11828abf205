// The participant registry in a networked match: remote records at start and on joins and leaves, the HUD lines,
// the look-up by session participant, and players spawned and removed over the network on the owner and on a peer.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/GameController.h"
#include "game/LevelManager.h"
#include "game/ScoreController.h"
#include "hud/HUD.h"
#include "multiplayer/MultiplayerObjectManager.h"
#include "multiplayer/MultiplayerTemplateList.h"
#include "game/PlayerScore.h"
#include "player/ActorHealth.h"
#include "player/CameraController.h"
#include "player/Player.h"
#include "player/PlayerActor.h"
#include "player/PlayerInfo.h"
#include "player/PlayerManager.h"
#include "tests/game/SessionNetworkTest.h"

namespace {

using InfoPtr = std::shared_ptr<PlayerInfo>;

class RemotePlayersTest : public SessionNetworkTest {
protected:
    void SetUp() override {
        SessionNetworkTest::SetUp();
        session->gameMode = GameSession::GameMode::Multiplayer;
        session->connectivity = GameSession::Connectivity::Online;
        AsHost();
        waitingPeer = FakeMultiplayerBackend::MakePlayer(4, "Waiting");
        waitingPeer->state = MultiplayerPlayer::ConnectionState::WaitingToJoin;
        backend.members.push_back(waitingPeer);
        joiner->name = "Joiner";

        // A bare player: a view, the player and its actor, enough to be made and tied on every peer.
        playerTemplate = Engine::SceneObject::CreateTemplate("Player");
        playerTemplate->AddComponent<MultiplayerView>();
        playerTemplate->AddComponent<Player>();
        playerTemplate->AddComponent<ActorHealth>();
        playerTemplate->AddComponent<PlayerActor>();
        auto list = std::make_unique<MultiplayerTemplateList>();
        list->templates = {playerTemplate};
        ASSERT_TRUE(Engine::Resources::Add("MultiplayerTemplateList", std::move(list)));
    }

    // The level's common object: the match controller, scores, a spawn point, the cameras with one HUD, and the
    // registry, which makes its records on the first frame.
    void StartLevel(int localPlayers = 1) {
        session->numLocalPlayers = localPlayers;
        Engine::SceneObject* common = Engine::SceneObject::Create("LevelCommon");
        common->AddComponent<MultiplayerView>()->viewID(2);
        controller = common->AddComponent<GameController>();
        common->AddComponent<LevelManager>();
        scores = common->AddComponent<ScoreController>();
        cameras = common->AddComponent<CameraController>();
        hud = Engine::SceneObject::Create("HUD")->AddComponent<HUD>();
        players = common->AddComponent<PlayerManager>();
        SetField(*players, "_playerTemplate", Engine::Ref<Engine::SceneObject>(playerTemplate));
        Engine::SceneObject::Create("SpawnPoint")->tag(LevelManager::SpawnPointTag);
        Step(1);
        cameras->playerHUDs = {Engine::Ref<HUD>(hud)};
        log().Clear();
    }

    // The HUD's lines without the colour markup it puts before each.
    std::vector<std::string> HudTexts() const {
        std::vector<std::string> texts;
        for (const auto& message : hud->genericMessages()) {
            const std::size_t end = message.message.rfind(')');
            texts.push_back(message.message.rfind("RGBA(", 0) == 0 && end != std::string::npos
                                ? message.message.substr(end + 1)
                                : message.message);
        }
        return texts;
    }

    InfoPtr RecordOf(const PlayerPtr& participant) const {
        for (const auto& info : players->GetAllPlayerInfos())
            if (info->multiplayerPlayer == participant) return info;
        return nullptr;
    }

    // A peer's creation of its player, as its object manager sends it.
    void CreationFrom(const PlayerPtr& owner, std::int32_t viewID) {
        MultiplayerView* managerView = MultiplayerObjectManager::instance()->view();
        const std::int32_t templateIndex = 0, ownerIndex = owner->playerIndex;
        backend.Deliver(CallPacket(*managerView, MultiplayerObjectManager::reservedId, "OnMultiplayerInstantiate",
                                   templateIndex, Engine::Vector3(1, 0, 1), Engine::QuaternionIdentity, ownerIndex,
                                   viewID),
                        owner);
    }

    int SentManagerCalls(const std::string& method) {
        MultiplayerView* managerView = MultiplayerObjectManager::instance()->view();
        int count = 0;
        for (const auto& packet : backend.sent) {
            WireCall call = Decode(packet.bytes);
            count += call.viewID == MultiplayerObjectManager::reservedId &&
                     call.method == MethodIndexOn(*managerView, method);
        }
        return count;
    }

    PlayerPtr waitingPeer;
    Engine::SceneObject* playerTemplate = nullptr;
    GameController* controller = nullptr;
    ScoreController* scores = nullptr;
    CameraController* cameras = nullptr;
    HUD* hud = nullptr;
    PlayerManager* players = nullptr;
};

// Local records first, then one per connected remote participant; one still waiting to be admitted gets none.
TEST_F(RemotePlayersTest, TheTableAtStartListsLocalThenConnectedRemotes) {
    StartLevel(2);
    const auto& all = players->GetAllPlayerInfos();
    ASSERT_EQ(all.size(), 4u);
    const struct {
        PlayerPtr participant;
        bool isLocal;
        int localIndex;
    } expected[] = {{local, true, 0}, {local, true, 1}, {joiner, false, 0}, {thirdPeer, false, 0}};
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i]->multiplayerPlayer, expected[i].participant) << i;
        EXPECT_EQ(all[i]->isLocal, expected[i].isLocal) << i;
        EXPECT_EQ(all[i]->localPlayerIndex, expected[i].localIndex) << i;
        EXPECT_TRUE(scores->ValidPlayer(all[i])) << i << " has a score";
    }
    EXPECT_EQ(RecordOf(waitingPeer), nullptr);
    EXPECT_EQ(all[2]->name(), "Joiner");
}

// A join is registered whatever this peer's state; the HUD says so only once this peer is admitted itself.
TEST_F(RemotePlayersTest, AJoinIsRegisteredAndAnnouncedOnlyOnceAdmitted) {
    StartLevel();
    const struct {
        MultiplayerPlayer::ConnectionState localState;
        bool announced;
    } cases[] = {{MultiplayerPlayer::ConnectionState::WaitingToJoin, false},
                 {MultiplayerPlayer::ConnectionState::Connected, true}};
    int index = 10;
    for (const auto& c : cases) {
        local->state = c.localState;
        const PlayerPtr newcomer = FakeMultiplayerBackend::MakePlayer(index, "Newcomer" + std::to_string(index));
        ++index;
        backend.members.push_back(newcomer);
        const std::size_t shown = hud->genericMessages().size();
        Multiplayer::SendMessageToAll("OnMultiplayerPlayerJoined", newcomer);
        const InfoPtr record = RecordOf(newcomer);
        ASSERT_NE(record, nullptr) << newcomer->name;
        EXPECT_FALSE(record->isLocal);
        EXPECT_TRUE(scores->ValidPlayer(record));
        EXPECT_EQ(hud->genericMessages().size(), shown + (c.announced ? 1 : 0)) << newcomer->name;
        if (c.announced) {
            EXPECT_EQ(HudTexts().back(), newcomer->name + " joined the match");
        }
    }
    // The local participant's own join, and a second join of a listed one, add nothing.
    const std::size_t before = players->GetAllPlayerInfos().size();
    Multiplayer::SendMessageToAll("OnMultiplayerPlayerJoined", local);
    Multiplayer::SendMessageToAll("OnMultiplayerPlayerJoined", joiner);
    EXPECT_EQ(players->GetAllPlayerInfos().size(), before);
}

TEST_F(RemotePlayersTest, ALeaverLosesRecordScoreAndMutantRoleAndTheHudSaysSo) {
    StartLevel();
    const InfoPtr record = RecordOf(joiner);
    ASSERT_NE(record, nullptr);
    controller->currentMutantInfo = record;
    Multiplayer::SendMessageToAll("OnMultiplayerPlayerLeft", joiner);
    EXPECT_EQ(RecordOf(joiner), nullptr);
    EXPECT_FALSE(scores->ValidPlayer(record));
    EXPECT_TRUE(controller->nobodyIsMutant());
    EXPECT_EQ(HudTexts(), std::vector<std::string>{"Joiner left the match"});
    EXPECT_NE(RecordOf(thirdPeer), nullptr) << "the others stay";
}

TEST_F(RemotePlayersTest, ALeaverWithoutARecordWarnsAndShowsNothing) {
    StartLevel();
    const std::size_t before = players->GetAllPlayerInfos().size();
    const PlayerPtr stranger = FakeMultiplayerBackend::MakePlayer(9, "Stranger");
    Multiplayer::SendMessageToAll("OnMultiplayerPlayerLeft", stranger);
    EXPECT_TRUE(log().Contains("Could not find player info for Stranger"));
    EXPECT_TRUE(HudTexts().empty());
    EXPECT_EQ(players->GetAllPlayerInfos().size(), before);
}

// Bots share the local participant; the look-up by participant finds local record 0.
TEST_F(RemotePlayersTest, TheLocalParticipantFindsTheFirstLocalRecordInABotMatch) {
    session->connectivity = GameSession::Connectivity::Offline;
    session->numBots = 2;
    StartLevel();
    const auto& locals = players->localParticipants();
    ASSERT_EQ(locals.size(), 3u);
    for (const auto& record : locals) EXPECT_EQ(record->multiplayerPlayer, local);
    EXPECT_EQ(players->GetPlayerInfo(local), locals[0]);
    EXPECT_EQ(players->GetAllPlayerInfos().size(), 3u) << "offline: no remote records";
}

// On the owner's device each local record gets its own player, though both share one session participant.
TEST_F(RemotePlayersTest, ANetworkedSpawnTiesEachOwnPlayerToTheRecordItWasSpawnedFor) {
    StartLevel(2);
    players->SpawnLocalPlayers();
    EXPECT_EQ(SentManagerCalls("OnMultiplayerInstantiate"), 2) << "made on the other peers too";
    Step(1);
    const auto& locals = players->localParticipants();
    ASSERT_EQ(locals.size(), 2u);
    for (const auto& record : locals) {
        Engine::SceneObject* object = record->playerObject.get();
        ASSERT_NE(object, nullptr) << record->localPlayerIndex;
        EXPECT_EQ(object->GetComponent<Player>()->playerInfo, record) << record->localPlayerIndex;
        EXPECT_FALSE(object->GetComponent<PlayerActor>()->isNetworkClone());
        EXPECT_EQ(object->GetComponent<PlayerActor>()->networkPlayerOwner(), local);
        EXPECT_EQ(object->transform()->parent(), players->transform()) << "carried across level loads";
    }
    EXPECT_NE(locals[0]->playerObject.get(), locals[1]->playerObject.get());
}

// A peer's player arrives over the network and is tied to that peer's remote record as a clone.
TEST_F(RemotePlayersTest, APeersPlayerBecomesACloneTiedToItsRemoteRecord) {
    StartLevel();
    CreationFrom(joiner, 120);
    MultiplayerView* copyView = MultiplayerView::Find(120);
    ASSERT_NE(copyView, nullptr);
    Engine::SceneObject* copy = copyView->sceneObject();
    const InfoPtr record = RecordOf(joiner);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(copy->GetComponent<Player>()->playerInfo, record);
    EXPECT_EQ(record->playerObject.get(), copy);
    EXPECT_FALSE(record->isLocal);
    EXPECT_TRUE(copy->GetComponent<PlayerActor>()->isNetworkClone());
    const auto objects = players->GetPlayerObjects();
    EXPECT_EQ(std::count(objects.begin(), objects.end(), copy), 1) << "the copy counts among the players";
}

// Removing the players removes this device's own over the network and leaves a peer's copy to its owner.
TEST_F(RemotePlayersTest, DestroyingPlayersRemovesOwnOnesOverTheNetwork) {
    StartLevel();
    players->SpawnLocalPlayers();
    CreationFrom(joiner, 121);
    Step(1);
    const InfoPtr own = players->GetLocalPlayerInfo(0);
    const InfoPtr remote = RecordOf(joiner);
    Engine::SceneObject* ownObject = own->playerObject.get();
    Engine::SceneObject* copy = remote->playerObject.get();
    ASSERT_NE(ownObject, nullptr);
    ASSERT_NE(copy, nullptr);
    players->DestroyPlayerObjects();
    Step(1);
    EXPECT_EQ(SentManagerCalls("OnMultiplayerDestroy"), 1);
    EXPECT_EQ(own->playerObject, nullptr);
    EXPECT_EQ(remote->playerObject, nullptr);
    EXPECT_TRUE(MultiplayerView::Find(120 + 1) != nullptr) << "the copy is its owner's to remove";
    for (const auto& entry : MultiplayerObjectManager::instance()->syncedInstances())
        EXPECT_NE(entry.owner, local) << "this peer's player left the manager's list";
}

// The host's table in a deathmatch with an honest peer and a hostile one: only the victim's owner reports its
// death, only the attacker's owner its hits, only the host the scores and the end; every forgery changes nothing.
class HostileMemberTest : public RemotePlayersTest {
protected:
    static constexpr int JoinerView = 120, HostileView = 130;

    void SetUp() override {
        RemotePlayersTest::SetUp();
        session->fragLimit = 5;
        StartLevel();
        players->SpawnLocalPlayers();
        CreationFrom(joiner, JoinerView);
        CreationFrom(thirdPeer, HostileView);
        Step(1);
        controller->stateMachine->state(GameController::State::Playing);
        own = players->GetLocalPlayerInfo(0)->playerObject->GetComponent<MultiplayerView>();
        ASSERT_NE(own, nullptr);
    }

    template <class... Args>
    void Call(const PlayerPtr& from, int viewID, const std::string& method, Args... arguments) {
        MultiplayerView* to = MultiplayerView::Find(viewID);
        ASSERT_NE(to, nullptr) << viewID;
        backend.Deliver(CallPacket(*to, viewID, method, arguments...), from);
    }
    // A hit on the view's actor, dealt by the actor on the attacker's view.
    void Hit(const PlayerPtr& from, int victimView, std::int32_t attackerView, float damage) {
        const Engine::Vector3 zero{0, 0, 0};
        Call(from, victimView, "OnRemoteDamageInflict", std::int32_t{0}, attackerView, damage, zero, zero, zero, false,
             false, std::int32_t{0});
    }
    // The victim's death at the hand of the actor on the killer's view.
    void Death(const PlayerPtr& from, int victimView, std::int32_t killerView) {
        Call(from, victimView, "OnRemoteDie", killerView, std::int32_t{0}, std::int32_t{0});
    }

    std::string Table() {
        std::string line;
        for (const auto& info : players->GetAllPlayerInfos()) {
            const auto score = scores->GetScore(info);
            line += std::to_string(info->multiplayerPlayer->playerIndex) + ":" +
                    (score ? std::to_string(score->frags) + "/" + std::to_string(score->deaths) : "-") + " ";
        }
        return line;
    }

    MultiplayerView* own = nullptr;
};

TEST_F(HostileMemberTest, TheTableCountsTheHonestPeerAndNothingTheHostileOneForges) {
    ActorHealth* ownHealth = own->GetComponent<ActorHealth>();
    const float full = ownHealth->health;
    const std::int32_t ownView = own->viewID();

    // Honest: the joiner's player hurts this peer's, and the joiner reports its own player's death by the hostile's.
    Hit(joiner, ownView, JoinerView, 10);
    EXPECT_FLOAT_EQ(ownHealth->health, full - 10);
    Death(joiner, JoinerView, HostileView);
    const std::string honest = "0:0/0 2:0/1 3:1/0 ";
    EXPECT_EQ(Table(), honest);

    // Hostile: a hit and a kill claimed for the joiner's player, a death for players it does not own, its own
    // scores, a game over and a spawn answer, all as if it had the right.
    Hit(thirdPeer, ownView, JoinerView, 1000);
    Death(thirdPeer, ownView, HostileView);
    Death(thirdPeer, JoinerView, HostileView);
    const std::int32_t hostileIndex = thirdPeer->playerIndex, many = 99, none = 0;
    Call(thirdPeer, 2, "ReceiveScore", hostileIndex, many, none);
    Call(thirdPeer, 2, "OnRemoteGameOver");
    Call(thirdPeer, 2, "OnServerIssueSpawnPosition", Engine::Vector3(5, 5, 5), Engine::QuaternionIdentity);

    EXPECT_EQ(Table(), honest);
    EXPECT_FLOAT_EQ(ownHealth->health, full - 10);
    EXPECT_FALSE(ownHealth->isDead);
    EXPECT_EQ(controller->state(), GameController::State::Playing);
}

}  // namespace
