// GameService: the stand-in for the device's game service (sign-in, achievement progress, leaderboards and their
// screens). Every answer arrives in a later frame, after the number of frames a test or the runner scripts, and
// whether it succeeds is scripted too. What the game sent is recorded for inspection.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Engine {

class World;

class GameService {
public:
    struct Score {
        std::string userId;
        std::string formattedValue;
        std::string date;
    };
    struct Achievement {
        std::string id;
        double percentCompleted = 0;  // 0..100
    };
    struct ReportedScore {
        std::string board;
        std::int64_t value = 0;
    };
    struct ReportedProgress {
        std::string id;
        double percent = 0;
    };

    // The script. A new engine starts with every answer succeeding one frame after its request, a signed-out
    // player, no stored achievements or scores, and the real service active (not the offline placeholder).
    static void signInSucceeds(bool value);
    static void reportsSucceed(bool value);
    static void answerDelayFrames(int frames);  // at least 1: answers never arrive inside the request
    static void offlinePlaceholder(bool value);
    static void storedAchievements(std::vector<Achievement> achievements);
    static void storedScores(const std::string& board, std::vector<Score> scores);

    // The service as the game calls it.
    static void Authenticate(std::function<void(bool)> answer);
    static bool isAuthenticated();
    static bool isOfflinePlaceholder();
    static void ShowAchievementsUI();
    static void ShowLeaderboardUI();
    static void ReportScore(std::int64_t score, const std::string& board, std::function<void(bool)> answer);
    static void LoadScores(const std::string& board, std::function<void(std::vector<Score>)> answer);
    static void ReportProgress(const std::string& id, double percent, std::function<void(bool)> answer);
    static void LoadAchievements(std::function<void(std::vector<Achievement>)> answer);

    // What reached the service, in order. A report the service refused is recorded too, with its outcome.
    static int signInRequests();
    static const std::vector<std::string>& screensOpened();  // "achievements" or "leaderboard"
    static const std::vector<ReportedScore>& reportedScores();
    static const std::vector<ReportedProgress>& reportedProgress();
    // The highest percent each achievement was accepted at, in order of first acceptance.
    static std::vector<Achievement> acceptedProgress();
    // Answers still on their way.
    static int pendingAnswers();

private:
    friend void StartGameService(World& world);
    static void Deliver();
};

// Resets the service with every engine start and delivers its answers at the start of each frame.
void StartGameService(World& world);

}  // namespace Engine
