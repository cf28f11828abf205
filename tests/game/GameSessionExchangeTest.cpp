// The session's exchange between peers, played over the wire: session details with the version check, the ready
// handshake and the colours, and the calls a peer may not make.
#include <gtest/gtest.h>

#include "framework/GlobalSaveData.h"
#include "framework/SaveGameManager.h"
#include "framework/FrameworkTypes.h"

#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "game/LevelMetadata.h"
#include "tests/game/SessionNetworkTest.h"

namespace {

// Each test takes the role of host or client, delivers packets in a peer's name and then reads the
// session's state, the log and the packets the backend recorded. A remote call involves two
// players, the one named in its arguments and the one that Deliver gives as sender, and many cases
// turn on whether they are the same. Role, roster and host come first, since the session judges a
// packet by them when it arrives. Text makes literals into std::string, the type the tests read
// back.
std::string Text(const char* text) { return text; }

}  // namespace

TEST(GameSessionRemotes, TheWireOrderOfTheRemoteCallsIsPinned) {
    struct Expected {
        const char* name;
        Engine::CallableBy callableBy;
    };
    // Row i is compared with remote i, so a call that is inserted, moved or given another caller
    // rule fails here even though no name has gone.
    const Expected expected[] = {
        {"OnSessionDetailsRequest", Engine::CallableBy::Anyone},
        {"OnSessionDetailsRequestResponse", Engine::CallableBy::Host},
        {"OnRemotePlayerReady", Engine::CallableBy::Anyone},
        {"OnRemoteAllPlayersReady", Engine::CallableBy::Host},
        {"OnRemotePlayerSetColours", Engine::CallableBy::Anyone},
    };
    const auto remotes = GameSession::Type().AllRemotes();
    // The loop indexes expected by the size of remotes, so a longer list would read past the table
    // if the test went on.
    ASSERT_EQ(remotes.size(), std::size(expected));
    for (std::size_t i = 0; i < remotes.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(remotes[i]->name, expected[i].name);
        EXPECT_EQ(remotes[i]->callableBy, expected[i].callableBy);
    }
}

TEST_F(SessionNetworkTest, TheClientAsksTheHostAndStoresItsAnswer) {
    AsClient();
    int received = 0;
    session->OnSessionDetailsReceived += [&] { ++received; };

    session->RequestSessionDetailsFromHost();
    ASSERT_EQ(backend.sent.size(), 1u);
    EXPECT_EQ(backend.sent[0].mask, hostPeer->mask());
    WireCall request = Decode(backend.sent[0].bytes);
    EXPECT_EQ(request.viewID, SessionViewID);
    EXPECT_EQ(request.method, MethodIndex("OnSessionDetailsRequest"));
    // The asker passes itself as the argument, which lets the host compare it with the packet's
    // sender before answering.
    EXPECT_EQ(request.Read<PlayerPtr>(), local);

    // The host's three answers, in its order.
    backend.Deliver(Packet("OnSessionDetailsRequestResponse", 2, 2, 15, Text("MP02"), Text("1.1")), hostPeer);
    // The two leading 2s are separate fields: the first becomes Multiplayer, the second Mutant,
    // and 15 is the frag limit.
    EXPECT_EQ(received, 1);
    EXPECT_EQ(session->gameMode, GameSession::GameMode::Multiplayer);
    EXPECT_EQ(session->multiplayerMode, GameSession::MultiplayerMode::Mutant);
    EXPECT_EQ(session->fragLimit, 15);
    EXPECT_EQ(session->votedMap(), "MP02");

    backend.Deliver(Packet("OnRemoteAllPlayersReady", true), hostPeer);
    EXPECT_TRUE(session->allPlayersReady()) << "a client joining a ready session learns it before its own report";
    backend.Deliver(Packet("OnRemotePlayerReady", hostPeer), hostPeer);
    backend.Deliver(Packet("OnRemotePlayerReady", thirdPeer), hostPeer);
    EXPECT_EQ(LinesContaining("Session: player Third => 3 is ready", Engine::LogLevel::Log), 1)
        << "the host relays the ready participants to a newcomer";
}

TEST_F(SessionNetworkTest, OnlyAConnectedClientAsksForDetails) {
    AsHost();
    session->RequestSessionDetailsFromHost();
    EXPECT_TRUE(backend.sent.empty()) << "the host asks nobody";

    AsClient();
    backend.state = Multiplayer::ConnectionState::Connecting;
    session->RequestSessionDetailsFromHost();
    EXPECT_TRUE(backend.sent.empty()) << "a client that is not connected yet asks nobody";
}

TEST_F(SessionNetworkTest, TheHostAnswersTheAskerOnlyInItsOrder) {
    AsHost();
    // These settings come back in the answer below as 2 for Multiplayer, 1 for Instakill and the
    // last argument, 10, as the frag limit.
    session->SetupSessionForMultiplayer(GameSession::GameMode::Multiplayer, GameSession::MultiplayerMode::Instakill,
                                        GameSession::Connectivity::Online, 1, 0, 10);
    session->votedMap("MP01");
    // The host's own report runs here at once; player 3 reports; player 5 reports and is then gone from the
    // session without a word.
    session->SendPlayerReadyMessage();
    backend.Deliver(Packet("OnRemotePlayerReady", thirdPeer), thirdPeer);
    const PlayerPtr leaver = FakeMultiplayerBackend::MakePlayer(5, "Leaver");
    backend.members.push_back(leaver);
    backend.Deliver(Packet("OnRemotePlayerReady", leaver), leaver);
    // Only the roster changes and no OnMultiplayerPlayerLeft message follows, so the answer has to
    // pick its ready reports by who is still listed.
    backend.Remove(leaver);
    // The set-up may itself have sent packets; without this the indices 0 to 3 below would not be
    // those of the answer.
    backend.sent.clear();

    backend.Deliver(Packet("OnSessionDetailsRequest", joiner), joiner);

    // One packet for the details, one for the all-ready flag and one report each for the host and
    // player 3; the leaver would make it five.
    ASSERT_EQ(backend.sent.size(), 4u);
    for (const auto& packet : backend.sent) EXPECT_EQ(packet.mask, joiner->mask()) << "only the asker hears";
    WireCall details = Decode(backend.sent[0].bytes);
    EXPECT_EQ(details.method, MethodIndex("OnSessionDetailsRequestResponse"));
    EXPECT_EQ(details.Read<int>(), 2);
    EXPECT_EQ(details.Read<int>(), 1);
    EXPECT_EQ(details.Read<int>(), 10);
    EXPECT_EQ(details.Read<std::string>(), "MP01");
    EXPECT_EQ(details.Read<std::string>(), "1.1");
    EXPECT_FALSE(details.arguments.readFailed());

    WireCall ready = Decode(backend.sent[1].bytes);
    EXPECT_EQ(ready.method, MethodIndex("OnRemoteAllPlayersReady"));
    EXPECT_FALSE(ready.Read<bool>()) << "the joiner itself has not reported";

    WireCall first = Decode(backend.sent[2].bytes);
    EXPECT_EQ(first.method, MethodIndex("OnRemotePlayerReady"));
    EXPECT_EQ(first.Read<PlayerPtr>(), local);
    WireCall second = Decode(backend.sent[3].bytes);
    EXPECT_EQ(second.Read<PlayerPtr>(), thirdPeer) << "the participant who is gone is not forwarded";
}

TEST_F(SessionNetworkTest, ARequestNamingAnotherParticipantIsNotAnswered) {
    AsHost();
    backend.Deliver(Packet("OnSessionDetailsRequest", joiner), thirdPeer);
    EXPECT_TRUE(backend.sent.empty()) << "the answer would reach a peer that never asked";
    EXPECT_EQ(LinesContaining("OnSessionDetailsRequest from player 3 refused", Engine::LogLevel::Warning), 1);
}

TEST_F(SessionNetworkTest, TheVersionDecidesBeforeAnythingIsStored) {
    struct Case {
        const char* hostVersion;
        bool refused;
        // An equal text is accepted and shows no dialog. Otherwise a number above 1.1, such as
        // 1.2, gives the mismatch dialog, and the rest the old-host one: 1.0 is lower, 1.10 is
        // equal as a number but not as text, and "one" has no number to read.
        const char* dialog;
    };
    // This build is on 1.1.
    const Case cases[] = {
        {"1.1", false, ""},
        {"1.2", true, "UI_ERROR_VERSION_MISMATCH"},           // this client is older
        {"1.0", true, "UI_ERROR_FAILEDTOCONNECT_OLD_HOST"},  // the host is older
        {"1.10", true, "UI_ERROR_FAILEDTOCONNECT_OLD_HOST"}, // the same number, another text
        {"1.1 ", true, "UI_ERROR_FAILEDTOCONNECT_OLD_HOST"},
        {"one", true, "UI_ERROR_FAILEDTOCONNECT_OLD_HOST"},
        {"", true, "UI_ERROR_FAILEDTOCONNECT_OLD_HOST"},
    };
    AsClient();
    DialogController* dialog = MakePlayerOneMenus();
    ASSERT_NE(dialog, nullptr);
    int received = 0;
    session->OnSessionDetailsReceived += [&] { ++received; };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("host version \"") + c.hostVersion + "\"");
        session->gameMode = GameSession::GameMode::SinglePlayer;
        dialog->HideDialog();
        // A refused row leaves the backend disconnected with a count of 1, which would spoil the
        // next row.
        backend.disconnects = 0;
        backend.state = Multiplayer::ConnectionState::Connected;
        received = 0;

        backend.Deliver(Packet("OnSessionDetailsRequestResponse", 2, 0, 5, Text(""), Text(c.hostVersion)), hostPeer);

        EXPECT_EQ(backend.disconnects, c.refused ? 1 : 0);
        EXPECT_EQ(received, c.refused ? 0 : 1);
        EXPECT_EQ(session->gameMode,
                  c.refused ? GameSession::GameMode::SinglePlayer : GameSession::GameMode::Multiplayer);
        EXPECT_EQ(dialog->Shown(), c.refused);
        if (c.refused) {
            EXPECT_EQ(dialog->dialogText(), c.dialog);
            EXPECT_EQ(dialog->dialogType(), DialogController::DialogType::Ok);
        }
    }
}

TEST_F(SessionNetworkTest, DetailsOutsideTheirRangesAreRefusedWhole) {
    struct Case {
        const char* what;
        int gameMode, multiplayerMode, fragLimit;
        const char* votedMap;
        bool accepted;
    };
    // Each refused row breaks a single rule, so a failure points to one check. The rows probe the
    // edges: 2 is the last game mode and 3 is out, a frag limit of 1 passes and 0 does not, and a
    // map must be empty or match a listed multiplayer name letter for letter.
    const Case cases[] = {
        {"a map the metadata lists", 2, 1, 3, "MP02", true},
        {"between matches", 2, 0, 1, "", true},
        {"game mode past the last", 3, 0, 5, "", false},
        {"negative game mode", -1, 0, 5, "", false},
        {"multiplayer mode past the last", 2, 3, 5, "", false},
        {"a frag limit of 0", 2, 0, 0, "", false},
        {"a negative frag limit", 2, 0, -4, "", false},
        {"a map spelt in another case", 2, 0, 5, "mp02", false},
        {"a campaign level", 2, 0, 5, "E1M1", false},
        {"a scene nobody lists", 2, 0, 5, "Transition", false},
    };
    AsClient();
    int received = 0;
    session->OnSessionDetailsReceived += [&] { ++received; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Coop, 99 and MP01 appear in no row, so storing even one of those fields before a refusal
        // would show.
        session->gameMode = GameSession::GameMode::Coop;
        session->multiplayerMode = GameSession::MultiplayerMode::Deathmatch;
        session->fragLimit = 99;
        session->votedMap("MP01");
        received = 0;
        log().Clear();

        backend.Deliver(Packet("OnSessionDetailsRequestResponse", c.gameMode, c.multiplayerMode, c.fragLimit,
                               Text(c.votedMap), Text("1.1")),
                        hostPeer);

        EXPECT_EQ(received, c.accepted ? 1 : 0);
        if (c.accepted) {
            EXPECT_EQ(static_cast<int>(session->gameMode), c.gameMode);
            EXPECT_EQ(session->fragLimit, c.fragLimit);
            EXPECT_EQ(session->votedMap(), c.votedMap);
        } else {
            EXPECT_EQ(session->gameMode, GameSession::GameMode::Coop);
            EXPECT_EQ(session->multiplayerMode, GameSession::MultiplayerMode::Deathmatch);
            EXPECT_EQ(session->fragLimit, 99);
            EXPECT_EQ(session->votedMap(), "MP01");
            EXPECT_EQ(log().Count(Engine::LogLevel::Warning) + log().Count(Engine::LogLevel::Error), 1);
        }
        // Refused values cost a log line but not the connection, unlike a version that differs.
        EXPECT_EQ(backend.disconnects, 0);
    }
}

TEST_F(SessionNetworkTest, OnlyTheHostDeclaresDetailsAndReadiness) {
    AsClient();
    int received = 0;
    session->OnSessionDetailsReceived += [&] { ++received; };
    // The values would be accepted from the host, so the sender is the only ground for refusing
    // them.
    backend.Deliver(Packet("OnSessionDetailsRequestResponse", 2, 0, 5, Text("MP01"), Text("1.1")), thirdPeer);
    backend.Deliver(Packet("OnRemoteAllPlayersReady", true), thirdPeer);
    EXPECT_EQ(received, 0);
    EXPECT_EQ(session->votedMap(), "");
    EXPECT_FALSE(session->allPlayersReady());
    EXPECT_EQ(backend.disconnects, 0);

    // After a hand-over the new host's word counts and the old one's does not.
    backend.host = thirdPeer;
    // Only backend.host has changed and no OnMultiplayerHostMigrated message was sent, so the
    // sender has to be checked against the current host as each packet arrives.
    backend.Deliver(Packet("OnRemoteAllPlayersReady", true), hostPeer);
    EXPECT_FALSE(session->allPlayersReady());
    backend.Deliver(Packet("OnRemoteAllPlayersReady", true), thirdPeer);
    EXPECT_TRUE(session->allPlayersReady());
}

TEST_F(SessionNetworkTest, AForgedReadyFlagDoesNotCompleteTheSession) {
    AsHost();
    // This leaves the host and the joiner, so the joiner's report is the only one missing and a
    // wrongly accepted one would complete the session at once.
    backend.Remove(thirdPeer);
    session->SendPlayerReadyMessage();
    EXPECT_FALSE(session->allPlayersReady());

    // Player 3, no longer listed but still sending, speaks for the joiner.
    backend.Deliver(Packet("OnRemotePlayerReady", joiner), thirdPeer);
    EXPECT_FALSE(session->allPlayersReady());
    EXPECT_EQ(SentCalls("OnRemoteAllPlayersReady"), 0);

    backend.Deliver(Packet("OnRemotePlayerReady", joiner), joiner);
    EXPECT_TRUE(session->allPlayersReady());
    ASSERT_EQ(SentCalls("OnRemoteAllPlayersReady"), 1);
    EXPECT_EQ(backend.sent.back().mask, local->mask() | joiner->mask());
}

TEST_F(SessionNetworkTest, AHostAloneIsReadyAtOnce) {
    local->playerIndex = 0;
    backend.members = {local};
    backend.host = local;
    session->SendPlayerReadyMessage();
    EXPECT_TRUE(session->allPlayersReady());
}

TEST_F(SessionNetworkTest, ALeaverOrAHandOverLetsTheHostDeclareAllReady) {
    AsHost();
    session->SendPlayerReadyMessage();
    backend.Deliver(Packet("OnRemotePlayerReady", thirdPeer), thirdPeer);
    EXPECT_FALSE(session->allPlayersReady());

    // The joiner is off the list before the message goes out, so the recount it sets off no longer
    // waits for a report that will not come.
    backend.Remove(joiner);
    Engine::SceneObject::SendMessageToAll("OnMultiplayerPlayerLeft", joiner);
    EXPECT_TRUE(session->allPlayersReady());

    // A client that becomes host checks again.
    session->ResetPlayerReadyMessages();
    AsClient();
    backend.Deliver(Packet("OnRemotePlayerReady", hostPeer), hostPeer);
    backend.Deliver(Packet("OnRemotePlayerReady", thirdPeer), thirdPeer);
    // The client has now taken the reports of the host, player 3 and itself, yet its flag waits
    // for the host's OnRemoteAllPlayersReady.
    session->SendPlayerReadyMessage();
    EXPECT_FALSE(session->allPlayersReady()) << "a client never declares";
    backend.Remove(hostPeer);
    backend.host = local;
    // The reports gathered as a client still count after the hand-over, so the new host can
    // declare at once without asking anyone to report again.
    Engine::SceneObject::SendMessageToAll("OnMultiplayerHostMigrated", local);
    EXPECT_TRUE(session->allPlayersReady());
}

TEST_F(SessionNetworkTest, ColoursComeOnlyFromTheirOwnParticipant) {
    AsClient();
    const LevelMetadata* metadata = LevelMetadata::instance();
    ASSERT_NE(metadata, nullptr);
    EXPECT_EQ(session->GetMultiplayerColours(thirdPeer), metadata->defaultPlayer1Colours)
        << "a participant who never sent hues gets the first default colours";

    // Hues are clamped to 0 to 255 instead of being refused: 300 becomes 255, -5 becomes 0 and 128
    // stays.
    backend.Deliver(Packet("OnRemotePlayerSetColours", thirdPeer, 300, -5, 128), thirdPeer);
    const PlayerColours clamped = PlayerColours::CreateFromHues(255, 0, 128);
    EXPECT_EQ(session->GetMultiplayerColours(thirdPeer), clamped);

    backend.Deliver(Packet("OnRemotePlayerSetColours", thirdPeer, 10, 10, 10), hostPeer);
    EXPECT_EQ(session->GetMultiplayerColours(thirdPeer), clamped) << "not even the host paints another player";
    EXPECT_EQ(LinesContaining("OnRemotePlayerSetColours from player 1 refused", Engine::LogLevel::Warning), 1);

    // Losing the connection drops the stored hues, so the lookup falls back to the defaults as for
    // a player who never sent any.
    Engine::SceneObject::SendMessageToAll("OnMultiplayerDisconnected", Multiplayer::Error::ConnectionLost);
    EXPECT_EQ(session->GetMultiplayerColours(thirdPeer), metadata->defaultPlayer1Colours);
}

TEST_F(SessionNetworkTest, ConnectingAndJoiningSendTheLocalHues) {
    AsHost();
    session->SendPlayerReadyMessage();
    Engine::SceneObject::SendMessageToAll("OnMultiplayerConnected");
    EXPECT_FALSE(session->allPlayersReady());
    ASSERT_EQ(SentCalls("OnRemotePlayerSetColours"), 1);
    EXPECT_EQ(backend.sent.back().mask, joiner->mask() | thirdPeer->mask() | local->mask());
    WireCall colours = Decode(backend.sent.back().bytes);
    EXPECT_EQ(colours.Read<PlayerPtr>(), local);

    backend.sent.clear();
    Engine::SceneObject::SendMessageToAll("OnMultiplayerPlayerJoined", joiner);
    ASSERT_EQ(backend.sent.size(), 1u);
    EXPECT_EQ(backend.sent[0].mask, joiner->mask());
    EXPECT_EQ(Decode(backend.sent[0].bytes).method, MethodIndex("OnRemotePlayerSetColours"));

    Engine::SceneObject::SendMessageToAll("OnMultiplayerDisconnected", Multiplayer::Error::NoError);
    EXPECT_EQ(session->votedMap(), "");
}

TEST_F(SessionNetworkTest, TheSentHuesAreThoseOfTheFirstPlayersSettingsRecord) {
    Framework::RegisterTypes();
    auto* saves = Engine::SceneObject::Create("saves")->AddComponent<SaveGameManager>();
    ASSERT_FALSE(saves->globalSaveData.empty());
    // Three different values, so that hues sent in the wrong order would be noticed; they are set
    // before the connect message, which is when they are sent.
    saves->globalSaveData[0]->primaryColourHue = 10;
    saves->globalSaveData[0]->secondaryColourHue = 20;
    saves->globalSaveData[0]->illuminationColourHue = 30;
    AsHost();
    Engine::SceneObject::SendMessageToAll("OnMultiplayerConnected");
    ASSERT_EQ(SentCalls("OnRemotePlayerSetColours"), 1);
    WireCall colours = Decode(backend.sent.back().bytes);
    EXPECT_EQ(colours.Read<PlayerPtr>(), local);
    EXPECT_EQ(colours.Read<int>(), 10);
    EXPECT_EQ(colours.Read<int>(), 20);
    EXPECT_EQ(colours.Read<int>(), 30);
}

TEST_F(SessionNetworkTest, ABrokenPacketChangesNothing) {
    AsClient();
    int received = 0;
    session->OnSessionDetailsReceived += [&] { ++received; };
    const auto whole = Packet("OnSessionDetailsRequestResponse", 2, 1, 8, Text("MP01"), Text("1.1"));
    // The cut falls in the version, the last argument, so the four before it can still be read in
    // full; none of them may be stored until the whole call has been read.
    const std::vector<std::uint8_t> truncated(whole.begin(), whole.end() - 2);
    backend.Deliver(truncated, hostPeer);

    // A text whose length runs past the packet.
    MultiplayerBuffer lying;
    std::int32_t id = SessionViewID, gameMode = 2, mode = 1, frags = 8;
    // Claims 1,048,576 although nothing follows it, so the reader has to check a length against
    // the bytes left before using it.
    std::int32_t claimedLength = 1 << 20;
    bool isRemoteCall = true;
    std::int16_t method = MethodIndex("OnSessionDetailsRequestResponse");
    // The header goes first, as the view, the remote-call flag and the method number; the
    // arguments follow in their order up to the map's length.
    lying.Serialize(id);
    lying.Serialize(isRemoteCall);
    lying.Serialize(method);
    lying.Serialize(gameMode);
    lying.Serialize(mode);
    lying.Serialize(frags);
    lying.Serialize(claimedLength);
    backend.Deliver(lying.data(), hostPeer);

    EXPECT_EQ(received, 0);
    // Both packets carried a frag limit of 8, so the starting value of 1 shows that neither was
    // stored in part.
    EXPECT_EQ(session->fragLimit, 1);
    EXPECT_EQ(session->votedMap(), "");
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 2) << "each dropped packet is logged once";

    // Shows that the cut was the reason for the drop, and that the bad packets left the session
    // able to take the next one.
    backend.Deliver(whole, hostPeer);
    EXPECT_EQ(received, 1) << "the same call whole is taken";
}

TEST_F(SessionNetworkTest, PeerNamesAreLoggedWithoutMarkup) {
    AsHost();
    // The colour prefix and the word in angle brackets go entirely, and [br] is cut out of the
    // middle of the name, which joins Ev and il to Evil.
    joiner->name = "RGBA(1.000, 0.000, 0.000, 1.000)Ev[br]il<PLAYER>";
    backend.Deliver(Packet("OnRemotePlayerReady", joiner), joiner);
    EXPECT_EQ(LinesContaining("Session: player Evil => 2 is ready", Engine::LogLevel::Log), 1);
    EXPECT_EQ(LinesContaining("[br]", Engine::LogLevel::Log), 0);
}
