// The mode and map voting: polls, the tally, the poll-state replay, results and the session messages, with every
// peer call checked against its sender and every option and position range-checked.
#include "multiplayer/MultiplayerVotingSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "framework/DebugUtils.h"
#include "game/GameController.h"
#include "game/GameModeMetadata.h"
#include "game/GameSession.h"
#include "game/GameStarter.h"
#include "game/LevelMetadata.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "menus/VotingMenuController.h"
#include "multiplayer/MultiplayerBuffer.h"
#include "multiplayer/MultiplayerPlayer.h"
#include "multiplayer/MultiplayerView.h"

using V = MultiplayerVotingSystem;

// Runs a two-stage vote in which the host holds the authoritative state and clients mirror it
// through remote calls. A poll opens with BeginPoll, votes travel to the host and come back
// relayed, and EndPoll tallies them and passes the winner to ActOnResult. A mode result leads
// straight into a map poll, and a map result leads to the next match. Clients don't draw options
// of their own when a poll opens; they ask the host, which replays options, kind and votes in a
// fixed order. Handlers check MultiplayerView::sender(), so they work only while a remote call is
// running.
const Engine::TypeInfo& MultiplayerVotingSystem::Type() {
    using Engine::CallableBy;
    // Built once, on the first call, and shared afterwards. The names are the same strings that
    // the RPC calls below pass, so renaming one means changing both places.
    static const auto info =
        Engine::TypeInfo::Define<V, Engine::Behaviour>("MultiplayerVotingSystem")
            .Message("OnMultiplayerPlayerJoined", &V::OnMultiplayerPlayerJoined)
            .Message("OnMultiplayerPlayerLeft", &V::OnMultiplayerPlayerLeft)
            .Message("OnMultiplayerHostMigrated", &V::OnMultiplayerHostMigrated)
            .Message("OnMultiplayerDisconnected", &V::OnMultiplayerDisconnected)
            // The order is the wire index of each call: keep it.
            .Remote("OnRemoteVote", &V::OnRemoteVote, CallableBy::Anyone, {{1, 0, NumOptions - 1}})
            .Remote("OnRemoteSetPollMode", &V::OnRemoteSetPollMode, CallableBy::Host)
            .Remote("OnRemoteClearVotingOptions", &V::OnRemoteClearVotingOptions, CallableBy::Host)
            .Remote("OnRemoteAddVotingOption", &V::OnRemoteAddVotingOption, CallableBy::Host)
            .Remote("OnRemoteVotingOptionsSet", &V::OnRemoteVotingOptionsSet, CallableBy::Host)
            .Remote("SetMultiplayerMode", &V::SetMultiplayerMode, CallableBy::Host,
                    {{0, 0, static_cast<double>(GameSession::MultiplayerMode::Mutant)}})
            .Remote("SendMulitplayerMode", &V::SendMulitplayerMode, CallableBy::Anyone)
            .Remote("OnRemoteBeginPoll", &V::OnRemoteBeginPoll, CallableBy::Host)
            .Remote("OnRemoteSendPollState", &V::OnRemoteSendPollState, CallableBy::Anyone)
            .Remote("OnRemotePollEnded", &V::OnRemotePollEnded, CallableBy::Host);
    return info;
}

void MultiplayerVotingSystem::Awake() {
    // The base class must run first, because the next line relies on instance() being settled. A
    // duplicate component leaves before it looks up a view or touches any poll state.
    SingletonBehaviour::Awake();
    if (instance() != this) return;
    _view = GetComponent<MultiplayerView>();
    // The two timers are the view's state.
    if (MultiplayerView* own = _view.get(); own && !own->observed) own->observed = this;
    _votes.clear();
    _votingOptions.clear();
    _pollIsOpen = false;
}

// --- Checks ---

bool MultiplayerVotingSystem::FromHost(const char* call) {
    const auto& sender = MultiplayerView::sender();
    const auto host = Multiplayer::hostPlayer();
    // Both pointers must be set, so a missing sender and a missing host never count as a match.
    // The host is looked up on each call, so after a migration the new host is the one accepted.
    if (sender && host && sender == host) return true;
    DebugUtils::LogWarning("Voting: ", call, " from player ", sender ? sender->playerIndex : -1,
                           " refused: only the host sends it");
    return false;
}

// The participant named in the arguments is chosen by the calling peer, while sender() comes from
// the view. Comparing the two stops one peer from voting or asking in another's name.
bool MultiplayerVotingSystem::FromSelf(const std::shared_ptr<MultiplayerPlayer>& named, const char* call) {
    const auto& sender = MultiplayerView::sender();
    if (sender && named && sender == named) return true;
    DebugUtils::LogWarning("Voting: ", call, " from player ", sender ? sender->playerIndex : -1, " naming player ",
                           named ? named->playerIndex : -1, " refused: a participant speaks only for itself");
    return false;
}

// Gives null as soon as one link of the chain is absent, so callers test the result before using
// it.
VotingMenuController* MultiplayerVotingSystem::FirstVoteScreen() {
    const MenuManagerFactory* factory = MenuManagerFactory::instance();
    const MenuManager* manager = factory ? factory->GetMenuManager(0) : nullptr;
    return manager ? manager->votingMenuController.get() : nullptr;
}

int MultiplayerVotingSystem::LocalIndex() {
    const auto local = Multiplayer::player();
    return local ? local->playerIndex : 0;
}

// Gives 0 while the metadata is not there. A draw then yields no options, and OnRemotePollEnded
// refuses whatever result arrives.
int MultiplayerVotingSystem::SourceLength(bool mapPoll) {
    if (mapPoll) {
        const LevelMetadata* metadata = LevelMetadata::instance();
        return metadata ? static_cast<int>(metadata->multiplayerMaps.size()) : 0;
    }
    const GameModeMetadata* modes = GameModeMetadata::instance();
    return modes ? static_cast<int>(modes->gameModes.size()) : 0;
}

// --- Status ---

bool MultiplayerVotingSystem::anyVoteCasted() const { return _pollIsOpen && !_votes.empty(); }

bool MultiplayerVotingSystem::myVoteCasted() const { return _pollIsOpen && _votes.contains(LocalIndex()); }

// Null entries are skipped, but a listed player who is not connected keeps the answer false, even
// if a vote is held for that index.
bool MultiplayerVotingSystem::allVotesCasted() const {
    if (!_pollIsOpen) return false;
    for (const auto& player : Multiplayer::players()) {
        if (!player) continue;
        if (!player->isConnected() || !_votes.contains(player->playerIndex)) return false;
    }
    return true;
}

// --- Polls ---

void MultiplayerVotingSystem::BeginPoll() {
    // The reset comes before anything is drawn or sent, so options and votes of the previous poll
    // cannot mix with the new ones. _isMapPoll is not touched here: the caller sets the kind
    // beforehand, and the draw depends on it.
    _pollTimeoutRemaining = PollTimeoutDuration;
    _overallTimeoutRemaining = OverallTimeoutDuration;
    _votingOptions.clear();
    _votes.clear();
    _pollIsOpen = true;
    if (VotingMenuController* screen = FirstVoteScreen()) screen->ResetTicks();
    MultiplayerView* through = view();
    if (Multiplayer::isHost()) {
        // Options are drawn before the others are told, so the poll-state requests that clients
        // send in answer find them in place.
        DrawVotingOptions();
        if (through) through->RPC("OnRemoteBeginPoll", RemoteCallMode::Others);
    } else if (through) {
        // The local participant is passed along because the host compares it with the sender and
        // addresses its answers to it. The answers arrive as SetMultiplayerMode and the replay
        // sent by OnRemoteSendPollState.
        const auto local = Multiplayer::player();
        through->RPC("SendMulitplayerMode", RemoteCallMode::Server, local);
        through->RPC("OnRemoteSendPollState", RemoteCallMode::Server, local);
    }
    const GameSession* session = GameSession::instance();
    if (Engine::Application::isDevelopmentBuild() && session && session->autoEnableBots)
        StartCoroutine(AutoVoteRoutine());
}

Engine::Enumerator MultiplayerVotingSystem::AutoVoteRoutine() {
    co_yield Engine::WaitForSeconds(AutoVoteDelay);
    // Drawn among the options held, so a poll of two never gets a vote for a third.
    const int count = std::max(1, static_cast<int>(_votingOptions.size()));
    // With no options held, count is 1 and the draw gives 0, which CastVote refuses because the
    // list is empty. A poll closed during the wait makes CastVote return at once.
    CastVote(Engine::Random::Range(0, count));
}

void MultiplayerVotingSystem::DrawVotingOptions() {
    if (!Multiplayer::isHost()) return;
    const int n = SourceLength(_isMapPoll);
    std::vector<int> options;
    // The target is capped at n because duplicates are rejected: with n = 2, asking for three
    // distinct values would loop forever. With n = 0 the loop never runs and the list stays empty.
    while (static_cast<int>(options.size()) < std::min(NumOptions, n)) {
        const int drawn = Engine::Random::Range(0, n);
        if (std::find(options.begin(), options.end(), drawn) == options.end()) options.push_back(drawn);
    }
    _votingOptions = std::move(options);
    onVotingOptionsSet.Invoke(_votingOptions);
}

void MultiplayerVotingSystem::CastVote(int vote) {
    if (!_pollIsOpen) return;
    // A vote is a position in the list, not the option itself: with options {7, 2, 5}, vote 1
    // means option 2.
    if (vote < 0 || vote >= static_cast<int>(_votingOptions.size())) {
        DebugUtils::LogWarning("Voting: position ", vote, " is not among the ", _votingOptions.size(), " options");
        return;
    }
    const int local = LocalIndex();
    // Repeating the same choice sends nothing. A different position goes through and replaces the
    // earlier vote.
    if (const auto found = _votes.find(local); found != _votes.end() && found->second == vote) return;
    MultiplayerView* through = view();
    if (Multiplayer::isHost()) {
        // RemoteCallMode::Others does not run the method on this peer, so the host stores its own
        // vote and raises the event itself.
        _votes[local] = vote;
        if (through) through->RPC("OnRemoteVote", RemoteCallMode::Others, Multiplayer::player(), vote);
        onVoteCasted.Invoke(local, vote);
    } else if (through) {
        // Recorded here when the host relays it back.
        through->RPC("OnRemoteVote", RemoteCallMode::Server, Multiplayer::player(), vote);
    }
}

// Keyed by player index, so a later vote overwrites the earlier one and a player never counts
// twice.
void MultiplayerVotingSystem::RecordVote(int playerIndex, int vote) {
    _votes[playerIndex] = vote;
    onVoteCasted.Invoke(playerIndex, vote);
}

// Serves both directions: a client's vote on its way to the host, and the host's relay to the
// clients. Votes that arrive while this peer's poll is closed are dropped.
void MultiplayerVotingSystem::OnRemoteVote(std::shared_ptr<MultiplayerPlayer> voter, int vote) {
    if (!_pollIsOpen || !voter) return;
    if (vote < 0 || vote >= NumOptions) return;
    if (Multiplayer::isHost()) {
        // The host counts a vote only from the voter itself, and only for an option it holds.
        if (!FromSelf(voter, "OnRemoteVote")) return;
        if (vote >= static_cast<int>(_votingOptions.size())) {
            DebugUtils::LogWarning("Voting: position ", vote, " from player ", voter->playerIndex,
                                   " is not among the options");
            return;
        }
        // Others includes the voter, and this relay is how a client's own vote gets recorded on
        // its side. The voter travels as an argument because on the clients the sender is the
        // host.
        if (MultiplayerView* through = view()) through->RPC("OnRemoteVote", RemoteCallMode::Others, voter, vote);
        RecordVote(voter->playerIndex, vote);
        return;
    }
    // A client records what the host relays, its own vote included.
    if (!FromHost("OnRemoteVote")) return;
    RecordVote(voter->playerIndex, vote);
}

// Counts votes per position and picks among the leaders. With three options and votes {0: 2, 1: 0,
// 2: 2} the counts are {1, 0, 2} and position 2 wins. With {0: 0, 1: 2} they are {1, 0, 1}, so
// positions 0 and 2 tie and one is drawn. Gives -1 when there are no options.
int MultiplayerVotingSystem::TallyWinner(const std::map<int, int>& votes, int numOptions) {
    if (numOptions <= 0) return -1;
    std::vector<int> counts(static_cast<std::size_t>(numOptions), 0);
    bool any = false;
    for (const auto& [player, position] : votes)
        if (position >= 0 && position < numOptions) {
            ++counts[static_cast<std::size_t>(position)];
            any = true;
        }
    // Without this exit every count would be 0; the outcome is the same even draw over all
    // positions.
    if (!any) return Engine::Random::Range(0, numOptions);
    const int best = *std::max_element(counts.begin(), counts.end());
    std::vector<int> leaders;
    for (int position = 0; position < numOptions; ++position)
        if (counts[static_cast<std::size_t>(position)] == best) leaders.push_back(position);
    return leaders[static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(leaders.size())))];
}

void MultiplayerVotingSystem::EndPoll() {
    if (!Multiplayer::isHost()) return;
    // Options are drawn only when there are none, and before the tally, so the votes count for what was shown.
    if (_votingOptions.empty()) DrawVotingOptions();
    if (_votingOptions.empty()) {
        DebugUtils::LogError("Voting: no ", _isMapPoll ? "maps" : "modes", " to choose from; the poll is closed");
        _votes.clear();
        _pollIsOpen = false;
        return;
    }
    const int position = TallyWinner(_votes, static_cast<int>(_votingOptions.size()));
    // Turns the winning position into the option it stands for: with options {7, 2, 5}, position 0
    // gives 7. That index into the modes or maps is what gets sent and acted on.
    const int winner = _votingOptions[static_cast<std::size_t>(position)];
    // The poll is closed before ActOnResult runs, because after a mode poll that call begins the
    // map poll. Clearing afterwards would shut the new poll.
    _votes.clear();
    _pollIsOpen = false;
    // Sent ahead of ActOnResult, so the end of the mode poll goes out before the OnRemoteBeginPoll
    // of the map poll.
    if (MultiplayerView* through = view()) through->RPC("OnRemotePollEnded", RemoteCallMode::Others, winner);
    onVotingResults.Invoke(winner);
    ActOnResult(winner);
}

void MultiplayerVotingSystem::OnRemotePollEnded(int winningOption) {
    if (!FromHost("OnRemotePollEnded")) return;
    // The range depends on the poll's kind, so this check must come before ActOnResult flips
    // _isMapPoll.
    if (winningOption < 0 || winningOption >= SourceLength(_isMapPoll)) {
        DebugUtils::LogWarning("Voting: result ", winningOption, " is not a ", _isMapPoll ? "map" : "mode");
        onVotingResultRefused.Invoke(winningOption);
        return;
    }
    // Listeners hear the result while _isMapPoll still tells which kind of poll it belongs to.
    onVotingResults.Invoke(winningOption);
    ActOnResult(winningOption);
    // ActOnResult opens no poll on a client, so closing last undoes nothing; the map poll opens
    // with the host's OnRemoteBeginPoll.
    _pollIsOpen = false;
}

void MultiplayerVotingSystem::ActOnResult(int winningOption) {
    GameSession* session = GameSession::instance();
    if (!_isMapPoll) {
        // Switched before BeginPoll below, whose draw reads it to choose between modes and maps.
        _isMapPoll = true;
        const GameModeMetadata* modes = GameModeMetadata::instance();
        if (session && modes && winningOption >= 0 && winningOption < static_cast<int>(modes->gameModes.size()))
            session->multiplayerMode = modes->gameModes[static_cast<std::size_t>(winningOption)].mode;
        // The multiplayer menu's selected mode follows the session's once the menus have it.
        if (Multiplayer::isHost()) {
            BeginPoll();
            if (VotingMenuController* screen = FirstVoteScreen()) screen->StartMapVote();
        }
        return;
    }
    // Reset ahead of the early returns, so the next poll is a mode poll even when this result
    // leads to no map.
    _isMapPoll = false;
    const LevelMetadata* metadata = LevelMetadata::instance();
    if (!metadata || winningOption < 0 || winningOption >= static_cast<int>(metadata->multiplayerMaps.size())) return;
    const auto& map = metadata->multiplayerMaps[static_cast<std::size_t>(winningOption)];
    if (!map) return;
    // Stored before the match controller check, so the session knows the map in both cases.
    if (session) session->votedMap(map->sceneName);
    // At the end of a match the match controller has heard the result and moves on; in the lobby the next game
    // starts here.
    if (GameController::hasInstance()) return;
    const MenuManagerFactory* factory = MenuManagerFactory::instance();
    MenuManager* manager = factory ? factory->GetMenuManager(0) : nullptr;
    GameStarter* starter = manager ? manager->gameStarter.get() : nullptr;
    if (!starter || !session) return;
    // The host and the clients each reach this point through their own result, and each starts the
    // voted map for itself.
    starter->StartNewMultiplayerGame(session->connectivity, GameSession::GameMode::Multiplayer,
                                     session->multiplayerMode, 1, 0, LobbyFragLimit, *map);
}

void MultiplayerVotingSystem::OnRemoteBeginPoll() {
    if (!FromHost("OnRemoteBeginPoll")) return;
    // On a client this takes the asking branch, so the options and votes follow from the host's
    // replay.
    BeginPoll();
}

// --- The poll's state for one participant ---

void MultiplayerVotingSystem::SendVote(const std::shared_ptr<MultiplayerPlayer>& voter, int vote,
                                       const std::shared_ptr<MultiplayerPlayer>& target) {
    // Goes out as an ordinary OnRemoteVote. The receiver accepts it only from the host, so callers
    // check isHost() first.
    if (MultiplayerView* through = view()) through->RPC("OnRemoteVote", target, voter, vote);
}

void MultiplayerVotingSystem::OnRemoteSendPollState(std::shared_ptr<MultiplayerPlayer> asker) {
    if (!Multiplayer::isHost() || !FromSelf(asker, "OnRemoteSendPollState")) return;
    MultiplayerView* through = view();
    if (!through) return;
    // The receiver appends options one by one, so its list is emptied first; otherwise a second
    // request would add the same options again.
    through->RPC("OnRemoteClearVotingOptions", asker);
    for (const int option : _votingOptions) through->RPC("OnRemoteAddVotingOption", asker, option);
    through->RPC("OnRemoteVotingOptionsSet", asker);
    through->RPC("OnRemoteSetPollMode", asker, _isMapPoll);
    // Votes whose player can no longer be found are left out of the replay.
    for (const auto& [index, vote] : _votes)
        if (const auto voter = Multiplayer::GetPlayerFromIndex(index)) SendVote(voter, vote, asker);
}

void MultiplayerVotingSystem::OnRemoteClearVotingOptions() {
    if (!FromHost("OnRemoteClearVotingOptions")) return;
    _votingOptions.clear();
}

void MultiplayerVotingSystem::OnRemoteAddVotingOption(int option) {
    if (!FromHost("OnRemoteAddVotingOption")) return;
    // The poll's kind comes after its options: an option must fit one of the two sources now, and the poll's own
    // once the kind is known.
    const int largest = std::max(SourceLength(true), SourceLength(false));
    // The size limit keeps the list at three entries at most, however many calls arrive.
    if (option < 0 || option >= largest || static_cast<int>(_votingOptions.size()) >= NumOptions) {
        DebugUtils::LogWarning("Voting: option ", option, " refused");
        return;
    }
    _votingOptions.push_back(option);
}

void MultiplayerVotingSystem::OnRemoteVotingOptionsSet() {
    if (!FromHost("OnRemoteVotingOptionsSet")) return;
    // Raised once after the last option, so listeners get the whole list and not each partial one.
    onVotingOptionsSet.Invoke(_votingOptions);
}

void MultiplayerVotingSystem::OnRemoteSetPollMode(bool mapPoll) {
    if (!FromHost("OnRemoteSetPollMode")) return;
    _isMapPoll = mapPoll;
    const int n = SourceLength(mapPoll);
    const std::size_t before = _votingOptions.size();
    // Drops options that fitted only the other source. With 5 modes and 12 maps, option 9 passes
    // OnRemoteAddVotingOption, since 9 < 12, but is removed here for a mode poll, where n is 5.
    std::erase_if(_votingOptions, [n](int option) { return option >= n; });
    // Listeners already heard the list from OnRemoteVotingOptionsSet, so they are told again only
    // if it shrank.
    if (_votingOptions.size() != before) onVotingOptionsSet.Invoke(_votingOptions);
    if (mapPoll)
        if (VotingMenuController* screen = FirstVoteScreen()) screen->StartMapVote();
}

void MultiplayerVotingSystem::SendMulitplayerMode(std::shared_ptr<MultiplayerPlayer> asker) {
    if (!Multiplayer::isHost() || !FromSelf(asker, "SendMulitplayerMode")) return;
    const GameSession* session = GameSession::instance();
    // The mode is cast to int because arguments must match the parameter types exactly, and
    // SetMultiplayerMode takes an int.
    if (MultiplayerView* through = view(); through && session)
        through->RPC("SetMultiplayerMode", asker, static_cast<int>(session->multiplayerMode));
}

void MultiplayerVotingSystem::SetMultiplayerMode(int mode) {
    if (!FromHost("SetMultiplayerMode")) return;
    // Mutant serves as the upper end of the accepted range, so a mode value added above it would
    // be refused until this check and the registered bound are changed.
    if (mode < 0 || mode > static_cast<int>(GameSession::MultiplayerMode::Mutant)) return;
    // The multiplayer menu's selected mode follows, once the menus have one.
    if (GameSession* session = GameSession::instance())
        session->multiplayerMode = static_cast<GameSession::MultiplayerMode>(mode);
}

// --- Session messages ---

void MultiplayerVotingSystem::OnMultiplayerPlayerJoined(std::shared_ptr<MultiplayerPlayer> player) {
    // Only the host sends, since a joiner refuses votes relayed by others. Options and kind are
    // not sent here; they come when the joiner asks for the poll state.
    if (!Multiplayer::isHost() || !player) return;
    for (const auto& [index, vote] : _votes)
        if (const auto voter = Multiplayer::GetPlayerFromIndex(index)) SendVote(voter, vote, player);
}

void MultiplayerVotingSystem::OnMultiplayerPlayerLeft(std::shared_ptr<MultiplayerPlayer> player) {
    // Removes the vote from the tally and keeps a later player with the same index from inheriting
    // it.
    if (player) _votes.erase(player->playerIndex);
}

void MultiplayerVotingSystem::OnMultiplayerHostMigrated(std::shared_ptr<MultiplayerPlayer> newHost) {
    // The short timer starts over at its full 3 seconds, while the overall timer keeps its value.
    if (_pollIsOpen) _pollTimeoutRemaining = PollTimeoutDuration;
    // A new host draws options only when it holds none: drawing over a shorter list would make the votes already
    // cast count for options nobody saw. Clients learn new ones with their next poll-state request.
    if (newHost && newHost == Multiplayer::player() && _votingOptions.empty()) DrawVotingOptions();
}

void MultiplayerVotingSystem::OnMultiplayerDisconnected(Multiplayer::Error) {
    // The options are left in place; the next BeginPoll clears them.
    _pollIsOpen = false;
    _votes.clear();
}

// --- Timers ---

void MultiplayerVotingSystem::Update() {
    if (!_pollIsOpen) return;
    const float dt = Engine::Time::deltaTime();
    // Both timers stop at 0 and reaching it ends nothing here; closing the poll takes a call to
    // EndPoll on the host.
    _pollTimeoutRemaining = std::max(0.0f, _pollTimeoutRemaining - dt);
    // With at most one participant the overall timer is held at 30 seconds, so the countdown
    // starts only when a second one is present.
    if (Multiplayer::players().size() <= 1) _overallTimeoutRemaining = OverallTimeoutDuration;
    else _overallTimeoutRemaining = std::max(0.0f, _overallTimeoutRemaining - dt);
}

void MultiplayerVotingSystem::OnSerializeMultiplayerView(MultiplayerBuffer& buffer) {
    // The same code writes and reads, which keeps the order of the two floats equal on both ends.
    // Working on copies leaves the timers untouched when a read fails.
    float poll = _pollTimeoutRemaining;
    float overall = _overallTimeoutRemaining;
    buffer.Serialize(poll);
    buffer.Serialize(overall);
    if (buffer.isReading() && !buffer.readFailed() && std::isfinite(poll) && std::isfinite(overall)) {
        // Keeps received values within the ranges the local countdown uses: 45 seconds for the
        // overall timer would become 30, and a negative value 0.
        _pollTimeoutRemaining = std::clamp(poll, 0.0f, PollTimeoutDuration);
        _overallTimeoutRemaining = std::clamp(overall, 0.0f, OverallTimeoutDuration);
    }
}
