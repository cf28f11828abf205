// CampaignAchievements: what the campaign road earns, reported through the game's achievement and leaderboard
// managers: a level finished, its kills and secrets, and the road's total score. At the end it prints the
// achievements unlocked and checks that the device's game service took each of them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CampaignAchievements {
public:
    // The leaderboard the total score goes to.
    static constexpr const char* TotalScoreBoard = "TotalScores";

    // A level the road played to its end, with the kills, items and secrets of its score.
    void LevelFinished(const std::string& scene, int kills, int items, int secrets);

    std::int64_t totalScore() const { return _totalScore; }
    const std::vector<std::string>& unlocked() const { return _unlocked; }

    // Prints "campaign: achievements: ..." (or "none") and the total score; false, with each fault printed, when
    // an achievement the road unlocked did not reach the service complete, or the score given to the leaderboard
    // manager never reached the service.
    bool Report(std::FILE* out) const;

private:
    void Watch();

    std::vector<std::string> _unlocked;
    std::int64_t _totalScore = 0;
    bool _watching = false;       // an achievement manager was there to report through
    bool _scoreReported = false;  // the total went to a leaderboard manager
};
