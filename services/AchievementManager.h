// AchievementManager: the progress of every achievement the game lists in its "Achievements" resource. The
// progress is kept in save slot 2, merged with what the device's game service holds, and reported to the service as
// a percentage once that merge is done.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/SaveSystem.h"
#include "framework/SingletonBehaviour.h"

namespace Engine {
class TypeInfo;
}

class AchievementManager : public SingletonBehaviour<AchievementManager> {
public:
    static constexpr int SaveSlot = 2;

    struct AchievementProgress {
        std::string id;
        std::int32_t progressValue = 0;
        std::int32_t targetAmount = 0;

        static const Engine::TypeInfo& Type();
    };

    // The slot 2 record: a fixed binary layout of its own, versioned, with bounded counts and lengths, so a store
    // edited or damaged in the preferences can only be refused, never drive a read.
    struct AchievementStore {
        static constexpr std::uint32_t BinaryVersion = 1;
        static constexpr std::size_t MaxAchievements = 256;
        static constexpr std::size_t MaxIdLength = 128;

        std::vector<AchievementProgress> achievements;

        void WriteBinary(Framework::SaveSystem::BinaryWriter& writer) const;
        bool ReadBinary(Framework::SaveSystem::BinaryReader& reader, std::uint32_t version);
        static const Engine::TypeInfo& Type();
    };

    // Called with the id when an achievement's progress first reaches its target.
    std::function<void(const std::string&)> onAchievementUnlocked;

    const AchievementStore& achievementStore() const { return _store; }
    bool initialized() const { return _initialized; }

    void SetProgressForAchievement(const std::string& id, std::int32_t progressValue, bool bypassReporting);
    void IncrementProgressForAchievement(const std::string& id, std::int32_t incValue, bool bypassReporting);
    void SetMaximumProgressForAchievement(const std::string& id, float progressPercentage);
    void Report(const AchievementProgress& prog) const;
    void ReportProgressOn(const std::string& id) const;
    void ReportProgressOnAll() const;
    // The service's progress: pairs of id and percent completed.
    void CompareAchievementsProgress(const std::vector<std::pair<std::string, double>>& achievementsList);
    void Save() const;
    void ResetAllAchievements();
    void ResetAllAchievementsManually();

    // The percent an entry is reported at: clamp(progress / target, 0, 1) x 100 in 32-bit floats.
    static float PercentOf(const AchievementProgress& prog);
    // Reads the achievement list from the resource's text; false (logged) when it cannot be used at all.
    static bool ReadList(const std::string& text, std::vector<AchievementProgress>& entries);

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    AchievementProgress* Find(const std::string& id);

    AchievementStore _store;
    bool _initialized = false;
};
