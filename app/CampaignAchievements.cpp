// The campaign road's achievements and total score.
#include "app/CampaignAchievements.h"

#include <algorithm>

#include "engine/platform/GameService.h"
#include "services/AchievementManager.h"
#include "services/LeaderboardManager.h"

namespace {

// Kills, items and secrets count towards the total as the end-of-level tally weighs them.
constexpr std::int64_t KillPoints = 100;
constexpr std::int64_t ItemPoints = 10;
constexpr std::int64_t SecretPoints = 500;

}  // namespace

// Puts this object's handler on the manager, replacing whatever handler was set there. With no
// manager _watching stays false, so the next finished level tries again. The handler holds this
// object's address, so the object must stay in place while unlocks can still arrive.
void CampaignAchievements::Watch() {
    AchievementManager* manager = AchievementManager::instance();
    if (_watching || !manager) return;
    _watching = true;
    manager->onAchievementUnlocked = [this](const std::string& id) { _unlocked.push_back(id); };
}

// Watch comes first so that an unlock set off by the progress calls below is already heard and
// lands in _unlocked.
void CampaignAchievements::LevelFinished(const std::string& scene, int kills, int items, int secrets) {
    Watch();
    // 12 kills, 3 items and 1 secret add 1200 + 30 + 500 = 1730.
    _totalScore += kills * KillPoints + items * ItemPoints + secrets * SecretPoints;
    if (AchievementManager* achievements = AchievementManager::instance()) {
        const auto& listed = achievements->achievementStore().achievements;
        const std::string finish = "ACH_FINISH_" + scene;
        // A scene with no finish achievement in the store is skipped here; its kills and secrets
        // still count below.
        if (std::any_of(listed.begin(), listed.end(), [&](const auto& a) { return a.id == finish; }))
            achievements->IncrementProgressForAchievement(finish, 1, false);
        if (kills > 0) {
            achievements->IncrementProgressForAchievement("ACH_FIRST_BLOOD", kills, false);
            achievements->IncrementProgressForAchievement("ACH_KILLS_100", kills, false);
        }
        if (secrets > 0) achievements->IncrementProgressForAchievement("ACH_FIND_SECRET", secrets, false);
    }
    if (LeaderboardManager* leaderboard = LeaderboardManager::instance()) {
        _scoreReported = true;
        // Hands over the running total of the road so far, not this level's share.
        leaderboard->SetScore(TotalScoreBoard, _totalScore, false);
    }
}

bool CampaignAchievements::Report(std::FILE* out) const {
    std::string names;
    for (const std::string& id : _unlocked) names += (names.empty() ? "" : ", ") + id;
    // A run whose start-up scene was replaced has no managers to report through; there is nothing to check then.
    if (!_watching) {
        std::fprintf(out, "campaign: achievements: none (the run has no achievement manager)\n");
        return true;
    }
    std::fprintf(out, "campaign: achievements: %s\n", names.empty() ? "none" : names.c_str());
    std::fprintf(out, "campaign: total score: %lld\n", static_cast<long long>(_totalScore));
    bool reported = true;
    const auto accepted = Engine::GameService::acceptedProgress();
    for (const std::string& id : _unlocked) {
        const auto found = std::find_if(accepted.begin(), accepted.end(), [&](const auto& a) { return a.id == id; });
        // An entry below 100 percent counts as a fault just as a missing one does.
        if (found == accepted.end() || found->percentCompleted < 100) {
            std::fprintf(out, "campaign: the achievement %s was unlocked but never reached the game service complete\n",
                         id.c_str());
            reported = false;
        }
    }
    if (_scoreReported) {
        // The value must equal the final total: after totals of 1730 and then 2000, a board that
        // holds just 1730 fails.
        const auto& scores = Engine::GameService::reportedScores();
        const bool scoreReported = std::any_of(scores.begin(), scores.end(), [&](const auto& s) {
            return s.board == TotalScoreBoard && s.value == _totalScore;
        });
        if (!scoreReported) {
            std::fprintf(out, "campaign: the total score %lld never reached the leaderboard\n",
                         static_cast<long long>(_totalScore));
            reported = false;
        }
    }
    // Faults do not return early, so one run prints them all.
    return reported;
}
