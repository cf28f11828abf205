// Scores: the table of participants' counters, the match's frag limit, kill feed and frags-left warnings, the
// ranking and the winner, and the remote calls that copy the host's table to the clients.
#include "game/ScoreController.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "framework/DebugUtils.h"
#include "game/GameController.h"
#include "game/GameSession.h"
#include "game/NameSanitizer.h"
#include "hud/HUD.h"
#include "hud/Language.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerPlayer.h"
#include "multiplayer/MultiplayerView.h"
#include "player/CameraController.h"
#include "player/Player.h"
#include "player/PlayerInfo.h"
#include "player/PlayerManager.h"
#include "player/Weapon.h"

namespace {

// Keeps one row of counters per participant and turns kills into counts, messages and the end of
// the match. Offline or on the host, ScoreKill changes the rows and the host sends each changed
// one; clients take theirs through ReceiveScore. Warnings and the kill feed are made on each peer
// from its own table. After a host hand-over, OnMultiplayerHostMigrated notes whose counts are
// due, and ReceiveScore uses that note together with the participants counted since to settle
// which numbers are newer.
const Engine::Color FeedYellow{1.0f, 0.9216f, 0.0157f, 1.0f};
const Engine::Color Magenta{1.0f, 0.0f, 1.0f, 1.0f};
constexpr float FraggedMessageSeconds = 3;
constexpr float KillTheMutantSeconds = 1.5f;

// Three decimals: 0.9216 becomes "0.922" and 0.0157 becomes "0.016". snprintf cuts a longer text
// to fit the buffer instead of writing past it.
std::string ColourComponent(float value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.3f", static_cast<double>(value));
    return buffer;
}

// A participant without a player object at the moment counts as no mutant.
bool IsMutantPlayer(const PlayerInfo& info) {
    const Player* player = info.player.get();
    return player && player->isMutant();
}

std::string ColourTagOf(const PlayerInfo& info) {
    return ScoreController::ColourTag(IsMutantPlayer(info) ? Magenta : FeedYellow);
}

bool Networked() { return !GameSession::isOffline(); }

// A name as the feed shows it: a peer's name carries no markup into the line and is capped.
std::string FeedName(const PlayerInfo& info) { return NameSanitizer::Sanitize(info.name()); }

// True where kills are counted. A networked client leaves the rows alone and waits for the host's
// numbers, otherwise a kill would be counted twice.
bool CountsHere() { return GameSession::isOffline() || Multiplayer::isHost(); }

}  // namespace

// FeedYellow gives "RGBA(1.000, 0.922, 0.016, 1.000)". NameSanitizer removes text of this form
// from names, so a tag in a feed line comes from here and not from a player's name.
std::string ScoreController::ColourTag(const Engine::Color& colour) {
    return "RGBA(" + ColourComponent(colour.r) + ", " + ColourComponent(colour.g) + ", " + ColourComponent(colour.b) +
           ", " + ColourComponent(colour.a) + ")";
}

std::string ScoreController::ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    // An empty search text is found at every position, so the loop below would not end.
    if (from.empty()) return text;
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again: "a" to "aa" in "a" gives "aa".
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

const Engine::TypeInfo& ScoreController::Type() {
    using S = ScoreController;
    // Both remote calls are open to anyone, so ReceiveScore and OnRemoteScoresRequest have to
    // check the sender themselves.
    static const auto info =
        Engine::TypeInfo::Define<S, Engine::Behaviour>("ScoreController")
            .Field("comboKillTime", &S::comboKillTime)
            .Field("multiKillTime", &S::multiKillTime)
            .Message("OnMultiplayerPlayerJoined", &S::OnMultiplayerPlayerJoined)
            .Message("OnMultiplayerHostMigrated", &S::OnMultiplayerHostMigrated)
            .Remote("ReceiveScore", &S::ReceiveScore, Engine::CallableBy::Anyone)
            .Remote("OnRemoteScoresRequest", &S::OnRemoteScoresRequest, Engine::CallableBy::Anyone);
    return info;
}

void ScoreController::Awake() {
    SingletonBehaviour::Awake();
    // An object that did not become the instance stops here and sets up neither table nor view.
    if (instance() != this) return;
    _playerScores.clear();
    _multiplayerView = GetComponent<MultiplayerView>();
}

std::shared_ptr<PlayerScore> ScoreController::Find(const PlayerInfo* player) const {
    for (const auto& [info, score] : _playerScores)
        if (info.get() == player) return score;
    return nullptr;
}

// Compares the player index and not the pointer, so a different object for the same participant
// still finds the row. Rows without a multiplayer player are skipped.
std::shared_ptr<PlayerScore> ScoreController::Find(const MultiplayerPlayer* player) const {
    if (!player) return nullptr;
    for (const auto& [info, score] : _playerScores)
        if (info && info->multiplayerPlayer && info->multiplayerPlayer->playerIndex == player->playerIndex)
            return score;
    return nullptr;
}

// A participant who is already in the table keeps the place but gets a fresh, zeroed score.
// Whoever still holds the old score object no longer sees the table's counts.
void ScoreController::PlayerJoined(std::shared_ptr<PlayerInfo> player) {
    if (!player) return;
    auto score = std::make_shared<PlayerScore>(player);
    for (auto& entry : _playerScores)
        if (entry.first == player) {
            entry.second = std::move(score);
            return;
        }
    _playerScores.emplace_back(std::move(player), std::move(score));
}

void ScoreController::PlayerLeft(const std::shared_ptr<PlayerInfo>& player) {
    if (!player) return;
    // Once the match is over its table is final: a peer that goes while the scores show (or while this peer is
    // still hearing the host's last counts) keeps its row, so every peer ends with the same table.
    if (const GameController* controller = GameController::instance()) {
        const GameController::State state = controller->state();
        if (state == GameController::State::Finishing || state == GameController::State::DisplayScores) return;
    }
    // Removes only the table's hold on the score; a caller that kept the shared pointer can still
    // read it.
    std::erase_if(_playerScores, [&player](const auto& entry) { return entry.first == player; });
}

std::shared_ptr<PlayerScore> ScoreController::GetScore(const std::shared_ptr<PlayerInfo>& player) const {
    return Find(player.get());
}

bool ScoreController::ValidPlayer(const std::shared_ptr<PlayerInfo>& playerInfo) const {
    return playerInfo && Find(playerInfo.get());
}

// Sorts by frags downwards, then deaths upwards, then name: 5 frags with 3 deaths stands before 5
// with 4, and both before 4 with 0. The list is new, but its elements are the live scores, so
// later kills change the numbers without changing this order.
std::vector<std::shared_ptr<PlayerScore>> ScoreController::GetSortedScores() const {
    std::vector<std::shared_ptr<PlayerScore>> sorted;
    for (const auto& [info, score] : _playerScores) sorted.push_back(score);
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        if (a->frags != b->frags) return a->frags > b->frags;
        if (a->deaths != b->deaths) return a->deaths < b->deaths;
        // A score without a participant compares as an empty name and so stands first among
        // equals.
        const std::string nameA = a->playerInfo ? a->playerInfo->name() : std::string();
        const std::string nameB = b->playerInfo ? b->playerInfo->name() : std::string();
        return nameA < nameB;
    });
    return sorted;
}

std::string ScoreController::GetWinnerName() const {
    // Starting at 0 with a strict comparison means that someone needs at least one frag to win;
    // otherwise the name is empty. On equal frags the earlier row stays.
    int best = 0;
    const PlayerScore* winner = nullptr;
    for (const auto& [info, score] : _playerScores)
        if (score->frags > best) {
            best = score->frags;
            winner = score.get();
        }
    return winner && winner->playerInfo ? winner->playerInfo->name() : std::string();
}

// Clears the counters in place, so those who hold a score object see the zeros too. The warning
// mark is reset as well, or the next match would stay silent on counts already reported.
void ScoreController::ResetScores() {
    for (const auto& [info, score] : _playerScores) {
        score->frags = score->deaths = score->enemiesKilled = 0;
        score->itemsFound = score->maxCombo = score->numberOfCombos = 0;
    }
    secretsFound = 0;
    fragsLeftReported = NoFragsLeftReported;
}

// Kills outside the Playing state change nothing and show nothing. Otherwise the counting comes
// first, so that on the counting peer the warning below sees the new frags; a client works with
// the numbers it has received so far.
void ScoreController::ScoreKill(const std::shared_ptr<PlayerInfo>& killer, const std::shared_ptr<PlayerInfo>& victim,
                                const Weapon* killedWith) {
    const GameController* controller = GameController::instance();
    if (!controller || controller->state() != GameController::State::Playing) return;
    const GameSession* session = GameSession::instance();
    // The killer must exist, so a death with neither killer nor victim given is no suicide.
    const bool suicide = killer && killer == victim;

    if (CountsHere()) {
        if (const auto score = killer ? Find(killer.get()) : nullptr) {
            // Noted before the row changes hands, so that ReceiveScore can tell that this peer's
            // count is newer than one sent during a hand-over.
            NoteCounted(*score);
            // A suicide takes one frag away, from 0 to -1. In the mutant mode a kill adds a frag
            // only when the killer is the mutant; in the other modes each kill of another does.
            if (suicide) --score->frags;
            else if (!GameSession::isMutant() || IsMutantPlayer(*killer)) ++score->frags;
            if (Networked() && Multiplayer::isHost()) SendScore(*score, nullptr);
            const int fragLimit = session ? session->fragLimit : 0;
            // With a limit of 10, the tenth frag leaves 0 and ends the match. The state was tested
            // only at the top, so the victim's death below is still counted and sent after
            // GameOver.
            if (fragLimit - score->frags <= 0)
                if (GameController* live = GameController::instance()) live->GameOver();
        }
        if (const auto score = victim ? Find(victim.get()) : nullptr) {
            NoteCounted(*score);
            ++score->deaths;
            if (Networked() && Multiplayer::isHost()) SendScore(*score, nullptr);
        }
        onFragScoreChange.Invoke();
    }

    if (session && session->gameMode == GameSession::GameMode::Multiplayer)
        if (const auto score = killer ? Find(killer.get()) : nullptr) AnnounceFragsLeft(*score);
    ShowKillFeed(killer, victim, killedWith);
}

// The mark is shared by all killers, so a count is announced once. With 2 left reported, a second
// player who also comes to 2 left is silent, and the next warning is for 1. A suicide raises the
// killer's count left and repeats nothing.
void ScoreController::AnnounceFragsLeft(const PlayerScore& killerScore) {
    const GameSession* session = GameSession::instance();
    const int left = (session ? session->fragLimit : 0) - killerScore.frags;
    if (left <= 0 || left > FragsLeftWarnings || left >= fragsLeftReported) return;
    fragsLeftReported = left;
    if (const CameraController* cameras = CameraController::instance())
        cameras->EachHUD([left](HUD& hud) { hud.DisplayFragsLeftText(left); });
}

// Writes the feed line to each HUD, then a centre message for the killer alone if he plays on this
// machine. A death without a killer gives no line.
void ScoreController::ShowKillFeed(const std::shared_ptr<PlayerInfo>& killer,
                                   const std::shared_ptr<PlayerInfo>& victim, const Weapon* killedWith) {
    if (!killer) return;
    const CameraController* cameras = CameraController::instance();
    if (!cameras) return;
    const bool suicide = killer == victim;
    if (suicide) {
        // The name goes in after the translation is fetched and is sanitised first, so it cannot
        // bring a placeholder or a colour tag of its own.
        const std::string line =
            ColourTagOf(*killer) + ReplaceAll(Language::Get("HUD_PLAYER_SUICIDED"), "<PLAYER>", FeedName(*killer));
        cameras->EachHUD([&line](HUD& hud) { hud.ShowGenericMessage(line, {}); });
        return;
    }
    if (!victim) return;
    // The marker is added after both names were sanitised, so a name cannot supply a second one.
    const std::string line =
        ColourTagOf(*killer) + FeedName(*killer) + " [ICON] " + ColourTagOf(*victim) + FeedName(*victim);
    // The weapon's icon stands at the marker between the two names.
    std::vector<Engine::Ref<Engine::SceneObject>> icons;
    if (killedWith && killedWith->weaponIconTemplate) icons.push_back(killedWith->weaponIconTemplate);
    cameras->EachHUD([&line, &icons](HUD& hud) { hud.ShowGenericMessage(line, icons); });

    if (!killer->isLocal) return;
    // A negative index would turn into a very large one here and fail the bounds test below,
    // giving no HUD.
    const auto index = static_cast<std::size_t>(killer->localPlayerIndex);
    HUD* own = index < cameras->playerHUDs.size() ? cameras->playerHUDs[index].get() : nullptr;
    if (!own) return;
    const GameController* controller = GameController::instance();
    const auto& mutant = controller ? controller->currentMutantInfo : nullptr;
    // In the mutant mode, when neither side was the mutant, the killer is reminded of the real
    // target and the usual frag message is left out.
    if (GameSession::isMutant() && mutant && mutant != killer && mutant != victim) {
        own->ShowCenterMessage(Language::Get("HUD_KILL_THE_MUTANT"), KillTheMutantSeconds, Magenta);
        return;
    }
    // The line break is replaced first and the name inserted last, so the name's own text is not
    // searched for "[br]".
    const std::string message =
        ReplaceAll(ReplaceAll(Language::Get("HUD_FRAGGED_PLAYER"), "[br]", "\n"), "<PLAYER>", FeedName(*victim));
    own->ShowCenterMessage(message, FraggedMessageSeconds, FeedYellow);
}

// This counter and those for items and combos change on whichever peer calls, and SendScore does
// not carry them: only frags and deaths travel.
void ScoreController::ScoreEnemyKill(const std::shared_ptr<PlayerInfo>& killer) {
    if (const auto score = killer ? Find(killer.get()) : nullptr) ++score->enemiesKilled;
}

void ScoreController::ScoreItemFound(const std::shared_ptr<PlayerInfo>& finder) {
    if (const auto score = finder ? Find(finder.get()) : nullptr) ++score->itemsFound;
}

void ScoreController::ScoreComboAchived(const std::shared_ptr<PlayerInfo>& achiever, int comboCount) {
    if (const auto score = achiever ? Find(achiever.get()) : nullptr) {
        // After combos of 4, 7 and 5 the count is 3 and the maximum 7.
        ++score->numberOfCombos;
        score->maxCombo = std::max(score->maxCombo, comboCount);
    }
}

void ScoreController::ScoreMutilAchived(const std::shared_ptr<PlayerInfo>&, int) {}

// Secrets are counted for the whole level, not per participant.
void ScoreController::ScoreSecretFound() { ++secretsFound; }

void ScoreController::FireScoreChange(const std::shared_ptr<PlayerInfo>&) {}

void ScoreController::ReceiveScore(std::shared_ptr<MultiplayerPlayer> player, int frags, int deaths) {
    // Every peer's table follows the host's sends, in the order the host made them. After a host hand-over each
    // other peer sends its own participant's counts to the new host, once; the new host takes them unless it has
    // already counted a kill or death of that participant itself (its count is then the newer), and passes the
    // result on to the others. No peer but the host ever sets a table row here.
    const std::shared_ptr<MultiplayerPlayer>& sender = MultiplayerView::sender();
    // The host's own sends and calls this peer makes to itself are taken directly; others must
    // pass the hand-over test.
    const bool hostOrHere = sender && (sender == Multiplayer::hostPlayer() || sender == Multiplayer::player());
    bool handOverCounts = false;
    if (sender && !hostOrHere) {
        const bool own = player && player->playerIndex == sender->playerIndex;
        // The order of the tests matters: erase runs only for a participant's own score on the
        // host, so a refused call does not use up the one that is due. It returns 0 when nothing
        // was due, which also refuses a second send.
        if (!own || !Multiplayer::isHost() || _ownScoresDue.erase(sender->playerIndex) == 0) {
            DebugUtils::LogWarning("Scores: player ", sender->playerIndex, " sent the score of player ",
                                   player ? player->playerIndex : -1,
                                   own ? " outside a host hand-over" : "", "; it is ignored");
            return;
        }
        handOverCounts = true;
    }
    // A null or unknown player finds no row and ends here, before player is read below.
    const auto score = Find(player.get());
    if (!score) return;
    // If the peer sent 4 frags and this host has since counted a fifth, the 4 is dropped and the 5
    // goes out to the others, the sender included.
    if (handOverCounts && _countedSinceHandOver.contains(player->playerIndex)) {
        // The peer's counts were sent before it heard of this host's later kill or death: this table is newer.
        SendScore(*score, nullptr);
        return;
    }
    score->frags = frags;
    score->deaths = deaths;
    // Passes the accepted counts on, because the other clients do not take them from the peer
    // itself.
    if (handOverCounts) SendScore(*score, nullptr);
    onFragScoreChange.Invoke();
}

void ScoreController::OnRemoteScoresRequest(std::shared_ptr<MultiplayerPlayer> player) {
    // Answered to the asker only; a request naming someone else would send them a table they never asked for.
    const std::shared_ptr<MultiplayerPlayer>& sender = MultiplayerView::sender();
    if (sender && (!player || player->playerIndex != sender->playerIndex)) {
        DebugUtils::LogWarning("A scores request named another participant than its sender; it is ignored");
        return;
    }
    SendScoresToPlayer(player);
}

// Names this peer's own player, since OnRemoteScoresRequest refuses a request for anyone but its
// sender.
void ScoreController::RequestScores() {
    if (MultiplayerView* view = _multiplayerView.get())
        view->RPC("OnRemoteScoresRequest", RemoteCallMode::Server, Multiplayer::player());
}

// A null target means all other peers. A participant without a multiplayer player, or a missing
// view, sends nothing.
void ScoreController::SendScore(const PlayerScore& score, const std::shared_ptr<MultiplayerPlayer>& target) {
    MultiplayerView* view = _multiplayerView.get();
    const auto& participant = score.playerInfo ? score.playerInfo->multiplayerPlayer : nullptr;
    if (!view || !participant) return;
    if (target) view->RPC("ReceiveScore", target, participant, int{score.frags}, int{score.deaths});
    else view->RPC("ReceiveScore", RemoteCallMode::Others, participant, int{score.frags}, int{score.deaths});
}

void ScoreController::SendScoresToPlayer(const std::shared_ptr<MultiplayerPlayer>& target) {
    // Needed because SendScore reads a null target as everyone, so the whole table would go to all
    // peers.
    if (!target) return;
    for (const auto& [info, score] : _playerScores) SendScore(*score, target);
}

void ScoreController::SendScoresToAllPlayers() {
    for (const auto& [info, score] : _playerScores) SendScore(*score, nullptr);
}

void ScoreController::SendMyScoresToAllPlayers() {
    for (const auto& [info, score] : _playerScores)
        if (info && info->isLocal) SendScore(*score, nullptr);
}

// Only the host answers, so the newcomer gets one table and not one from each peer.
void ScoreController::OnMultiplayerPlayerJoined(std::shared_ptr<MultiplayerPlayer> newPlayer) {
    if (Multiplayer::isHost()) SendScoresToPlayer(newPlayer);
}

// Keeps the index, the same key by which ReceiveScore asks whether this peer has counted for the
// participant.
void ScoreController::NoteCounted(const PlayerScore& score) {
    const auto& participant = score.playerInfo ? score.playerInfo->multiplayerPlayer : nullptr;
    if (participant) _countedSinceHandOver.insert(participant->playerIndex);
}

void ScoreController::OnMultiplayerHostMigrated(std::shared_ptr<MultiplayerPlayer> newHost) {
    // The new host sends its whole table to the others, and every other peer sends its own counts to the new host
    // alone, once. A client takes rows only from the host, so its table ends as the host's last sends left it
    // whatever order the peers heard of the hand-over in.
    _ownScoresDue.clear();
    // Counts noted before this hand-over must not block the ones that peers are about to send.
    _countedSinceHandOver.clear();
    const auto local = Multiplayer::player();
    if (Multiplayer::isHost()) {
        // The host expects one send from each participant but itself; ReceiveScore removes the
        // index when it arrives.
        for (const auto& participant : Multiplayer::players())
            if (participant && participant != local) _ownScoresDue.insert(participant->playerIndex);
        SendScoresToAllPlayers();
        return;
    }
    // With a null host, SendScore would send the rows to all peers instead of one.
    if (!newHost || newHost == local) return;
    for (const auto& [info, score] : _playerScores)
        if (info && info->isLocal) SendScore(*score, newHost);
}
