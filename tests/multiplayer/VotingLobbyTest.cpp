// The map poll run from the room lobby: its result starts the next match on the voted map.
#include <gtest/gtest.h>

#include "MultiplayerFixture.h"
#include "game/GameSession.h"
#include "game/LevelMetadata.h"
#include "multiplayer/MultiplayerView.h"
#include "multiplayer/MultiplayerVotingSystem.h"
#include "tests/game/CampaignRoadFixture.h"

namespace {

class VotingLobbyTest : public CampaignRoadTest {
protected:
    // The peers go first, while the scene that CampaignRoadTest tears down is still there.
    void TearDown() override {
        peers.Disconnect();
        CampaignRoadTest::TearDown();
    }
    Testing::ConnectedPeers peers;
};

TEST_F(VotingLobbyTest, AMapPollInTheLobbyStartsAMatchOfOneLocalPlayerToFifteenFrags) {
    ASSERT_NE(Starter(), nullptr);
    peers.Connect();
    peers.backend.host = peers.local;
    Engine::SceneObject* object = Engine::SceneObject::Create("Voting");
    auto* view = object->AddComponent<MultiplayerView>();
    auto* voting = object->AddComponent<MultiplayerVotingSystem>();
    view->observed = voting;
    view->viewID(9);
    GameSession* session = GameSession::instance();
    ASSERT_NE(session, nullptr);
    // A count other than zero, so the check for no bots at the end shows that starting the match
    // reset it.
    session->numBots = 3;

    voting->BeginPoll();
    voting->EndPoll();  // the mode poll
    ASSERT_TRUE(voting->isMapPoll());
    const int position = 1;
    voting->CastVote(position);
    // A vote names a position in the option list, and the option found there is an index into
    // multiplayerMaps. Both lookups come before EndPoll, while the list still belongs to this
    // poll.
    const int map = voting->GetVotingOptions()[position];
    const std::string scene = LevelMetadata::instance()->multiplayerMaps[static_cast<std::size_t>(map)]->sceneName;
    voting->EndPoll();

    // votedMap holds the scene name, not the map's index, so the name read above is what has to
    // match.
    EXPECT_EQ(session->votedMap(), scene);
    EXPECT_EQ(session->gameMode, GameSession::GameMode::Multiplayer);
    EXPECT_EQ(session->numLocalPlayers, 1);
    EXPECT_EQ(session->numBots, 0);
    EXPECT_EQ(session->fragLimit, MultiplayerVotingSystem::LobbyFragLimit);
}

}  // namespace
