// Sign-in, the service's screens and the reports to the device's game service.
#include "services/SocialNetworkManager.h"

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"
#include "engine/platform/GameService.h"
#include "framework/DebugUtils.h"
#include "services/AchievementManager.h"
#include "services/LeaderboardManager.h"

using Engine::GameService;

// Signs the player in and passes achievements and scores to the device's game service.
// Authenticate hands the service a callback, which starts the FollowUp coroutine on the manager;
// that runs the hooks, sends the stored progress or scores and then performs the requested action,
// such as opening a screen. The manager signs in as soon as it wakes, with no action attached. The
// reporting and loading functions are static, need no manager instance and go straight to the
// service.
void SocialNetworkManager::Awake() {
    SingletonBehaviour::Awake();
    // The base class decides which object is the instance. Any other stops here, so it neither
    // outlives its scene nor starts a second sign-in.
    if (instance() != this) return;
    Engine::Object::DontDestroyOnLoad(sceneObject());
    Authenticate(FollowUpKind::Achievements, {});
}

void SocialNetworkManager::OnDestroy() {
    SingletonBehaviour::OnDestroy();
}

void SocialNetworkManager::Authenticate(FollowUpKind kind, Action action) {
    // The answer may arrive after the manager is gone, so the callback holds a Ref and looks the
    // manager up again. When that gives null, the answer is dropped and neither hooks nor action
    // run.
    Engine::Ref<SocialNetworkManager> self(this);
    GameService::Authenticate([self, kind, action](bool success) {
        if (SocialNetworkManager* manager = self.get()) manager->StartCoroutine(manager->FollowUp(success, kind, action));
    });
}

// onEndAuthenticate runs for both outcomes, before anything else. The action is taken by value so
// that the coroutine owns its copy after the service's callback has returned.
Engine::Enumerator SocialNetworkManager::FollowUp(bool success, FollowUpKind kind, Action action) {
    if (onEndAuthenticate) onEndAuthenticate();
    if (success) {
        // Each kind sends only its own data: the sign-in at wake-up reports achievements but no
        // scores. If the matching manager does not exist, the report is skipped and the action
        // still runs.
        if (kind == FollowUpKind::Achievements) {
            if (AchievementManager* achievements = AchievementManager::instance()) achievements->ReportProgressOnAll();
        } else if (LeaderboardManager* leaderboard = LeaderboardManager::instance()) {
            leaderboard->ReportAllScores();
        }
        if (action) action();
        co_yield nullptr;
        co_return;
    }
    // Yields once so that the failure hook runs in a later step than onEndAuthenticate. The action
    // is not called on this path.
    co_yield nullptr;
    if (onAuthenticationFail) onAuthenticationFail();
    DebugUtils::LogError(kind == FollowUpKind::Achievements ? "Failed to authenticate user ( achievements )"
                                                            : "Failed to authenticate user ( leaderboard )");
    co_yield nullptr;
}

// With a player already signed in, the screen opens at once and no hook runs. Otherwise the begin
// hook runs first and the screen opens from FollowUp, after the achievement progress has been sent
// and only if sign-in succeeds.
void SocialNetworkManager::OpenAchievements() {
    if (GameService::isAuthenticated()) {
        GameService::ShowAchievementsUI();
        return;
    }
    if (onBeginAuthenticate) onBeginAuthenticate();
    Authenticate(FollowUpKind::Achievements, [] { GameService::ShowAchievementsUI(); });
}

// Follows the same path as OpenAchievements, but its sign-in sends the stored scores before the
// leaderboard opens.
void SocialNetworkManager::OpenLeaderboard() {
    if (GameService::isAuthenticated()) {
        GameService::ShowLeaderboardUI();
        return;
    }
    if (onBeginAuthenticate) onBeginAuthenticate();
    Authenticate(FollowUpKind::Leaderboard, [] { GameService::ShowLeaderboardUI(); });
}

// The service takes the score before the id, the reverse of this function's order. The outcome
// goes only to the log, so callers cannot react to a refusal.
void SocialNetworkManager::ReportScore(const std::string& leaderboardId, std::int64_t scoreValue) {
    // Only a refused score is an error; an accepted one is an ordinary line.
    GameService::ReportScore(scoreValue, leaderboardId, [](bool success) {
        if (success)
            DebugUtils::Log("Reported score result: ", " SUCCESS");
        else
            DebugUtils::LogError("Reported score result: ", "FAIL");
    });
}

// Writes the loaded scores to the log and hands nothing back to the caller.
void SocialNetworkManager::LoadScores(const std::string& leaderboardID) {
    GameService::LoadScores(leaderboardID, [](const std::vector<GameService::Score>& scores) {
        if (scores.empty()) {
            DebugUtils::Log("No scores loaded");
            return;
        }
        DebugUtils::Log("Got ", scores.size(), " scores");
        // The whole board is gathered in one string so that it appears as a single log entry, one
        // indented line per score.
        std::string board = "Leaderboard:\n";
        for (const GameService::Score& score : scores)
            board += "\t" + score.userId + " " + score.formattedValue + " " + score.date + "\n";
        DebugUtils::Log(board);
    });
}

void SocialNetworkManager::ReportAchievement(const std::string& achievementID, double progress) {
    // With the offline placeholder the report is dropped silently, without a log line.
    if (GameService::isOfflinePlaceholder()) return;
    GameService::ReportProgress(achievementID, progress, [](bool) {});
}

// Reduces the service's records to pairs of id and percentage completed. The callback also runs
// when there are no achievements, with an empty list, and an empty callback is tolerated.
void SocialNetworkManager::GetAchievementsProgress(
    std::function<void(const std::vector<std::pair<std::string, double>>&)> callback) {
    GameService::LoadAchievements([callback](const std::vector<GameService::Achievement>& achievements) {
        std::vector<std::pair<std::string, double>> list;
        list.reserve(achievements.size());
        for (const GameService::Achievement& a : achievements) list.emplace_back(a.id, a.percentCompleted);
        if (callback) callback(list);
    });
}

void SocialNetworkManager::LeaderboardReportResult(bool flag) {
    DebugUtils::Log("Returned from reporting score: ", flag);
}

void SocialNetworkManager::LeaderboardLoadResult(const std::string& value) {
    DebugUtils::Log("Load score report result: ", value);
}

void SocialNetworkManager::OutputAchievements(const std::vector<std::string>& ids) {
    DebugUtils::LogDebug("achievements..........");
    for (const std::string& id : ids) DebugUtils::LogDebug(id);
}

void SocialNetworkManager::DebugResult(bool flag) {
    DebugUtils::LogDebug("Debug Social Callback - Returned: ", flag);
}

const Engine::TypeInfo& SocialNetworkManager::Type() {
    static const auto info =
        Engine::TypeInfo::Define<SocialNetworkManager, Engine::Behaviour>("SocialNetworkManager")
            .Message("OpenAchievements", &SocialNetworkManager::OpenAchievements)
            .Message("OpenLeaderboard", &SocialNetworkManager::OpenLeaderboard);
    return info;
}
