// The vote after a networked match chooses among the metadata's maps: a vote for the second map, MP02, takes the
// host's match there and tells the other peer, and the next match waits for its players on that map.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RoomMatchFixture.h"
#include "game/ScoreController.h"
#include "multiplayer/MultiplayerVotingSystem.h"
#include "player/PlayerManager.h"

namespace Testing {
namespace {

using Engine::ScriptedMember;

// Plays a one-frag match as host with one scripted peer, then closes the mode poll and the map
// poll by hand to follow the winning map into the next match. The steps depend on each other: the
// peer's ready report lets play start, one kill ends the match, and the polls open only after the
// scores have shown. The outcome is checked in the session, in the call the peer receives and in
// the scene the host reaches.
class MapVoteTest : public RoomMatchFixture {
protected:
    // Matches by nickname, so members need distinct names; -1 means no other player carries this
    // one.
    int IndexOf(ScriptedMember& m) {
        for (const auto& p : Multiplayer::players())
            if (p && p != Multiplayer::player() && p->name == m.client().localMember().nickname) return p->playerIndex;
        return -1;
    }

    // State and scene must hold in the same frame, since the old map passes through states too.
    // The controller's existence is tested first, before its state is asked for.
    bool StepUntilOn(const std::string& map, State state, int frames = 1200) {
        for (int i = 0; i < frames; ++i) {
            if (GameController::hasInstance() && CurrentState() == state && Scene() == map) return true;
            Step();
        }
        return false;
    }
};

TEST_F(MapVoteTest, AVoteForTheSecondMapTakesTheNextMatchThere) {
    const LevelMetadata* metadata = LevelMetadata::instance();
    ASSERT_NE(metadata, nullptr);
    int second = -1;
    for (std::size_t i = 0; i < metadata->multiplayerMaps.size(); ++i)
        if (metadata->multiplayerMaps[i] && metadata->multiplayerMaps[i]->sceneName == "MP02")
            second = static_cast<int>(i);
    ASSERT_GE(second, 0) << "the metadata offers MP02";

    auto joined = HostWith({"Ann"});
    ASSERT_EQ(joined.size(), 1u);
    // With a limit of one frag, the single ScoreKill below finishes the match.
    ASSERT_NO_FATAL_FAILURE(StartMatch(1));
    const auto anns = Participant(IndexOf(*joined[0]));
    ASSERT_NE(anns, nullptr);
    Call(*joined[0], SessionViewID, "OnRemotePlayerReady", anns);
    ASSERT_TRUE(StepUntil(State::Playing));

    ScoreController::instance()->ScoreKill(PlayerManager::instance()->GetLocalPlayerInfo(0),
                                           PlayerManager::instance()->GetPlayerInfo(anns), nullptr);
    ASSERT_TRUE(StepUntil(State::DisplayScores));
    MultiplayerVotingSystem* voting = MultiplayerVotingSystem::instance();
    ASSERT_NE(voting, nullptr);
    // At most 1800 steps, ending as soon as the poll opens.
    for (int i = 0; i < 60 * 30 && !voting->pollIsOpen(); ++i) Step();
    ASSERT_TRUE(voting->pollIsOpen());
    ASSERT_FALSE(voting->isMapPoll());
    // Ending the mode poll opens the map poll at once, with no step between.
    voting->EndPoll();  // the mode
    ASSERT_TRUE(voting->isMapPoll());
    ASSERT_TRUE(voting->pollIsOpen());

    const std::vector<int> options = voting->GetVotingOptions();
    EXPECT_EQ(options.size(), metadata->multiplayerMaps.size()) << "every map is on offer";
    const auto at = std::find(options.begin(), options.end(), second);
    ASSERT_NE(at, options.end()) << "MP02 is among the options";
    // A vote names a position among the options, not a map index: were the options {1, 0}, map 1
    // would be voted for as 0.
    voting->CastVote(static_cast<int>(at - options.begin()));
    voting->EndPoll();
    EXPECT_EQ(GameSession::instance()->votedMap(), "MP02");
    // Delivers the host's calls, so the peer's record holds the result before it is read.
    service().Pump();

    const auto ended = CallsReceived(*joined[0], VotingViewID, "OnRemotePollEnded");
    ASSERT_FALSE(ended.empty());
    MultiplayerBuffer result = ended.back();
    // The peer is sent the map's index in the metadata, unlike the position that was voted.
    // Starting at -1 keeps an unread value from matching.
    std::int32_t winner = -1;
    result.Serialize(winner);
    EXPECT_EQ(winner, second) << "the other peer hears the map it is to load";

    EXPECT_TRUE(StepUntilOn("MP02", State::WaitingForPlayers)) << "on " << Scene();
    EXPECT_NE(MultiplayerVotingSystem::instance(), nullptr) << "MP02 holds the voting system";
}

}  // namespace
}  // namespace Testing
