// SocialNetworkManager: the game's link to the device's game service. It signs the player in when it wakes, keeps
// its object across scene loads, opens the service's achievements and leaderboard screens (signing in first when
// needed) and carries the achievement and score reports.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Coroutine.h"
#include "framework/SingletonBehaviour.h"

namespace Engine {
class TypeInfo;
}

class SocialNetworkManager : public SingletonBehaviour<SocialNetworkManager> {
public:
    using Action = std::function<void()>;

    // Optional hooks; nothing in the game installs them.
    Action onBeginAuthenticate;
    Action onEndAuthenticate;
    Action onAuthenticationFail;

    // Parameterless, so a GUI button can call them by name.
    void OpenAchievements();
    void OpenLeaderboard();

    static void ReportScore(const std::string& leaderboardId, std::int64_t scoreValue);
    static void LoadScores(const std::string& leaderboardID);
    static void ReportAchievement(const std::string& achievementID, double progress);
    static void GetAchievementsProgress(std::function<void(const std::vector<std::pair<std::string, double>>&)> callback);
    static void ResetAchievements() {}

    static void LeaderboardReportResult(bool flag);
    static void LeaderboardLoadResult(const std::string& value);
    static void OutputAchievements(const std::vector<std::string>& ids);
    static void DebugResult(bool flag);

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    enum class FollowUpKind { Achievements, Leaderboard };

    // Starts a sign-in whose answer runs the follow-up with the action.
    void Authenticate(FollowUpKind kind, Action action);
    Engine::Enumerator FollowUp(bool success, FollowUpKind kind, Action action);
};
