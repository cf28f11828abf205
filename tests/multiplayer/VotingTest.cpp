// Tests of the mode and map voting: options, the tally, votes and their relay, forged and out-of-range calls, the
// poll-state replay, participants joining and leaving, and a mode poll leading into the map poll.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "MultiplayerFixture.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/testing/EngineTest.h"
#include "framework/BitBuffer.h"
#include "game/GameModeMetadata.h"
#include "game/GameSession.h"
#include "game/LevelMetadata.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerBuffer.h"
#include "multiplayer/MultiplayerView.h"
#include "multiplayer/MultiplayerVotingSystem.h"

namespace {

using PlayerPtr = std::shared_ptr<MultiplayerPlayer>;

// SetUp gives this id to the view under test and Call writes it into each packet, so delivered
// calls reach that view.
constexpr int VotingViewID = 9;

// A remote call as a peer would send it: view id, the call bit, the method index and 32-bit arguments.
std::vector<std::uint8_t> Call(int method, const std::vector<std::int32_t>& arguments) {
    Framework::BitBuffer bits;
    bits.Write(static_cast<std::uint32_t>(VotingViewID), 32);
    // This single bit pushes everything after it off the byte boundaries: the method index takes
    // bits 33 to 48 and the arguments start at bit 49. MethodOf has to undo the same shift.
    bits.Write(1u, 1);
    bits.Write(static_cast<std::uint32_t>(method), 16);
    for (const std::int32_t argument : arguments) bits.Write(static_cast<std::uint32_t>(argument), 32);
    return bits.ToArray();
}

// The method index of a sent remote call.
int MethodOf(const std::vector<std::uint8_t>& bytes) {
    // View id, call bit and method index take 32 + 1 + 16 = 49 bits, which need seven bytes.
    // Anything shorter cannot hold an index and gives -1.
    if (bytes.size() < 7) return -1;
    // Bits are packed lowest first, so byte 4 holds the call bit below index bits 0 to 6, byte 5
    // holds bits 7 to 14 and the lowest bit of byte 6 is bit 15. For method 5, byte 4 is 1 + 5 * 2
    // = 11, and 11 >> 1 gives 5 again.
    return (bytes[4] >> 1) | (bytes[5] << 7) | ((bytes[6] & 1) << 15);
}

// Puts one voting system behind a test backend with three participants: local, host and other.
// Tests act as the local participant directly, play the remote ones by delivering raw packets, and
// read the replies from backend.sent and the announced winners from results.
class VotingTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The game's own level and mode metadata: two maps, three modes.
        Engine::Resources::SetRoot(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets");
        peers.Connect();
        local = peers.local;
        host = peers.host;
        other = peers.other;
        backend.host = local;  // the local participant hosts unless a test says otherwise
        session = Engine::SceneObject::Create("Session")->AddComponent<GameSession>();
        Engine::SceneObject* object = Engine::SceneObject::Create("Voting");
        view = object->AddComponent<MultiplayerView>();
        voting = object->AddComponent<MultiplayerVotingSystem>();
        // Ties the voting system to the view, whose method table Index and SentMethods search.
        view->observed = voting;
        view->viewID(VotingViewID);
        voting->onVotingResults += [this](int option) { results.push_back(option); };
        // Anything sent while the fixture was being built is dropped, so a test sees only the
        // traffic it causes.
        backend.sent.clear();
    }
    void TearDown() override {
        peers.Disconnect();
        EngineTest::TearDown();
    }

    // Only the backend's idea of the host changes. The voting object and its state stay as they
    // are, so a test can switch roles at any point.
    void BecomeClient() { backend.host = host; }
    // Looks the index up by name, so the tests other than the wire order one do not depend on
    // method numbers. An unknown name gives -1.
    int Index(const std::string& name) {
        const auto& methods = view->remoteMethods();
        for (std::size_t i = 0; i < methods.size(); ++i)
            if (methods[i].info->name == name) return static_cast<int>(i);
        return -1;
    }
    // The arguments are what the packet claims and from is who really sent it. The two are
    // independent, so a test can send a vote in somebody else's name.
    void Deliver(const std::string& method, const std::vector<std::int32_t>& arguments, const PlayerPtr& from) {
        backend.Deliver(Call(Index(method), arguments), from);
    }
    std::vector<std::string> SentMethods(std::uint32_t mask) {
        std::vector<std::string> names;
        const auto& methods = view->remoteMethods();
        for (const auto& sent : backend.sent) {
            const int index = MethodOf(sent.bytes);
            // The mask must match exactly: a call sent to two participants at once is found under
            // their combined mask, not under either one alone. Packets without a readable index,
            // or with one outside the method table, are skipped.
            if (sent.mask == mask && index >= 0 && index < static_cast<int>(methods.size()))
                names.push_back(methods[static_cast<std::size_t>(index)].info->name);
        }
        return names;
    }
    // Appends to the shared level metadata, so repeated calls within a test add up. The names
    // start again at MPX0 each time, which does no harm where maps are told apart by index.
    static void AddMaps(int count) {
        for (int i = 0; i < count; ++i) {
            auto map = std::make_shared<LevelMetadata::MultiplayerLevelDetails>();
            map->sceneName = "MPX" + std::to_string(i);
            LevelMetadata::instance()->multiplayerMaps.push_back(map);
        }
    }

    Testing::ConnectedPeers peers;
    // A reference into peers, which therefore has to be declared before it.
    Testing::TestBackend& backend = peers.backend;
    PlayerPtr local, host, other;
    GameSession* session = nullptr;
    MultiplayerView* view = nullptr;
    MultiplayerVotingSystem* voting = nullptr;
    std::vector<int> results;
};

TEST_F(VotingTest, RemoteCallsKeepTheirWireOrder) {
    // Calls travel as an index into this table, so peers agree on a call only while the order
    // stays the same. Inserting or moving an entry shifts the number of each method after it.
    const std::vector<std::string> expected = {
        "OnRemoteVote",     "OnRemoteSetPollMode", "OnRemoteClearVotingOptions", "OnRemoteAddVotingOption",
        "OnRemoteVotingOptionsSet", "SetMultiplayerMode", "SendMulitplayerMode", "OnRemoteBeginPoll",
        "OnRemoteSendPollState", "OnRemotePollEnded"};
    std::vector<std::string> names;
    for (const auto& method : view->remoteMethods()) names.push_back(method.info->name);
    EXPECT_EQ(names, expected);
}

TEST_F(VotingTest, TheHostDrawsDistinctOptionsUpToThreeFromThePollsSource) {
    struct Case {
        bool mapPoll;
        int extraMaps;
        std::size_t options;
    } cases[] = {{false, 0, 3}, {true, 0, 2}, {true, 1, 3}, {true, 5, 3}};
    for (const Case& c : cases) {
        AddMaps(c.extraMaps);
        for (int seed = 0; seed < 20; ++seed) {
            Engine::Random::InitState(seed);
            // Needed only on the first seed of the first map case. BeginPoll keeps the kind of
            // poll, so later rounds draw from the maps again without another switch.
            if (c.mapPoll != voting->isMapPoll()) {
                voting->BeginPoll();
                voting->EndPoll();  // a mode poll ends into the map poll
            }
            voting->BeginPoll();
            const auto& options = voting->GetVotingOptions();
            ASSERT_EQ(options.size(), c.options);
            const std::set<int> distinct(options.begin(), options.end());
            EXPECT_EQ(distinct.size(), options.size());
            for (const int option : options) EXPECT_LT(option, MultiplayerVotingSystem::SourceLength(c.mapPoll));
        }
    }
}

TEST_F(VotingTest, TheMostVotedPositionWinsTiesAndEmptyPollsAreDrawnEvenly) {
    struct Case {
        // Maps the voter's index to the position voted for, the same shape GetVotes returns.
        std::map<int, int> votes;
        std::set<int> possible;
    } cases[] = {
        {{{0, 0}, {1, 0}, {2, 1}}, {0}},
        {{{0, 0}, {1, 1}}, {0, 1}},
        {{}, {0, 1, 2}},
        {{{0, 2}, {1, 2}, {2, 0}, {3, 1}}, {2}},
        {{{0, 7}, {1, -1}, {2, 1}}, {1}},  // positions outside the options do not count
    };
    for (const Case& c : cases) {
        std::map<int, int> seen;
        for (int draw = 0; draw < 600; ++draw) ++seen[MultiplayerVotingSystem::TallyWinner(c.votes, 3)];
        // Together with the membership check below, equal sizes mean that each possible position
        // came up at least once and no other did.
        ASSERT_EQ(seen.size(), c.possible.size());
        for (const auto& [position, count] : seen) {
            EXPECT_TRUE(c.possible.contains(position)) << position;
            // Allows a random draw to fall up to 30 percent short of an even share. One possible
            // winner must come up more than 420 times in 600, each of two more than 210 times and
            // each of three more than 140 times.
            EXPECT_GT(count, 600 / static_cast<int>(c.possible.size()) * 7 / 10) << "position " << position;
        }
    }
    // With no options there is no position to draw, and -1 says so.
    EXPECT_EQ(MultiplayerVotingSystem::TallyWinner({}, 0), -1);
}

TEST_F(VotingTest, AForgedPollCountsOnlyVotesCastByTheVotersThemselves) {
    voting->BeginPoll();
    ASSERT_EQ(voting->GetVotingOptions().size(), 3u);
    const int relayed = Index("OnRemoteVote");
    backend.sent.clear();

    // The arguments are the voter's index and the position. The host accepts a vote only when the
    // voter it names is also the sender, which the next two calls violate.
    Deliver("OnRemoteVote", {other->playerIndex, 2}, other);  // honest
    Deliver("OnRemoteVote", {host->playerIndex, 2}, other);   // other votes in host's name
    Deliver("OnRemoteVote", {local->playerIndex, 2}, other);  // and in the host's own
    Deliver("OnRemoteVote", {host->playerIndex, 7}, host);    // out of range
    Deliver("OnRemoteVote", {host->playerIndex, -1}, host);
    Deliver("OnRemoteVote", {-1, 1}, host);                   // nobody
    EXPECT_EQ(voting->GetVotes(), (std::map<int, int>{{other->playerIndex, 2}}));
    ASSERT_EQ(backend.sent.size(), 1u) << "only the honest vote is relayed";
    EXPECT_EQ(MethodOf(backend.sent[0].bytes), relayed);

    voting->CastVote(0);
    Deliver("OnRemoteVote", {host->playerIndex, 2}, host);
    // Has to be read before EndPoll, which replaces the mode options with those of the map poll.
    // Position 2 wins with the votes of other and host against the local vote for position 0.
    const int winner = voting->GetVotingOptions()[2];
    voting->EndPoll();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], winner);  // 2 of 3 votes
    EXPECT_TRUE(voting->isMapPoll()) << "the map poll follows";
    EXPECT_TRUE(voting->GetVotes().empty());
}

TEST_F(VotingTest, AVoteForAPositionBeyondTheOptionsIsRefused) {
    voting->BeginPoll();
    voting->EndPoll();  // into the map poll, which has two maps to choose from
    ASSERT_TRUE(voting->isMapPoll());
    ASSERT_EQ(voting->GetVotingOptions().size(), 2u);
    // Position 2 was valid in the mode poll with its three options, but two maps allow only 0 and
    // 1. The limit is the current list, for remote and local votes alike.
    Deliver("OnRemoteVote", {other->playerIndex, 2}, other);
    voting->CastVote(2);
    EXPECT_TRUE(voting->GetVotes().empty());
    voting->CastVote(1);
    EXPECT_EQ(voting->GetVotes(), (std::map<int, int>{{local->playerIndex, 1}}));
}

TEST_F(VotingTest, ClientsTakeHostOnlyCallsFromTheHostAloneAndRangeCheckThem) {
    BecomeClient();
    struct Case {
        const char* method;
        std::vector<std::int32_t> arguments;
        bool fromHost;
        bool opensPoll;
        std::size_t results;
    } cases[] = {
        {"OnRemoteBeginPoll", {}, false, false, 0},
        {"OnRemotePollEnded", {1}, false, false, 0},
        {"OnRemotePollEnded", {3}, true, false, 0},   // there are three modes: 0 to 2
        {"OnRemotePollEnded", {-2}, true, false, 0},
        {"OnRemotePollEnded", {1}, true, false, 1},
    };
    for (const Case& c : cases) {
        results.clear();
        // Closes the poll by hand, so a case cannot pass on what an earlier one left behind.
        voting->pollIsOpen(false);
        Deliver(c.method, c.arguments, c.fromHost ? host : other);
        EXPECT_EQ(voting->pollIsOpen(), c.opensPoll) << c.method;
        EXPECT_EQ(results.size(), c.results) << c.method << " from " << (c.fromHost ? "host" : "other");
    }

    Deliver("OnRemoteBeginPoll", {}, host);
    EXPECT_TRUE(voting->pollIsOpen());
    Deliver("OnRemoteClearVotingOptions", {}, other);
    Deliver("OnRemoteAddVotingOption", {0}, other);
    EXPECT_TRUE(voting->GetVotingOptions().empty());
    Deliver("OnRemoteAddVotingOption", {1}, host);
    // The host is the right sender here, so only the value can be refused: with three modes, 99
    // and -1 are outside 0 to 2. Option 1 from the call before stays alone in the list.
    Deliver("OnRemoteAddVotingOption", {99}, host);
    Deliver("OnRemoteAddVotingOption", {-1}, host);
    EXPECT_EQ(voting->GetVotingOptions(), std::vector<int>{1});
    // A known starting value makes a refused change visible. Mode 2 fails because of its sender, 7
    // because of its range, and 2 from the host then goes through.
    session->multiplayerMode = GameSession::MultiplayerMode::Deathmatch;
    Deliver("SetMultiplayerMode", {2}, other);
    Deliver("SetMultiplayerMode", {7}, host);
    EXPECT_EQ(session->multiplayerMode, GameSession::MultiplayerMode::Deathmatch);
    Deliver("SetMultiplayerMode", {2}, host);
    EXPECT_EQ(session->multiplayerMode, GameSession::MultiplayerMode::Mutant);
    // A vote relayed by someone other than the host is not recorded.
    Deliver("OnRemoteVote", {other->playerIndex, 0}, other);
    EXPECT_TRUE(voting->GetVotes().empty());
}

TEST_F(VotingTest, AClientSendsItsVoteToTheHostAndRecordsItWhenRelayed) {
    BecomeClient();
    Deliver("OnRemoteBeginPoll", {}, host);
    Deliver("OnRemoteClearVotingOptions", {}, host);
    // The client needs the options first, because CastVote refuses a position beyond the list.
    for (const int option : {2, 0, 1}) Deliver("OnRemoteAddVotingOption", {option}, host);
    backend.sent.clear();

    voting->CastVote(1);
    EXPECT_EQ(SentMethods(host->mask()), std::vector<std::string>{"OnRemoteVote"});
    EXPECT_TRUE(voting->GetVotes().empty()) << "recorded when the host relays it";
    // Here the sender and the named voter differ, which the host would refuse. A client accepts
    // it, since votes reach it only through the host.
    Deliver("OnRemoteVote", {local->playerIndex, 1}, host);
    EXPECT_EQ(voting->GetVotes().at(local->playerIndex), 1);
    EXPECT_TRUE(voting->myVoteCasted());

    backend.sent.clear();
    voting->CastVote(1);
    EXPECT_TRUE(backend.sent.empty()) << "the same position twice sends nothing";
    // A changed vote is sent again, and the relayed copy overwrites the earlier position instead
    // of adding a second vote.
    voting->CastVote(0);
    EXPECT_EQ(backend.sent.size(), 1u);
    Deliver("OnRemoteVote", {local->playerIndex, 0}, host);
    EXPECT_EQ(voting->GetVotes().at(local->playerIndex), 0);
}

TEST_F(VotingTest, AClientBeginningAPollAsksTheHostForTheModeAndThePollState) {
    BecomeClient();
    voting->BeginPoll();
    EXPECT_EQ(SentMethods(host->mask()), (std::vector<std::string>{"SendMulitplayerMode", "OnRemoteSendPollState"}));
}

TEST_F(VotingTest, TheHostReplaysThePollStateInOrderAndOnlyToTheParticipantWhoAsks) {
    voting->BeginPoll();
    Deliver("OnRemoteVote", {other->playerIndex, 1}, other);
    voting->CastVote(2);
    backend.sent.clear();

    Deliver("OnRemoteSendPollState", {host->playerIndex}, other);  // asks on someone else's behalf
    Deliver("SendMulitplayerMode", {host->playerIndex}, other);
    EXPECT_TRUE(backend.sent.empty());

    Deliver("OnRemoteSendPollState", {other->playerIndex}, other);
    // The old list is cleared before the three options are added, and the two recorded votes come
    // last, after the options their positions refer to.
    const std::vector<std::string> expected = {
        "OnRemoteClearVotingOptions", "OnRemoteAddVotingOption", "OnRemoteAddVotingOption", "OnRemoteAddVotingOption",
        "OnRemoteVotingOptionsSet",   "OnRemoteSetPollMode",     "OnRemoteVote",            "OnRemoteVote"};
    EXPECT_EQ(SentMethods(other->mask()), expected);
    // The list above covers only packets addressed to other. An equal total shows that nothing
    // went to anyone else.
    EXPECT_EQ(backend.sent.size(), expected.size());
    Deliver("SendMulitplayerMode", {other->playerIndex}, other);
    EXPECT_EQ(SentMethods(other->mask()).back(), "SetMultiplayerMode");
}

TEST_F(VotingTest, ANewcomerGetsEveryRecordedVoteAndALeaverNoLongerCounts) {
    voting->BeginPoll();
    Deliver("OnRemoteVote", {other->playerIndex, 1}, other);
    voting->CastVote(0);
    backend.sent.clear();
    PlayerPtr newcomer = backend.AddRemote(3);
    voting->OnMultiplayerPlayerJoined(newcomer);
    // Joining alone brings the two votes and nothing more. The options come with the poll state,
    // which a client asks for when it begins a poll.
    EXPECT_EQ(SentMethods(newcomer->mask()), (std::vector<std::string>{"OnRemoteVote", "OnRemoteVote"}));

    voting->OnMultiplayerPlayerLeft(other);
    // Only the local vote remains, which makes the winner certain. Had the leaver's vote for
    // position 1 stayed, the poll would be a tie decided by a draw.
    EXPECT_EQ(voting->GetVotes(), (std::map<int, int>{{local->playerIndex, 0}}));
    results.clear();
    const int mine = voting->GetVotingOptions()[0];
    voting->EndPoll();
    EXPECT_EQ(results, std::vector<int>{mine});
}

TEST_F(VotingTest, AModePollEndsIntoTheMapPollOnTheHostBeforeClientsHearOfIt) {
    voting->BeginPoll();
    voting->CastVote(0);
    const int mode = voting->GetVotingOptions()[0];
    backend.sent.clear();
    voting->EndPoll();
    EXPECT_EQ(session->multiplayerMode, GameModeMetadata::instance()->gameModes[static_cast<std::size_t>(mode)].mode);
    EXPECT_TRUE(voting->isMapPoll());
    EXPECT_TRUE(voting->pollIsOpen());
    EXPECT_EQ(voting->GetVotingOptions().size(), 2u);
    // The local participant hosts here, so host is an ordinary client and both remote participants
    // are addressed by one packet each time.
    const std::uint32_t others = other->mask() | host->mask();
    EXPECT_EQ(SentMethods(others), (std::vector<std::string>{"OnRemotePollEnded", "OnRemoteBeginPoll"}));

    voting->CastVote(1);
    const int map = voting->GetVotingOptions()[1];
    voting->EndPoll();
    // The map poll ends the cycle: the next poll is a mode poll again, and unlike after a mode
    // poll none is opened.
    EXPECT_FALSE(voting->isMapPoll());
    EXPECT_FALSE(voting->pollIsOpen());
    EXPECT_EQ(session->votedMap(), LevelMetadata::instance()->multiplayerMaps[static_cast<std::size_t>(map)]->sceneName);
}

TEST_F(VotingTest, StatusFollowsThePollAndTheParticipants) {
    EXPECT_FALSE(voting->anyVoteCasted());
    voting->BeginPoll();
    EXPECT_FALSE(voting->allVotesCasted());
    voting->CastVote(0);
    Deliver("OnRemoteVote", {other->playerIndex, 0}, other);
    EXPECT_TRUE(voting->anyVoteCasted());
    EXPECT_FALSE(voting->allVotesCasted()) << "the host has not voted";
    Deliver("OnRemoteVote", {host->playerIndex, 1}, host);
    EXPECT_TRUE(voting->allVotesCasted());
    // All three votes are still recorded, but a participant who is not fully connected keeps the
    // poll from counting as complete.
    other->state = MultiplayerPlayer::ConnectionState::WaitingToJoin;
    EXPECT_FALSE(voting->allVotesCasted());

    voting->OnMultiplayerDisconnected(Multiplayer::Error::NoError);
    EXPECT_FALSE(voting->pollIsOpen());
    EXPECT_TRUE(voting->GetVotes().empty());
}

TEST_F(VotingTest, TheOverallTimerRunsOnlyWithOthersToWaitFor) {
    voting->BeginPoll();
    // Sixty steps are one second, which takes the overall timer from 30 to 29 and the poll timer
    // from 3 to 2.
    Step(60);
    EXPECT_NEAR(voting->overallTimeoutRemaining(), 29, 0.05f);
    EXPECT_NEAR(voting->pollTimeoutRemaining(), 2, 0.05f);
    // With the local participant alone, the overall timer goes back to its full duration instead
    // of merely stopping at 29.
    backend.remotes.clear();
    Step(60);
    EXPECT_FLOAT_EQ(voting->overallTimeoutRemaining(), MultiplayerVotingSystem::OverallTimeoutDuration);
}

}  // namespace

namespace {

TEST_F(VotingTest, ANewHostDrawsOptionsOnlyWhenItHoldsNone) {
    BecomeClient();
    Deliver("OnRemoteBeginPoll", {}, host);
    for (const int option : {2, 0}) Deliver("OnRemoteAddVotingOption", {option}, host);
    Deliver("OnRemoteVote", {other->playerIndex, 1}, host);
    backend.host = local;  // the host left and this peer took over
    voting->OnMultiplayerHostMigrated(local);
    EXPECT_EQ(voting->GetVotingOptions(), (std::vector<int>{2, 0})) << "the votes cast stay with what was shown";
    EXPECT_FLOAT_EQ(voting->pollTimeoutRemaining(), MultiplayerVotingSystem::PollTimeoutDuration);

    // Accepted because the local participant is now the host. It empties the list, so the second
    // migration has to draw options itself.
    Deliver("OnRemoteClearVotingOptions", {}, local);
    ASSERT_TRUE(voting->GetVotingOptions().empty());
    voting->OnMultiplayerHostMigrated(local);
    EXPECT_EQ(voting->GetVotingOptions().size(), 3u);
    voting->EndPoll();
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(VotingTest, TheTimersTravelInTheViewsStateAndOnlySaneValuesAreTaken) {
    voting->BeginPoll();
    Step(30);
    MultiplayerBuffer writer;
    writer.mode(MultiplayerBuffer::SerializeMode::Writing);
    voting->OnSerializeMultiplayerView(writer);
    const std::vector<std::uint8_t> bytes = writer.data();
    EXPECT_EQ(bytes.size(), 8u);

    struct Case {
        float poll, overall;
        float expectPoll, expectOverall;
    } cases[] = {{-4, 99, 0, 30}, {std::nanf(""), 10, 0, 30}, {1.5f, 20, 1.5f, 20}};
    for (const Case& c : cases) {
        Framework::BitBuffer bits;
        bits.Write(std::bit_cast<std::uint32_t>(c.poll), 32);
        bits.Write(std::bit_cast<std::uint32_t>(c.overall), 32);
        const auto packet = bits.ToArray();
        MultiplayerBuffer reader(packet);
        voting->OnSerializeMultiplayerView(reader);
        EXPECT_FLOAT_EQ(voting->pollTimeoutRemaining(), c.expectPoll);
        EXPECT_FLOAT_EQ(voting->overallTimeoutRemaining(), c.expectOverall);
    }
    const std::vector<std::uint8_t> shortPacket = {1, 2, 3};
    MultiplayerBuffer reader(shortPacket);
    voting->OnSerializeMultiplayerView(reader);
    // Three bytes cannot hold the two 32-bit timers, so the 20 from the last row above stays.
    EXPECT_FLOAT_EQ(voting->overallTimeoutRemaining(), 20) << "a short packet changes nothing";
}

TEST_F(VotingTest, WithAutomaticBotsThePollCastsARandomVoteThreeSecondsIn) {
    session->autoEnableBots = true;
    voting->BeginPoll();
    // At 60 steps a second this is about 2.83 s, just before the vote is due. The 20 steps that
    // follow bring it to about 3.17 s, just after.
    Step(170);
    EXPECT_FALSE(voting->myVoteCasted());
    Step(20);
    ASSERT_TRUE(voting->myVoteCasted());
    EXPECT_LT(voting->GetVotes().at(local->playerIndex), static_cast<int>(voting->GetVotingOptions().size()));
}

}  // namespace
