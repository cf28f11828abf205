// LeaderboardManager: the game's one leaderboard entry, the total score, kept in save slot 3 and reported to the
// device's game service.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/SingletonBehaviour.h"

namespace Engine {
class TypeInfo;
}

// The store is empty until Start fills it, so callers must not index its entries before then.
class LeaderboardManager : public SingletonBehaviour<LeaderboardManager> {
public:
    // Changing this number would leave scores already saved in the old slot unread. Slot 2 belongs
    // to the achievements.
    static constexpr int SaveSlot = 3;

    struct LeaderboardEntry {
        std::string id;
        std::int64_t score = 0;

        static const Engine::TypeInfo& Type();
    };

    // A list by type, though SetScore writes just the first entry and Start restores just that
    // one.
    struct LeaderboardStore {
        std::vector<LeaderboardEntry> entries;

        static const Engine::TypeInfo& Type();
    };

    const LeaderboardStore& store() const { return _store; }

    // Pass bypassReporting as true to change the entry without sending it to the game service.
    void SetScore(const std::string& id, std::int64_t leaderboardValue, bool bypassReporting);
    void ReportScore(const std::string& leaderboardId, std::int64_t score) const;
    void ReportAllScores() const;
    void LoadScoreFromLeaderboard(const std::string& leaderboardId, std::int64_t score) const;
    void Save() const;

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    LeaderboardStore _store;
};
