// A networked deathmatch on the sample map over the room service, this peer as host or client and the others
// scripted: the poll that follows the frag limit begins on every peer, a rocket's splash sent by another peer hurts
// this peer's player while a forged "explosion" of another listed object is refused, after a host hand-over the new
// host's table takes each peer's own counts and no one's counts for another, and keeps its own later count over a
// peer's older one, a peer that leaves once the match is over keeps its row, and a host of another build's version
// is refused.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RoomMatchFixture.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneFile.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "framework/BuildConfig.h"
#include "framework/BuildPrefs.h"
#include "menus/DialogController.h"
#include "menus/MultiplayMenuController.h"
#include "framework/ObjectTracker.h"
#include "game/PlayerScore.h"
#include "game/ScoreController.h"
#include "multiplayer/MultiplayerObjectManager.h"
#include "multiplayer/MultiplayerTemplateList.h"
#include "multiplayer/MultiplayerVotingSystem.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/Explosion.h"
#include "player/Player.h"
#include "player/PlayerInfo.h"
#include "player/PlayerManager.h"
#include "player/Projectile.h"
#include "player/Weapon.h"

namespace Testing {
namespace {

using Engine::ScriptedMember;
using Engine::Vector3;

class MatchOverRoomsTest : public RoomMatchFixture {
protected:
    // The host's part of the ready handshake and this client's way into play.
    void PlayAsClient(ScriptedMember& host) {
        ASSERT_NO_FATAL_FAILURE(StartMatch(5));
        Call(host, SessionViewID, "OnRemoteAllPlayersReady", true);
        ASSERT_TRUE(StepUntil(State::Playing));
        // The host answers the spawn request with the map's first spawn point.
        Engine::SceneObject* point = Engine::SceneObject::Find("SpawnPoint1");
        ASSERT_NE(point, nullptr);
        Call(host, ControllerViewID, "OnServerIssueSpawnPosition", point->transform()->position(),
             Engine::QuaternionIdentity);
        Step(2);
    }

    // A member's ready report, until the host starts the match.
    void PlayAsHost(const std::vector<ScriptedMember*>& joined, int fragLimit) {
        ASSERT_NO_FATAL_FAILURE(StartMatch(fragLimit));
        for (ScriptedMember* m : joined) {
            const auto self = Participant(IndexOf(*m));
            ASSERT_NE(self, nullptr);
            Call(*m, SessionViewID, "OnRemotePlayerReady", self);
        }
        ASSERT_TRUE(StepUntil(State::Playing));
    }

    int IndexOf(ScriptedMember& m) {
        for (const auto& p : Multiplayer::players())
            if (p && p != Multiplayer::player() && p->name == NicknameOf(m)) return p->playerIndex;
        return -1;
    }
    static std::string NicknameOf(ScriptedMember& m) { return m.client().localMember().nickname; }

    // A peer's creation of its own player from the shipped list's first template, as its object manager sends it.
    void PlayerOf(ScriptedMember& m, int ownerIndex, std::int32_t viewID, Vector3 at) {
        const std::int32_t templateIndex = 0, owner = ownerIndex;
        Call(m, MultiplayerObjectManager::reservedId, "OnMultiplayerInstantiate", templateIndex, at,
             Engine::QuaternionIdentity, owner, viewID);
        Step(1);
    }

    // The index in the shipped list of the explosion the game's rocket makes, reached from the launcher.
    static int RocketExplosionIndex(Engine::SceneObject** rocketOut = nullptr) {
        Engine::SceneObject* launcher = Engine::SceneFile::LoadTemplate("Weapons/Launcher");
        const Weapon* weapon = launcher ? launcher->GetComponent<Weapon>() : nullptr;
        Engine::SceneObject* rocket = weapon ? weapon->_projectileTemplate.get() : nullptr;
        const Projectile* projectile = rocket ? rocket->GetComponent<Projectile>() : nullptr;
        if (rocketOut) *rocketOut = rocket;
        const MultiplayerTemplateList* list = MultiplayerTemplateList::instance();
        if (!projectile || !list) return -2;
        return list->GetTemplateIndex(projectile->_explosionTemplate.get());
    }
};

TEST_F(MatchOverRoomsTest, TheHostsFragLimitBeginsThePollHereAndTellsTheOtherPeers) {
    auto joined = HostWith({"Ann"});
    ASSERT_EQ(joined.size(), 1u);
    ASSERT_NO_FATAL_FAILURE(PlayAsHost(joined, 1));
    MultiplayerVotingSystem* voting = MultiplayerVotingSystem::instance();
    ASSERT_NE(voting, nullptr) << "the map holds the voting system";
    EXPECT_FALSE(voting->pollIsOpen());

    PlayerManager* players = PlayerManager::instance();
    const auto mine = players->GetLocalPlayerInfo(0);
    const auto anns = players->GetPlayerInfo(Participant(IndexOf(*joined[0])));
    ASSERT_TRUE(mine && anns);
    ScoreController::instance()->ScoreKill(mine, anns, nullptr);  // the one frag of the limit
    EXPECT_EQ(CurrentState(), State::Finishing);
    ASSERT_TRUE(StepUntil(State::DisplayScores));
    EXPECT_FALSE(voting->pollIsOpen()) << "the scores show first";
    Step(static_cast<int>(GameController::DisplayScoresWaitSeconds * 60) + 10);

    ASSERT_EQ(CurrentState(), State::DisplayScores);
    EXPECT_TRUE(voting->pollIsOpen());
    EXPECT_FALSE(voting->isMapPoll()) << "the mode is voted first";
    EXPECT_FALSE(voting->GetVotingOptions().empty());
    EXPECT_EQ(CallsReceived(*joined[0], VotingViewID, "OnRemoteBeginPoll").size(), 1u)
        << "the other peer begins its poll on the host's word";
}

TEST_F(MatchOverRoomsTest, AClientBeginsItsPollWhenTheHostEndsTheMatchAndAsksTheHostForIt) {
    ScriptedMember& host = JoinScriptedHost();
    ASSERT_NO_FATAL_FAILURE(PlayAsClient(host));
    MultiplayerVotingSystem* voting = MultiplayerVotingSystem::instance();
    ASSERT_NE(voting, nullptr);

    Call(host, ControllerViewID, "OnRemoteGameOver");
    Step(1);
    EXPECT_EQ(CurrentState(), State::Finishing);
    ASSERT_TRUE(StepUntil(State::DisplayScores));
    Step(static_cast<int>(GameController::DisplayScoresWaitSeconds * 60) + 10);

    ASSERT_EQ(CurrentState(), State::DisplayScores);
    EXPECT_TRUE(voting->pollIsOpen());
    auto modeAsks = CallsReceived(host, VotingViewID, "SendMulitplayerMode");
    auto stateAsks = CallsReceived(host, VotingViewID, "OnRemoteSendPollState");
    ASSERT_EQ(modeAsks.size(), 1u);
    ASSERT_EQ(stateAsks.size(), 1u);
    std::shared_ptr<MultiplayerPlayer> asker;
    stateAsks[0].Serialize(asker);
    ASSERT_NE(asker, nullptr);
    EXPECT_EQ(asker->playerIndex, 1) << "this client asks for itself";
}

TEST_F(MatchOverRoomsTest, AnotherPeersRocketSplashHurtsThisPeersPlayerAndAForgedExplosionIsRefused) {
    ScriptedMember& host = JoinScriptedHost();
    ASSERT_NO_FATAL_FAILURE(PlayAsClient(host));
    Player* mine = PlayerManager::instance()->GetLocalPlayer(0);
    ASSERT_NE(mine, nullptr);
    ActorHealth* myHealth = mine->GetComponent<ActorHealth>();
    ASSERT_NE(myHealth, nullptr);
    const Vector3 at = mine->transform()->position();
    constexpr std::int32_t HostsPlayerView = 700;
    PlayerOf(host, 0, HostsPlayerView, at + Vector3{2, 0, 0});
    MultiplayerView* hostsView = MultiplayerView::Find(HostsPlayerView);
    ASSERT_NE(hostsView, nullptr);
    ActorHealth* hostsHealth = hostsView->GetComponent<ActorHealth>();
    ASSERT_NE(hostsHealth, nullptr);
    const float myFull = myHealth->health, hostsFull = hostsHealth->health;
    const std::size_t playersBefore = PlayerManager::instance()->GetPlayerObjects().size();

    // A listed object that is no explosion (the player template), twice: nothing is made, one line is written.
    const std::int32_t playerTemplate = 0, weapon = 3;
    log().Clear();
    for (int i = 0; i < 2; ++i)
        Call(host, ControllerViewID, "OnNetworkedExplosionCreated", playerTemplate, HostsPlayerView, at, 90.0f, weapon);
    Step(2);
    EXPECT_EQ(LinesContaining("as an explosion; refused", Engine::LogLevel::Warning), 1);
    EXPECT_EQ(PlayerManager::instance()->GetPlayerObjects().size(), playersBefore);
    EXPECT_EQ(myHealth->health, myFull);

    // A blast credited to a view nobody has: nothing is made, and the miss is one short line.
    const int explosion = RocketExplosionIndex();
    ASSERT_GE(explosion, 0) << "the rocket's explosion is on the shipped list";
    log().Clear();
    Call(host, ControllerViewID, "OnNetworkedExplosionCreated", std::int32_t{explosion}, std::int32_t{999}, at, 90.0f,
         weapon);
    Step(2);
    EXPECT_TRUE(log().Contains("No view registered under id 999"));
    EXPECT_FALSE(log().Contains("Contents of view dictionary:"));
    EXPECT_EQ(myHealth->health, myFull);

    // The game's rocket explodes into a listed explosion; the host's blast near this peer's player hurts it here,
    // and leaves the host's own player (a copy here) to the host.
    Call(host, ControllerViewID, "OnNetworkedExplosionCreated", std::int32_t{explosion}, HostsPlayerView,
         at + Vector3{0, 1, 1}, 90.0f, weapon);
    Step(3);
    EXPECT_LT(myHealth->health, myFull);
    EXPECT_EQ(hostsHealth->health, hostsFull) << "the host's player is the host's to hurt";
}

TEST_F(MatchOverRoomsTest, ThisPeersRocketTellsTheOthersOfItsListedExplosion) {
    ScriptedMember& host = JoinScriptedHost();
    ASSERT_NO_FATAL_FAILURE(PlayAsClient(host));
    Player* mine = PlayerManager::instance()->GetLocalPlayer(0);
    ASSERT_NE(mine, nullptr);
    Engine::SceneObject* rocketTemplate = nullptr;
    const int explosion = RocketExplosionIndex(&rocketTemplate);
    ASSERT_NE(rocketTemplate, nullptr);
    ASSERT_GE(explosion, 0);

    // Fired high over the arena, it meets nothing and goes off by its fuse.
    Engine::SceneObject* rocket =
        ObjectTracker::TrackedInstantiate(rocketTemplate, {0, 60, 0}, Engine::QuaternionIdentity);
    ASSERT_NE(rocket, nullptr);
    Projectile* shot = rocket->GetComponent<Projectile>();
    shot->owner = mine->GetComponent<Actor>();
    shot->damage(90);
    shot->weaponIndex = 3;
    log().Clear();
    const Engine::Ref<Engine::SceneObject> flying(rocket);
    for (int frame = 0; frame < 10 * 60 && flying.get() && !flying->isDestroyed(); ++frame) Step(1);
    EXPECT_TRUE(!flying.get() || flying->isDestroyed()) << "the fuse has run out";
    Step(2);  // the service delivers the call

    EXPECT_EQ(LinesContaining("not on sync list", Engine::LogLevel::Error), 0);
    auto told = CallsReceived(host, ControllerViewID, "OnNetworkedExplosionCreated");
    ASSERT_EQ(told.size(), 1u);
    std::int32_t templateIndex = -1, viewID = -1;
    told[0].Serialize(templateIndex);
    told[0].Serialize(viewID);
    EXPECT_EQ(templateIndex, explosion);
    EXPECT_EQ(viewID, mine->GetComponent<MultiplayerView>()->viewID());
}

TEST_F(MatchOverRoomsTest, AfterAHandOverTheNewHostsTableTakesEachPeersOwnCountsOnly) {
    ScriptedMember& host = JoinScriptedHost({"Ann"});
    ASSERT_NO_FATAL_FAILURE(PlayAsClient(host));
    ScriptedMember& ann = *members.back();
    const auto annParticipant = Participant(2);
    const auto me = Multiplayer::player();
    ASSERT_TRUE(annParticipant && me);
    PlayerManager* players = PlayerManager::instance();
    ScoreController* scores = ScoreController::instance();
    const auto annsRecord = players->GetPlayerInfo(annParticipant);
    const auto myRecord = players->GetLocalPlayerInfo(0);
    ASSERT_TRUE(annsRecord && myRecord);
    ASSERT_NE(scores->GetScore(annsRecord), nullptr);

    // Before any hand-over Ann's own claim is not taken: only the host sends counts.
    const std::int32_t claimed = 4, died = 2;
    Call(ann, ControllerViewID, "ReceiveScore", annParticipant, claimed, died);
    Step(1);
    EXPECT_EQ(scores->GetScore(annsRecord)->frags, 0);
    // The host's counts for this peer arrive before it leaves.
    Call(host, ControllerViewID, "ReceiveScore", me, std::int32_t{3}, std::int32_t{1});
    Step(1);
    ASSERT_EQ(scores->GetScore(myRecord)->frags, 3);

    host.client().Disconnect();
    Step(3);
    ASSERT_TRUE(Multiplayer::isHost()) << "the lowest remaining actor is ours";
    // As the new host this peer sent its table to the others, its own row among them.
    std::int32_t myFragsSent = -1;
    for (MultiplayerBuffer& call : CallsReceived(ann, ControllerViewID, "ReceiveScore")) {
        std::shared_ptr<MultiplayerPlayer> named;
        std::int32_t frags = 0;
        call.Serialize(named);
        call.Serialize(frags);
        if (named && named->playerIndex == me->playerIndex) myFragsSent = frags;
    }
    EXPECT_EQ(myFragsSent, 3);

    // Ann sends hers, then tries another's and hers again.
    Call(ann, ControllerViewID, "ReceiveScore", annParticipant, claimed, died);
    Call(ann, ControllerViewID, "ReceiveScore", me, std::int32_t{0}, std::int32_t{9});
    Call(ann, ControllerViewID, "ReceiveScore", annParticipant, std::int32_t{40}, std::int32_t{0});
    Step(2);
    EXPECT_EQ(scores->GetScore(annsRecord)->frags, claimed) << "the new host's table holds Ann's counts";
    EXPECT_EQ(scores->GetScore(annsRecord)->deaths, died);
    EXPECT_EQ(scores->GetScore(myRecord)->frags, 3) << "no peer sets another's counts";
    EXPECT_EQ(scores->GetScore(myRecord)->deaths, 1);
}

// The new host scores a death of Ann before Ann's own counts, sent as she heard of the hand-over, arrive: the new
// host keeps its newer count and tells the others, so Bob's table ends as the host's.
TEST_F(MatchOverRoomsTest, AfterAHandOverOwnCountsOlderThanTheNewHostsKillDoNotUndoIt) {
    ScriptedMember& host = JoinScriptedHost({"Ann", "Bob"});
    ASSERT_NO_FATAL_FAILURE(PlayAsClient(host));
    ScriptedMember& ann = *members[1];
    ScriptedMember& bob = *members[2];
    const auto annParticipant = Participant(2);
    const auto bobParticipant = Participant(3);
    const auto me = Multiplayer::player();
    ASSERT_TRUE(annParticipant && bobParticipant && me);
    PlayerManager* players = PlayerManager::instance();
    ScoreController* scores = ScoreController::instance();
    const auto annsRecord = players->GetPlayerInfo(annParticipant);
    const auto bobsRecord = players->GetPlayerInfo(bobParticipant);
    const auto myRecord = players->GetLocalPlayerInfo(0);
    ASSERT_TRUE(annsRecord && bobsRecord && myRecord);
    Call(host, ControllerViewID, "ReceiveScore", annParticipant, std::int32_t{3}, std::int32_t{1});
    Call(host, ControllerViewID, "ReceiveScore", bobParticipant, std::int32_t{1}, std::int32_t{2});
    Step(1);

    host.client().Disconnect();
    Step(3);
    ASSERT_TRUE(Multiplayer::isHost());
    ASSERT_EQ(CurrentState(), State::Playing);
    scores->ScoreKill(myRecord, annsRecord, nullptr);
    ASSERT_EQ(scores->GetScore(annsRecord)->deaths, 2);

    Call(ann, ControllerViewID, "ReceiveScore", annParticipant, std::int32_t{3}, std::int32_t{1});
    Call(bob, ControllerViewID, "ReceiveScore", bobParticipant, std::int32_t{1}, std::int32_t{2});
    Step(2);
    EXPECT_EQ(scores->GetScore(annsRecord)->frags, 3);
    EXPECT_EQ(scores->GetScore(annsRecord)->deaths, 2) << "Ann's older counts undid this host's kill";
    EXPECT_EQ(scores->GetScore(bobsRecord)->deaths, 2) << "Bob's own counts, untouched here, are taken";

    // The last row for Ann that Bob heard from this host is the host's.
    std::int32_t annsLastDeaths = -1;
    for (MultiplayerBuffer& call : CallsReceived(bob, ControllerViewID, "ReceiveScore")) {
        std::shared_ptr<MultiplayerPlayer> named;
        std::int32_t frags = 0, deaths = 0;
        call.Serialize(named);
        call.Serialize(frags);
        call.Serialize(deaths);
        if (named && named->playerIndex == annParticipant->playerIndex) annsLastDeaths = deaths;
    }
    EXPECT_EQ(annsLastDeaths, 2);
}

// A peer that leaves in play takes its row off the table; one that leaves once the match is over (the host's
// game over heard here, or the scores up) keeps it as the match left it, so this peer's final table is the others'.
TEST_F(MatchOverRoomsTest, APeerLeavingAfterTheMatchKeepsItsRowInTheFinalTable) {
    ScriptedMember& host = JoinScriptedHost({"Ann", "Bob"});
    ASSERT_NO_FATAL_FAILURE(PlayAsClient(host));
    ScriptedMember& ann = *members[1];
    ScriptedMember& bob = *members[2];
    const auto annParticipant = Participant(2);
    const auto bobParticipant = Participant(3);
    const auto hostParticipant = Participant(0);
    ASSERT_TRUE(annParticipant && bobParticipant && hostParticipant);
    PlayerManager* players = PlayerManager::instance();
    ScoreController* scores = ScoreController::instance();
    const auto annsRecord = players->GetPlayerInfo(annParticipant);
    const auto bobsRecord = players->GetPlayerInfo(bobParticipant);
    const auto hostsRecord = players->GetPlayerInfo(hostParticipant);
    ASSERT_TRUE(annsRecord && bobsRecord && hostsRecord);

    // A member other than the host is reported gone by the host.
    ann.client().Disconnect();
    host.Send(Code(Msg::PlayerLeft), std::int32_t{annParticipant->playerIndex});
    Step(3);
    EXPECT_EQ(scores->GetScore(annsRecord), nullptr) << "a peer leaving in play leaves the table";

    Call(host, ControllerViewID, "ReceiveScore", bobParticipant, std::int32_t{5}, std::int32_t{1});
    Call(host, ControllerViewID, "ReceiveScore", hostParticipant, std::int32_t{2}, std::int32_t{4});
    Call(host, ControllerViewID, "OnRemoteGameOver");
    Step(1);
    ASSERT_EQ(CurrentState(), State::Finishing);
    bob.client().Disconnect();
    host.Send(Code(Msg::PlayerLeft), std::int32_t{bobParticipant->playerIndex});
    Step(3);
    const auto bobsScore = scores->GetScore(bobsRecord);
    ASSERT_NE(bobsScore, nullptr) << "the winner's row went with it";
    EXPECT_EQ(bobsScore->frags, 5);
    EXPECT_EQ(bobsScore->deaths, 1);

    ASSERT_TRUE(StepUntil(State::DisplayScores));
    host.client().Disconnect();
    Step(3);
    const auto hostsScore = scores->GetScore(hostsRecord);
    ASSERT_NE(hostsScore, nullptr) << "the host leaving while the scores show took its row";
    EXPECT_EQ(hostsScore->deaths, 4);
    EXPECT_EQ(scores->GetSortedScores().size(), 3u) << "this peer, Bob and the host";
}

TEST_F(MatchOverRoomsTest, AHostOfAnotherVersionThanThisBuildsSettingIsRefusedWithItsMessage) {
    // This build's setting, as a build tool writes it into the shipped configuration.
    BuildConfig* config = Engine::Resources::Load<BuildConfig>("BuildConfig");
    ASSERT_NE(config, nullptr);
    config->SetString(GameSession::NetworkCompatibilityVersionKey, "1.3");
    ASSERT_EQ(BuildPrefs::GetString(GameSession::NetworkCompatibilityVersionKey), "1.3");
    ScriptedMember& host = JoinScriptedHost();
    EXPECT_EQ(GameSession::networkCompatibilityVersion(), "1.3") << "read from the build on the room backend";
    MenuManager* menus = MenuManagerFactory::instance()->GetMenuManager(0);
    ASSERT_NE(menus, nullptr);
    DialogController* dialog = menus->dialogController.get();
    ASSERT_NE(dialog, nullptr);
    // The title's menus carry no multiplayer screen yet (it comes with the screens); this one stands in for it.
    if (!menus->multiplayerMenuController)
        menus->multiplayerMenuController = menus->sceneObject()->AddComponent<MultiplayMenuController>();
    int received = 0;
    GameSession::instance()->OnSessionDetailsReceived += [&received] { ++received; };

    const std::int32_t multiplayer = 2, deathmatch = 0, frags = 5;
    Call(host, SessionViewID, "OnSessionDetailsRequestResponse", multiplayer, deathmatch, frags, std::string(),
         std::string("1.3"));
    Step(2);
    EXPECT_EQ(received, 1) << "the same version is taken";
    EXPECT_TRUE(Multiplayer::isConnected());
    EXPECT_FALSE(dialog->Shown());

    // A host on the version every build had before reads as older than this one.
    Call(host, SessionViewID, "OnSessionDetailsRequestResponse", multiplayer, deathmatch, frags, std::string(),
         std::string("1.1"));
    Step(2);
    EXPECT_EQ(received, 1);
    EXPECT_FALSE(Multiplayer::isConnected()) << "this peer leaves a host of another version";
    EXPECT_TRUE(dialog->Shown());
    EXPECT_EQ(dialog->dialogText(), "UI_ERROR_FAILEDTOCONNECT_OLD_HOST");
}

}  // namespace
}  // namespace Testing
