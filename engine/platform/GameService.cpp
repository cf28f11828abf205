// The game service stand-in: scripted answers delivered in later frames, and a record of what the game sent.
#include "engine/platform/GameService.h"

#include <algorithm>
#include <map>
#include <utility>

#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace Engine {

namespace {

// Plays the game service from a script. Requests that expect a reply go through Answer, which
// queues a callback with the frame it is due; reports and sign-ins are also recorded at once.
// Deliver, hooked into the Input phase, takes out the due callbacks and runs them. Success is
// decided when a callback runs, not when the request is made, so changing the script in between
// changes answers already on their way.
struct Pending {
    int dueFrame = 0;
    std::function<void()> answer;
};

struct ServiceState {
    bool signInSucceeds = true;
    bool reportsSucceed = true;
    int delay = 1;
    bool offline = false;
    bool authenticated = false;
    // What LoadAchievements hands out; accepted progress goes to its own list and does not alter
    // this one.
    std::vector<GameService::Achievement> stored;
    std::map<std::string, std::vector<GameService::Score>> scores;
    int signIns = 0;
    std::vector<std::string> screens;
    std::vector<GameService::ReportedScore> reportedScores;
    std::vector<GameService::ReportedProgress> reportedProgress;
    std::vector<GameService::Achievement> accepted;
    std::vector<Pending> pending;
};

ServiceState& State() {
    static ServiceState state;
    return state;
}

void Answer(std::function<void()> answer) {
    ServiceState& state = State();
    // The delay is fixed at the request: frame 10 with a delay of 3 is due in frame 13, even if
    // the delay is changed meanwhile.
    state.pending.push_back({Time::frameCount() + state.delay, std::move(answer)});
}

}  // namespace

void GameService::signInSucceeds(bool value) { State().signInSucceeds = value; }
void GameService::reportsSucceed(bool value) { State().reportsSucceed = value; }
void GameService::answerDelayFrames(int frames) { State().delay = std::max(1, frames); }
void GameService::offlinePlaceholder(bool value) { State().offline = value; }
void GameService::storedAchievements(std::vector<Achievement> achievements) {
    State().stored = std::move(achievements);
}
void GameService::storedScores(const std::string& board, std::vector<Score> scores) {
    State().scores[board] = std::move(scores);
}

void GameService::Authenticate(std::function<void(bool)> answer) {
    ++State().signIns;
    Answer([answer = std::move(answer)] {
        ServiceState& state = State();
        // A later failed sign-in answers false but does not sign the player out.
        state.authenticated = state.authenticated || state.signInSucceeds;
        if (answer) answer(state.signInSucceeds);
    });
}

bool GameService::isAuthenticated() { return State().authenticated; }
bool GameService::isOfflinePlaceholder() { return State().offline; }

void GameService::ShowAchievementsUI() { State().screens.push_back("achievements"); }
void GameService::ShowLeaderboardUI() { State().screens.push_back("leaderboard"); }

void GameService::ReportScore(std::int64_t score, const std::string& board, std::function<void(bool)> answer) {
    State().reportedScores.push_back({board, score});
    Answer([answer = std::move(answer)] {
        // Sign-in is checked on delivery, so a score reported right after Authenticate in the same
        // frame can succeed: the sign-in answer was queued first and runs first.
        if (answer) answer(State().reportsSucceed && State().authenticated);
    });
}

void GameService::LoadScores(const std::string& board, std::function<void(std::vector<Score>)> answer) {
    Answer([board, answer = std::move(answer)] {
        // Looked up with find, so asking for an unknown board gives an empty list without adding
        // an entry for it.
        const auto found = State().scores.find(board);
        if (answer) answer(found == State().scores.end() ? std::vector<Score>{} : found->second);
    });
}

void GameService::ReportProgress(const std::string& id, double percent, std::function<void(bool)> answer) {
    State().reportedProgress.push_back({id, percent});
    Answer([id, percent, answer = std::move(answer)] {
        ServiceState& state = State();
        const bool accepted = state.reportsSucceed && state.authenticated;
        if (accepted) {
            auto known = std::find_if(state.accepted.begin(), state.accepted.end(),
                                      [&](const Achievement& a) { return a.id == id; });
            // Progress never goes down: 40 percent and then 25 leaves 40.
            if (known == state.accepted.end())
                state.accepted.push_back({id, percent});
            else
                known->percentCompleted = std::max(known->percentCompleted, percent);
        }
        if (answer) answer(accepted);
    });
}

void GameService::LoadAchievements(std::function<void(std::vector<Achievement>)> answer) {
    Answer([answer = std::move(answer)] {
        if (answer) answer(State().stored);
    });
}

int GameService::signInRequests() { return State().signIns; }
// A reference to the live list, which grows with later requests; copy it to compare before and
// after.
const std::vector<std::string>& GameService::screensOpened() { return State().screens; }
const std::vector<GameService::ReportedScore>& GameService::reportedScores() { return State().reportedScores; }
const std::vector<GameService::ReportedProgress>& GameService::reportedProgress() {
    return State().reportedProgress;
}
std::vector<GameService::Achievement> GameService::acceptedProgress() { return State().accepted; }
int GameService::pendingAnswers() { return static_cast<int>(State().pending.size()); }

void GameService::Deliver() {
    ServiceState& state = State();
    // Answers may send new requests; those wait for a later frame.
    std::vector<Pending> due;
    std::erase_if(state.pending, [&](Pending& p) {
        // Due frames decide, not request order: a request due in frame 15 waits while a later one
        // due in 12 is answered.
        if (p.dueFrame > Time::frameCount()) return false;
        due.push_back(std::move(p));
        return true;
    });
    // Run only once pending is settled, since a callback that sends a request appends to that
    // vector.
    for (Pending& p : due) p.answer();
}

void StartGameService(World& world) {
    // Replacing the whole state also drops queued answers uncalled, so callbacks from an earlier
    // engine do not reach the new one.
    State() = ServiceState{};
    world.AddPhaseHook(FramePhase::Input, [] { GameService::Deliver(); });
}

}  // namespace Engine
