// The runner's score and vote lines: what the screens between two matches show, and each poll's count.
#include "app/ScoreLog.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/gui/GuiText.h"
#include "game/GameController.h"
#include "game/GameModeMetadata.h"
#include "game/LevelMetadata.h"
#include "game/NameSanitizer.h"
#include "hud/Language.h"
#include "menus/Menu.h"
#include "menus/MenuHeading.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "menus/ScoreMenuController.h"
#include "menus/VotingMenuController.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerPlayer.h"
#include "multiplayer/MultiplayerVotingSystem.h"

namespace {

struct State {
    std::string scoreShown;
    std::string voteShown;
    std::string otherShown;  // another menu after the scores, offline the map menu
    std::vector<std::string> counted;  // waiting to be printed
    int polls = 0;
    bool mapChosen = false;
    Engine::Ref<MultiplayerVotingSystem> listeningTo;
    int votedInPoll = -1;  // the poll (by count) the job voted in for a scripted player
    std::vector<int> options;   // of the open poll
    std::map<int, int> votes;   // player index to position, of the open poll
};
State& Now() {
    static State state;
    return state;
}

MenuManager* FirstManager() {
    const MenuManagerFactory* factory = MenuManagerFactory::instance();
    return factory ? factory->GetMenuManager(0) : nullptr;
}

std::string TextOf(const Engine::GuiText* text) {
    return text && text->sceneObject()->activeInHierarchy() ? Engine::StripGuiTextTags(text->text()) : std::string();
}

template <class T>
const T* At(const std::vector<Engine::Ref<T>>& list, std::size_t index) {
    return index < list.size() ? list[index].get() : nullptr;
}

std::string HeadingOf(const MenuManager& manager) {
    const MenuHeading* heading = manager.logoElement.get();
    const Engine::SceneObject* title = heading ? heading->_headingElement.get() : nullptr;
    const Engine::GuiText* text = title ? title->GetComponent<Engine::GuiText>() : nullptr;
    return heading && heading->isHeadingActive() ? TextOf(text) : std::string();
}

bool Shown(const MenuManager& manager, const Menu* menu) { return menu && manager.currentMenu() == menu; }

bool SameColour(const Engine::Color& a, const Engine::Color& b) {
    return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f && std::abs(a.b - b.b) < 1e-3f;
}

// A participant's name as the screens show it.
std::string PlayerName(int index) {
    const auto player = Multiplayer::GetPlayerFromIndex(index);
    return player ? NameSanitizer::Sanitize(player->name) : "player " + std::to_string(index);
}

// The name of option `option` of the poll.
std::string OptionName(bool mapPoll, int option) {
    if (mapPoll) {
        const LevelMetadata* metadata = LevelMetadata::instance();
        if (metadata && option >= 0 && option < static_cast<int>(metadata->multiplayerMaps.size()) &&
            metadata->multiplayerMaps[static_cast<std::size_t>(option)])
            return metadata->multiplayerMaps[static_cast<std::size_t>(option)]->displayName();
    } else if (const GameModeMetadata* modes = GameModeMetadata::instance();
               modes && option >= 0 && option < static_cast<int>(modes->gameModes.size())) {
        return Language::Get(modes->gameModes[static_cast<std::size_t>(option)].nameTag);
    }
    return "option " + std::to_string(option);
}

// The votes of the open poll as this peer's voting system recorded them, and their options: a poll's options start
// it afresh (the host's replay of a poll's state sends its options before its votes).
void OnOptions(const std::vector<int>& options) {
    Now().options = options;
    Now().votes.clear();
}
void OnVote(int player, int position) { Now().votes[player] = position; }

// At a poll's end, before the result moves anything: every vote counted, and the winner.
void OnResult(int winningOption) {
    State& state = Now();
    const MultiplayerVotingSystem* voting = state.listeningTo.get();
    const bool mapPoll = voting && voting->isMapPoll();
    std::string line = std::string("vote: counted ") + (mapPoll ? "map" : "mode") + ":";
    for (const auto& [player, position] : state.votes) {
        const int option = position >= 0 && position < static_cast<int>(state.options.size())
                               ? state.options[static_cast<std::size_t>(position)]
                               : -1;
        // Appended piece by piece: a literal joined to a temporary string trips GCC's -Wrestrict at -O3.
        line.append(" ").append(std::to_string(player)).append(":").append(PlayerName(player));
        line.append("=").append(OptionName(mapPoll, option));
    }
    line.append(" -> ").append(OptionName(mapPoll, winningOption));
    state.counted.push_back(line);
    state.votes.clear();
    ++state.polls;
    if (mapPoll) state.mapChosen = true;
}

}  // namespace

namespace ScoreLog {

std::string DescribeScoreScreen() {
    const MenuManager* manager = FirstManager();
    const ScoreMenuController* screen = manager ? manager->scoreMenuController.get() : nullptr;
    if (!screen || !Shown(*manager, manager->scoreMenu.get())) return {};
    std::string text = "score: " + HeadingOf(*manager);
    if (const std::string map = TextOf(screen->_mapName.get()); !map.empty()) text += " on " + map;
    for (std::size_t row = 0; row < static_cast<std::size_t>(ScoreMenuController::NumRows); ++row) {
        const Engine::GuiText* name = At(screen->_playerNames, row);
        const std::string shownName = TextOf(name);
        if (shownName.empty()) continue;
        text += "\nscore: " + std::to_string(row + 1) + ". " + shownName + ": " + TextOf(At(screen->_fragsText, row)) +
                " frags, " + TextOf(At(screen->_deathsText, row)) + " deaths";
        if (SameColour(name->color, screen->_mutantPlayer)) text += " (the mutant)";
        else if (SameColour(name->color, screen->_selectedPlayer)) text += " (you)";
    }
    return text;
}

std::string DescribeVoteScreen() {
    const MenuManager* manager = FirstManager();
    const VotingMenuController* screen = manager ? manager->votingMenuController.get() : nullptr;
    if (!screen || !Shown(*manager, manager->votingMenu.get()) || !screen->shownVotes()) return {};
    std::string text = "vote: " + HeadingOf(*manager) + ":";
    bool first = true;
    for (std::size_t position = 0; position < screen->_mapNames.size(); ++position) {
        const std::string option = TextOf(At(screen->_mapNames, position));
        if (option.empty()) continue;
        // The ticks under the option, left to right, by the players they stand for.
        std::vector<std::pair<float, std::string>> ticks;
        const Engine::Transform* anchor = At(screen->_tickTransformsOnMap, position);
        for (const auto& [player, shown] : *screen->shownVotes()) {
            const Engine::SceneObject* tick = screen->TickOf(player);
            if (anchor && tick && tick->transform()->parent() == anchor)
                ticks.emplace_back(tick->transform()->localPosition().x, PlayerName(player));
        }
        std::sort(ticks.begin(), ticks.end());
        text += std::string(first ? " " : " | ") + option + " [";
        for (std::size_t k = 0; k < ticks.size(); ++k) text += (k ? " " : "") + ticks[k].second;
        text += "]";
        first = false;
    }
    // Before its options come, and as it leaves, the screen shows no option: nothing a person could read.
    if (first) return {};
    if (const std::string status = TextOf(screen->_status.get()); !status.empty()) text += " (" + status + ")";
    return text;
}

void Follow() {
    Reset();
    if (MultiplayerVotingSystem* voting = MultiplayerVotingSystem::instance()) {
        voting->onVotingOptionsSet += &OnOptions;
        voting->onVoteCasted += &OnVote;
        voting->onVotingResults += &OnResult;
        OnOptions(voting->GetVotingOptions());
        for (const auto& [player, position] : voting->GetVotes()) OnVote(player, position);
        Now().listeningTo = voting;
    }
}

void Frame(std::FILE* out) {
    State& state = Now();
    for (const std::string& line : state.counted) std::fprintf(out, "%s\n", line.c_str());
    state.counted.clear();
    if (const std::string score = DescribeScoreScreen(); !score.empty() && score != state.scoreShown) {
        std::fprintf(out, "%s\n", score.c_str());
        state.scoreShown = score;
    }
    if (const std::string vote = DescribeVoteScreen(); !vote.empty() && vote != state.voteShown) {
        std::fprintf(out, "%s\n", vote.c_str());
        state.voteShown = vote;
    }
    std::fflush(out);
}

int pollsCounted() { return Now().polls; }
bool mapChosen() { return Now().mapChosen; }

void Reset() {
    State& state = Now();
    if (MultiplayerVotingSystem* voting = state.listeningTo.get()) {
        voting->onVotingOptionsSet -= &OnOptions;
        voting->onVoteCasted -= &OnVote;
        voting->onVotingResults -= &OnResult;
    }
    state = State{};
}

bool FollowToNextRound(const std::function<void()>& runFrame, bool networked, bool scriptedVoter, int maxFrames,
                       std::string& reason) {
    Follow();
    bool scoresSeen = false;
    bool otherSeen = false;
    for (int frame = 0; frame < maxFrames; ++frame) {
        runFrame();
        Frame(stdout);
        const MenuManager* manager = FirstManager();
        if (!scoresSeen && !Now().scoreShown.empty()) scoresSeen = true;
        if (!networked) {
            // Offline the next map is chosen on a menu, not by vote: the match ends on it.
            const Menu* shown = manager ? manager->currentMenu() : nullptr;
            if (scoresSeen && shown && shown != manager->scoreMenu.get()) {
                std::printf("vote: none offline: the next map is chosen on %s\n", shown->sceneObject()->name().c_str());
                otherSeen = true;
                break;
            }
            continue;
        }
        MultiplayerVotingSystem* voting = MultiplayerVotingSystem::instance();
        // A scripted player has no brain to vote with: it presses the first option once a poll, as a player would.
        VotingMenuController* screen = manager ? manager->votingMenuController.get() : nullptr;
        if (scriptedVoter && voting && screen && voting->pollIsOpen() && !screen->votingOptions().empty() &&
            manager->currentMenu() == manager->votingMenu.get() && Now().votedInPoll != Now().polls) {
            Now().votedInPoll = Now().polls;
            screen->Map0Selected();
        }
        // The host's start button: each poll ends once every peer in the room has a counted vote. A host left alone
        // ends it on its own vote, where the game would wait for someone to join.
        if (voting && Multiplayer::isHost() && voting->pollIsOpen() && voting->allVotesCasted())
            voting->EndPoll();
        if (Now().mapChosen && manager && manager->currentMenu() != manager->votingMenu.get()) {
            for (int settle = 0; settle < 2; ++settle) {
                runFrame();
                Frame(stdout);
            }
            break;
        }
    }
    if (!scoresSeen) reason = "the score screen never came after the match";
    else if (!networked && !otherSeen) reason = "no menu followed the score screen";
    else if (networked && Now().voteShown.empty()) reason = "the voting screen never came after the scores";
    else if (networked && !Now().mapChosen) reason = "the vote never chose the next map";
    else return true;
    return false;
}

}  // namespace ScoreLog
