// Scores: the frag limit and its warnings on an offline match, the kill feed, the ranking, the winner, and a
// client that takes scores from the host only, across a host hand-over too.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/rendering/Camera.h"
#include "game/LevelManager.h"
#include "game/LevelMetadata.h"
#include "game/ScoreController.h"
#include "hud/HUD.h"
#include "menus/DialogController.h"
#include "menus/Menu.h"
#include "player/CameraController.h"
#include "player/PlayerInfo.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "services/Ads.h"
#include "tests/game/CampaignRoadFixture.h"
#include "tests/game/SessionNetworkTest.h"

namespace {

using State = GameController::State;

// Checks scoring from two sides. This fixture starts a real match through the campaign flow, feeds
// kills straight into the score controller and reads the outcome from the HUDs, menus, camera and
// game state. The second fixture runs no match: it hands encoded calls to a fake transport and
// looks at the score rows and at the packets sent back. In both, a participant must have joined
// the score table before its row can be read, and in the match kills count only while the state is
// Playing.
class OfflineMatchTest : public CampaignRoadTest {
protected:
    // A split-screen deathmatch of two local players on the sample map, to a frag limit of 10.
    void StartMatch() {
        const auto map = LevelMetadata::instance()->GetMultiplayerDetails("MP01");
        ASSERT_NE(map, nullptr);
        Starter()->StartNewMultiplayerGame(GameSession::Connectivity::Offline, GameSession::GameMode::Multiplayer,
                                           GameSession::MultiplayerMode::Deathmatch, 2, 0, 10, *map);
        // The controllers and player records are fetched once Playing is reached, because loading
        // the map comes first. The ASSERT macros return from the enclosing function without a
        // value, so this helper has to stay void.
        ASSERT_TRUE(StepUntil(State::Playing, "MP01"));
        scores = ScoreController::instance();
        ASSERT_NE(scores, nullptr);
        one = PlayerManager::instance()->GetLocalPlayerInfo(0);
        two = PlayerManager::instance()->GetLocalPlayerInfo(1);
        ASSERT_TRUE(one && two);
        ASSERT_EQ(CameraController::instance()->playerHUDs.size(), 2u) << "the map's HUD template is set";
    }

    // Collects one text per HUD, in the order EachHUD visits them. In the two-player match,
    // front() and back() are therefore the two players' HUDs, and comparing them shows that both
    // display the same warning.
    std::vector<std::string> FragsLeftShown() {
        std::vector<std::string> shown;
        CameraController::instance()->EachHUD([&shown](HUD& hud) { shown.push_back(hud.fragsLeftText()); });
        return shown;
    }

    // Not owned: it points at the controller of the running match and stays null until StartMatch
    // has reached Playing.
    ScoreController* scores = nullptr;
    std::shared_ptr<PlayerInfo> one, two;
};

TEST_F(OfflineMatchTest, EachLocalPlayerGetsItsHudAndCameraOnItsHalfAndTheMatchStartIsReported) {
    StartMatch();
    const CameraController* cameras = CameraController::instance();
    ASSERT_EQ(cameras->playerCameras().size(), 2u);
    // Two local players share the device side by side: player 1 on the right half, player 2 on the left.
    const Engine::Rect halves[] = {{0.5f, 0, 0.5f, 1}, {0, 0, 0.5f, 1}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Engine::Camera* camera = cameras->GetPlayerCamera(i);
        ASSERT_NE(camera, nullptr);
        // The rectangles list x, y, width and height as fractions of the screen, so {0.5, 0, 0.5,
        // 1} starts at the middle and fills the right half.
        EXPECT_EQ(camera->rect(), halves[i]);
        const HUD* hud = cameras->playerHUDs[static_cast<std::size_t>(i)].get();
        ASSERT_NE(hud, nullptr);
        EXPECT_NE(hud->dialogSystem.get(), nullptr);
        // Comparing addresses ties the player to the very HUD held by the camera controller at the
        // same index, so a kill is not shown on a HUD belonging to the other half.
        EXPECT_EQ(PlayerManager::instance()->GetLocalPlayer(i)->playerHUD.get(), hud);
    }
    // The whole list is compared, so an extra, missing or reordered event fails as well as a wrong
    // one.
    EXPECT_EQ(KitEvents(), (std::vector<KitEvent>{{"play"}, {"Multiplayer Started", 0, "Bot"}}));
}

TEST_F(OfflineMatchTest, TheFragLimitEndsTheMatchAndEachWarningIsShownOnce) {
    StartMatch();
    EXPECT_EQ(PlayerManager::instance()->GetLocalPlayers().size(), 2u);
    struct Kill {
        bool byOne;            // player one kills player two, else the other way round
        const char* warning;   // the frags-left text start every HUD shows after it, "" for none new
    };
    // Warnings follow the frags left to the limit of 10: seven frags leave 3, eight leave 2 and
    // nine leave 1. Player two also gets to seven, but 3 has been announced by then, so its row
    // expects no change. The rows build on one another, and reordering them changes the expected
    // warnings.
    const Kill kills[] = {
        {true, ""}, {true, ""}, {true, ""}, {true, ""}, {true, ""}, {true, ""},  // one: 6
        {true, "3 "},                                                          // one: 7
        {false, ""}, {false, ""}, {false, ""}, {false, ""}, {false, ""}, {false, ""},
        {false, ""},                                                           // two: 7, 3 was said
        {true, "2 "}, {true, "1 "},                                            // one: 8, 9
    };
    int step = 0;
    for (const Kill& kill : kills) {
        SCOPED_TRACE(step++);
        // The text is read before each kill because an earlier warning may still be on screen; "no
        // new warning" means that the text is unchanged, not that it is empty.
        const std::string before = FragsLeftShown().front();
        scores->ScoreKill(kill.byOne ? one : two, kill.byOne ? two : one, nullptr);
        const std::string after = FragsLeftShown().front();
        if (*kill.warning) {
            // Calling rfind with position 0 tests for a prefix, so the number and its space are
            // checked and the wording after them is left free.
            EXPECT_EQ(after.rfind(kill.warning, 0), 0u) << after;
        } else {
            EXPECT_EQ(after, before) << "no new warning";
        }
        EXPECT_EQ(FragsLeftShown().front(), FragsLeftShown().back()) << "every local HUD shows it";
    }
    EXPECT_EQ(scores->GetScore(one)->frags, 9);
    EXPECT_EQ(scores->GetScore(one)->deaths, 7);
    // State() calls the fixture's method, while State in front of :: is looked up as a type and
    // finds the alias at the top, so the two uses of the name do not clash.
    EXPECT_EQ(State(), State::Playing);

    // Player one stands at nine, so this is the deciding tenth frag.
    scores->ScoreKill(one, two, nullptr);
    EXPECT_EQ(scores->GetScore(one)->frags, 10);
    EXPECT_EQ(State(), State::Finishing) << "the frag limit ends the match";
    const HUD* hud = CameraController::instance()->playerHUDs.front().get();
    ASSERT_FALSE(hud->genericMessages().empty());
    EXPECT_NE(hud->genericMessages().back().message.find("Player 1 [ICON] "), std::string::npos)
        << "the deciding kill is still in the feed";
    EXPECT_EQ(scores->GetWinnerName(), "Player 1");

    // The state has been Finishing since the previous kill, so this one is dropped and player two
    // stays at the seven frags earned in the table.
    scores->ScoreKill(two, one, nullptr);
    EXPECT_EQ(scores->GetScore(two)->frags, 7) << "nothing counts outside Playing";
}

TEST_F(OfflineMatchTest, AFinishedOfflineMatchShowsItsMapMenuAfterTheScores) {
    StartMatch();
    // Ten kills by the same player reach the limit of 10 exactly, the shortest way to end the
    // match.
    for (int i = 0; i < 10; ++i) scores->ScoreKill(one, two, nullptr);
    ASSERT_TRUE(StepUntil(State::DisplayScores, "MP01", 10));
    EXPECT_TRUE(PlayerManager::instance()->GetPlayerObjects().empty()) << "the players go when the match ends";
    EXPECT_EQ(MenuManagerFactory::instance()->Count(), 1);
    // These 305 steps let the score display run its course, since the map menu appears only after
    // it.
    Step(5 * 60 + 5);
    MenuManager* manager = Manager(0);
    ASSERT_NE(manager->currentMenu(), nullptr);
    EXPECT_EQ(manager->currentMenu(), manager->splitScreenDeathmatchMenu.get())
        << "no bots: the split-screen map menu";
}

TEST_F(OfflineMatchTest, TheScoresShowTheTurningTransitionViewAboveASpawnPointAndFreeTheCursor) {
    StartMatch();
    // The cursor is locked by hand first, so the unlocked state found later must come from the
    // score display and not from the cursor having been free all along.
    Engine::Input::cursorLockState(Engine::CursorLockMode::Locked);
    Engine::Camera* main = CameraController::instance()->_mainCamera.get();
    ASSERT_NE(main, nullptr);
    const Engine::Quaternion duringPlay = main->transform()->rotation();
    Step(30);
    EXPECT_EQ(main->transform()->rotation(), duringPlay) << "no transition turn while the match is played";

    for (int i = 0; i < 10; ++i) scores->ScoreKill(one, two, nullptr);
    ASSERT_TRUE(StepUntil(State::DisplayScores, "MP01", 10));
    EXPECT_TRUE(main->sceneObject()->activeInHierarchy());
    // The spawn point is matched on x and z alone because the view hangs above it and its height
    // differs. The tolerance of 1e-4 absorbs rounding.
    const Engine::Vector3 at = main->transform()->position();
    bool aboveASpawnPoint = false;
    for (const auto& point : LevelManager::instance()->spawnPoints()) {
        const Engine::Vector3 p = point->transform()->position();
        aboveASpawnPoint = aboveASpawnPoint || (std::abs(p.x - at.x) < 1e-4f && std::abs(p.z - at.z) < 1e-4f);
    }
    EXPECT_TRUE(aboveASpawnPoint) << at.x << ", " << at.z;
    EXPECT_EQ(Engine::Input::cursorLockState(), Engine::CursorLockMode::None);
    const Engine::Quaternion shown = main->transform()->rotation();
    // The same 30 steps left the rotation unchanged during play, so the difference now comes from
    // the state and not from the length of the wait.
    Step(30);
    EXPECT_NE(main->transform()->rotation(), shown) << "the view turns while nobody plays";
}

TEST_F(OfflineMatchTest, AnOnlineMatchWaitsForItsPlayersOnTheTransitionView) {
    const auto map = LevelMetadata::instance()->GetMultiplayerDetails("MP01");
    ASSERT_NE(map, nullptr);
    Starter()->StartNewMultiplayerGame(GameSession::Connectivity::Online, GameSession::GameMode::Multiplayer,
                                       GameSession::MultiplayerMode::Deathmatch, 1, 0, 10, *map);
    ASSERT_TRUE(StepUntil(State::WaitingForPlayers, "MP01"));
    const Engine::Camera* main = CameraController::instance()->_mainCamera.get();
    ASSERT_NE(main, nullptr);
    const Engine::Vector3 at = main->transform()->position();
    // Here the view must stand over the first spawn point, a stricter check than the score
    // display's, which accepts whichever point was chosen.
    const Engine::Vector3 first = LevelManager::instance()->spawnPoints().front()->transform()->position();
    EXPECT_FLOAT_EQ(at.x, first.x);
    EXPECT_FLOAT_EQ(at.z, first.z);
    // With no room service to reach, the failed connection's message is shown over the loading screen's place.
    const DialogController* dialog = Manager(0)->dialogController.get();
    EXPECT_EQ(Manager(0)->currentMenu(), dialog->_dialogMenu.get());
    EXPECT_EQ(dialog->dialogText(), "UI_ERROR_FAILEDTOCONNECT");
}

TEST_F(OfflineMatchTest, ASuicideCostsAFragAndShowsOnlyItsLine) {
    StartMatch();
    // Killer and victim are the same record. Starting from zero, the frag count goes to -1, so
    // scores can be negative, and the death still counts.
    scores->ScoreKill(one, one, nullptr);
    EXPECT_EQ(scores->GetScore(one)->frags, -1);
    EXPECT_EQ(scores->GetScore(one)->deaths, 1);
    const HUD* hud = CameraController::instance()->playerHUDs.front().get();
    ASSERT_EQ(hud->genericMessages().size(), 1u);
    // The line must start with the printed form of its colour; the prefix search leaves the rest
    // of the message unchecked.
    EXPECT_EQ(hud->genericMessages()[0].message.rfind("RGBA(1.000, 0.922, 0.016, 1.000)", 0), 0u);
    EXPECT_TRUE(hud->centerMessage().empty()) << "no centre message for a suicide";
}

TEST_F(OfflineMatchTest, TheRankingIsByFragsThenDeathsThenName) {
    StartMatch();
    auto three = std::make_shared<PlayerInfo>();
    three->localPlayerIndex = 2;  // "Player 3"
    // Joining creates the score row that the lambda below looks up; the third record has no player
    // object in the match.
    scores->PlayerJoined(three);
    // Writes the rows directly instead of going through ScoreKill, so any mix of frags and deaths
    // can be set without changing the match state.
    auto set = [&](const std::shared_ptr<PlayerInfo>& who, int frags, int deaths) {
        scores->GetScore(who)->frags = frags;
        scores->GetScore(who)->deaths = deaths;
    };
    set(one, 7, 9);
    set(two, 5, 3);
    set(three, 5, 1);
    // Player one leads with seven frags in spite of nine deaths. The other two tie on five, and
    // three's single death beats two's three deaths. By name alone "Player 2" would come before
    // "Player 3", so this order shows that deaths are compared first.
    const auto sorted = scores->GetSortedScores();
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0]->playerInfo, one);
    EXPECT_EQ(sorted[1]->playerInfo, three);
    EXPECT_EQ(sorted[2]->playerInfo, two);
    set(one, 0, 0);
    set(two, -1, 0);
    set(three, 0, 0);
    EXPECT_EQ(scores->GetWinnerName(), "") << "nobody above 0 frags";
}

// Adds a scores object beside the base fixture's session object, with its own view, so packets can
// be aimed at the score controller alone.
class ScoreExchangeTest : public SessionNetworkTest {
protected:
    // Must differ from the session view's 7, because the id at the start of a packet decides which
    // object receives the call.
    static constexpr int ScoreViewID = 9;

    void SetUp() override {
        SessionNetworkTest::SetUp();
        Engine::SceneObject* object = Engine::SceneObject::Create("LevelCommon");
        scoreView = object->AddComponent<MultiplayerView>();
        scoreView->viewID(ScoreViewID);
        scores = object->AddComponent<ScoreController>();
    }

    // Builds the bytes in the order Decode reads them: view id, remote-call flag, method index,
    // arguments. The argument types choose the wire format, so plain int literals travel as 32-bit
    // values, and a call must pass the types that the method expects.
    template <class... Args>
    std::vector<std::uint8_t> ScorePacket(const std::string& method, Args... arguments) {
        // The index is the method's position in the view's table, with -1 standing for not found.
        // The check after the loop reports a misspelt name, since the name itself never travels in
        // the packet.
        std::int16_t index = -1;
        const auto& methods = scoreView->remoteMethods();
        for (std::size_t i = 0; i < methods.size(); ++i)
            if (methods[i].info->name == method) index = static_cast<std::int16_t>(i);
        EXPECT_NE(index, -1) << method;
        MultiplayerBuffer buffer;
        // Serialize also fills its argument when reading, as Read shows, so it needs a variable
        // and the constant is copied into one.
        std::int32_t id = ScoreViewID;
        bool isRemoteCall = true;
        buffer.Serialize(id);
        buffer.Serialize(isRemoteCall);
        buffer.Serialize(index);
        (buffer.Serialize(arguments), ...);
        return buffer.data();
    }

    MultiplayerView* scoreView = nullptr;
    ScoreController* scores = nullptr;
};

TEST_F(ScoreExchangeTest, AClientTakesScoresFromTheHostOnly) {
    AsClient();
    auto record = std::make_shared<PlayerInfo>();
    record->multiplayerPlayer = thirdPeer;
    scores->PlayerJoined(record);
    int changes = 0;
    scores->onFragScoreChange += [&changes] { ++changes; };

    // The first argument after the method name is the participant being scored, and the last
    // argument of Deliver is the sender. Here the two match, and the packet must still be ignored
    // because the sender is not the host.
    backend.Deliver(ScorePacket("ReceiveScore", thirdPeer, 50, 0), thirdPeer);
    EXPECT_EQ(scores->GetScore(record)->frags, 0) << "a peer cannot write its own score outside a hand-over";
    EXPECT_EQ(changes, 0);

    // The same participant is accepted when the host sends it. The counts are absolute, replacing
    // the row instead of adding to it, and the change event fires once for the frags and deaths
    // together.
    backend.Deliver(ScorePacket("ReceiveScore", thirdPeer, 4, 2), hostPeer);
    EXPECT_EQ(scores->GetScore(record)->frags, 4);
    EXPECT_EQ(scores->GetScore(record)->deaths, 2);
    EXPECT_EQ(changes, 1);

    // The sender is the host this time, so the missing record is the sole reason to drop the call:
    // no PlayerJoined was made for the local peer.
    backend.Deliver(ScorePacket("ReceiveScore", local, 9, 9), hostPeer);
    EXPECT_EQ(changes, 1) << "a participant without a record here is ignored";
}

TEST_F(ScoreExchangeTest, AfterAHandOverEachPeerSetsItsOwnCountsOnceAndNeverAnothers) {
    AsClient();
    auto third = std::make_shared<PlayerInfo>();
    third->multiplayerPlayer = thirdPeer;
    scores->PlayerJoined(third);
    auto hosts = std::make_shared<PlayerInfo>();
    hosts->multiplayerPlayer = hostPeer;
    scores->PlayerJoined(hosts);
    // The host leaves and this peer takes over; every peer hears of the hand-over.
    backend.members = {local, thirdPeer};
    // Membership and host are switched before the message goes out, so a handler that asks the
    // transport already sees the new situation.
    backend.host = local;
    Engine::SceneObject::SendMessageToAll("OnMultiplayerHostMigrated", local,
                                          Engine::SendMessageOptions::DontRequireReceiver);

    struct Case {
        const char* what;
        PlayerPtr named;
        int frags;
        int thirdsFrags, hostsFrags;  // in this table afterwards
    };
    const Case cases[] = {
        {"another participant's counts", hostPeer, 30, 0, 0},
        {"its own counts", thirdPeer, 6, 6, 0},
        {"its own counts a second time", thirdPeer, 60, 6, 0},
    };
    // The cases share one table and depend on their order. The refused attempt on the old host's
    // row must not use up the sender's single turn, so 6 is still accepted next. The later 60 then
    // finds the turn spent and leaves 6 in place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        backend.Deliver(ScorePacket("ReceiveScore", c.named, c.frags, 1), thirdPeer);
        EXPECT_EQ(scores->GetScore(third)->frags, c.thirdsFrags);
        EXPECT_EQ(scores->GetScore(hosts)->frags, c.hostsFrags);
    }
}

TEST_F(ScoreExchangeTest, AfterAHandOverAClientFollowsTheNewHostWhateverOrderTheOwnCountsArriveIn) {
    // Four peers; the host leaves and the third takes over. The fourth's own counts, sent as it heard of the
    // hand-over, reach this client only after the new host has already scored the fourth's next death.
    AsClient();
    const auto fourthPeer = FakeMultiplayerBackend::MakePlayer(4, "Fourth");
    auto mine = std::make_shared<PlayerInfo>();
    mine->multiplayerPlayer = local;
    mine->isLocal = true;
    auto fourth = std::make_shared<PlayerInfo>();
    fourth->multiplayerPlayer = fourthPeer;
    scores->PlayerJoined(mine);
    scores->PlayerJoined(fourth);
    // Both rows get known values from the old host, 3 and 1 for this peer and 2 and 4 for the
    // fourth, so later changes can be told apart.
    backend.Deliver(ScorePacket("ReceiveScore", local, 3, 1), hostPeer);
    backend.Deliver(ScorePacket("ReceiveScore", fourthPeer, 2, 4), hostPeer);

    backend.members = {local, thirdPeer, fourthPeer};
    backend.host = thirdPeer;
    // Clearing here leaves just the packets caused by the hand-over to be counted.
    backend.sent.clear();
    Engine::SceneObject::SendMessageToAll("OnMultiplayerHostMigrated", thirdPeer,
                                          Engine::SendMessageOptions::DontRequireReceiver);
    // This peer's own counts go to the new host alone: another client would take them over the host's rows.
    ASSERT_EQ(backend.sent.size(), 1u);
    EXPECT_EQ(backend.sent[0].mask, thirdPeer->mask());
    WireCall own = Decode(backend.sent[0].bytes);
    // Each Read moves the buffer on, so the three reads must keep the order in which the call was
    // written: player, frags, deaths.
    EXPECT_EQ(own.Read<PlayerPtr>()->playerIndex, local->playerIndex);
    EXPECT_EQ(own.Read<std::int32_t>(), 3);
    EXPECT_EQ(own.Read<std::int32_t>(), 1);

    // The new host's row carries five deaths, and the fourth's late packet still says four.
    // Keeping five shows that a client goes by who sent the packet, not by which arrived last.
    backend.Deliver(ScorePacket("ReceiveScore", fourthPeer, 2, 5), thirdPeer);
    backend.Deliver(ScorePacket("ReceiveScore", fourthPeer, 2, 4), fourthPeer);
    EXPECT_EQ(scores->GetScore(fourth)->deaths, 5) << "the fourth's late own counts undid the new host's";
    EXPECT_EQ(scores->GetScore(mine)->frags, 3);
}

TEST_F(ScoreExchangeTest, TheHostAnswersAScoresRequestToTheAskerOnly) {
    AsHost();
    auto record = std::make_shared<PlayerInfo>();
    record->multiplayerPlayer = local;
    // Gives the host one row to report, which is why exactly one packet is expected in reply.
    scores->PlayerJoined(record);
    backend.sent.clear();
    backend.Deliver(ScorePacket("OnRemoteScoresRequest", joiner), joiner);
    ASSERT_EQ(backend.sent.size(), 1u);
    EXPECT_EQ(backend.sent[0].mask, joiner->mask());
    backend.sent.clear();
    // The packet names the third peer but comes from the joiner. The mismatch alone must silence
    // the host, since the same sender was answered a moment ago when it named itself.
    backend.Deliver(ScorePacket("OnRemoteScoresRequest", thirdPeer), joiner);
    EXPECT_TRUE(backend.sent.empty()) << "a request naming another participant is not answered";
}

}  // namespace
