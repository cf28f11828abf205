// The start-up scene's achievement, leaderboard and sign-in objects: the merge of the stored progress with the
// service's, no report before that merge, the store in slot 2 refused whole when damaged, the total score in slot 3,
// and a failed sign-in's error one frame after its answer.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/PlayerPrefs.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/platform/GameService.h"
#include "framework/SaveSystem.h"
#include "services/AchievementManager.h"
#include "services/Ads.h"
#include "services/LeaderboardManager.h"
#include "services/SocialNetworkManager.h"
#include "tests/services/StartUpSceneTest.h"

namespace {

using Engine::GameService;
using Engine::LogLevel;
using Framework::SaveSystem;
using Store = AchievementManager::AchievementStore;

// A list of the shape the game ships, with a target of 10 for the rounding cases.
constexpr const char* TenList = R"(<?xml version="1.0"?>
<Achievements>
  <Achievement id="TEN" target="10" />
  <!-- a comment inside the list is no entry -->
  <Achievement id="ONE" target="1" />
</Achievements>
<!-- a trailing comment is not the list -->
)";

// The tests put the list, the saved slots and the service's answers in place before they load the
// start-up scene, because the managers read them while starting. Anything changed later does not
// reach that start-up's merge.
class AchievementManagerTest : public StartUpSceneTest {
protected:
    static AchievementManager* Achievements() { return AchievementManager::instance(); }

    // A fresh engine on the same data folder, with the source tree's assets again.
    void RestartGame() {
        Restart();
        // The root is set after the restart, on the new engine. Three parent_path calls climb from
        // this source file through tests/services and tests to the top of the tree, where the
        // assets folder lies.
        Engine::Resources::SetRoot(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                                   "assets");
    }

    // Returns a pointer into the manager's own vector, or null when no entry has the id. The
    // pointer is good only until that vector changes, so the tests look the entry up again for
    // each check.
    static const AchievementManager::AchievementProgress* Entry(const std::string& id) {
        for (const auto& entry : Achievements()->achievementStore().achievements)
            if (entry.id == id) return &entry;
        return nullptr;
    }

    // Each entry is given as id, progress, target. The helper returns void because ASSERT_TRUE
    // needs that, and a failed assertion leaves this helper only, not the test that called it.
    static void StoreProgress(std::vector<AchievementManager::AchievementProgress> entries) {
        auto store = std::make_shared<Store>();
        store->achievements = std::move(entries);
        ASSERT_TRUE(SaveSystem::SaveGameData(AchievementManager::SaveSlot, store));
    }

    // Collects copies in the order the reports were made, so the size tells how often an id was
    // reported and front() is the earliest report.
    static std::vector<GameService::ReportedProgress> ReportsOf(const std::string& id) {
        std::vector<GameService::ReportedProgress> found;
        for (const auto& report : GameService::reportedProgress())
            if (report.id == id) found.push_back(report);
        return found;
    }

    // Loads the start-up scene and steps until the service's answers have all arrived.
    void BootAndSettle() {
        LoadBoot();
        // Runs at least three frames, because early on nothing may be pending yet, and then goes
        // on while answers are outstanding, up to ten frames in all. A test with a longer answer
        // delay has to do its own stepping.
        for (int i = 0; i < 10 && (GameService::pendingAnswers() > 0 || i < 3); ++i) Step();
    }
};

TEST_F(AchievementManagerTest, TheStartUpSceneHoldsTheServicesOnAnObjectThatOutlivesTheTitle) {
    LoadBoot();
    ASSERT_NE(On<SocialNetworkManager>("Services"), nullptr);
    ASSERT_NE(On<AchievementManager>("Services"), nullptr);
    ASSERT_NE(On<LeaderboardManager>("Services"), nullptr);
    ASSERT_NE(On<Ads>("Services/Advert"), nullptr);
    // The child is still found as Advert right after loading; its new name appears only once a
    // frame has run.
    Step();
    EXPECT_EQ(Find("Services/Ads") != nullptr, true) << "the advert component names its object when it starts";
    Engine::SceneManager::LoadScene("MainMenu");
    // The load is followed by two frames before the scene name and the surviving instances are
    // checked, so the old scene is gone by then.
    Step(2);
    EXPECT_EQ(Scene(), "MainMenu");
    EXPECT_TRUE(SocialNetworkManager::hasInstance() && AchievementManager::hasInstance() &&
                LeaderboardManager::hasInstance() && Ads::hasInstance())
        << "the sign-in object keeps itself, and the managers on it, across scene loads";
    EXPECT_EQ(GameService::signInRequests(), 1) << "signed in once, when it woke";
}

TEST_F(AchievementManagerTest, TheShippedListHoldsEveryAchievementWithATargetAboveZero) {
    BootAndSettle();
    const auto& entries = Achievements()->achievementStore().achievements;
    // No replacement text is added in this test, so the list comes from the assets folder. Without
    // this check an empty list would pass the loop below without testing a single entry.
    ASSERT_FALSE(entries.empty());
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.id);
        EXPECT_GT(entry.targetAmount, 0);
    }
    EXPECT_NE(Entry("ACH_FINISH_E1M1"), nullptr) << "the campaign road's first level is one the game reports";
    EXPECT_EQ(log().Count(LogLevel::Error), 0);
}

TEST_F(AchievementManagerTest, StoredProgressMergesWithTheServiceAndIsReportedAsItsPercentage) {
    Engine::Resources::AddText("Achievements", TenList);
    // TEN is saved as 3 of 99 while the list says 10, which sets the saved target against the
    // listed one. GONE is in the store but not in the list, so it is logged as an error and gets
    // no entry.
    StoreProgress({{"TEN", 3, 99}, {"GONE", 1, 1}});
    // The service knows TEN at 50 percent, which is 5 of the listed 10. The merge keeps the larger
    // of 3 and 5, and 5 of 10 goes back out as 50 percent.
    GameService::storedAchievements({{"TEN", 50}, {"UNKNOWN", 100}});
    BootAndSettle();
    ASSERT_NE(Entry("TEN"), nullptr);
    EXPECT_EQ(Entry("TEN")->targetAmount, 10) << "the list's target holds, not the stored one";
    EXPECT_EQ(Entry("TEN")->progressValue, 5) << "the larger of 3 and half of 10";
    const auto reports = ReportsOf("TEN");
    ASSERT_EQ(reports.size(), 1u) << "once, after the merge: the sign-in answered first and found nothing merged";
    EXPECT_DOUBLE_EQ(reports.front().percent, 50);
    EXPECT_TRUE(log().Contains("Trying to set progress for achievement that doesn't exist: GONE", LogLevel::Error));
    EXPECT_TRUE(log().Contains("Achievement progress exists. Loading progress from storage into memory!"));
    EXPECT_TRUE(log().Contains("Not initialized -> Cannot report progress on all achievements"));
    EXPECT_EQ(Achievements()->achievementStore().achievements.size(), 2u) << "comments are no entries";
}

TEST_F(AchievementManagerTest, TheServicesShareRoundsHalvesToTheEvenProgress) {
    Engine::Resources::AddText("Achievements", TenList);
    BootAndSettle();
    struct Case {
        float share;
        int progress;
    };
    // With a target of 10, 0.25 gives 2.5 and 0.35 gives 3.5; both are halves and go to the even
    // neighbour, 2 and 4. 0.35f lies slightly below 0.35, but its float product with 10 rounds to
    // exactly 3.5, so the same sum in double would give 3.
    const Case cases[] = {{0.25f, 2}, {0.35f, 4}, {0.0f, 0}, {1.0f, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.share);
        // Progress goes back to 0 in each pass because the next call only ever raises it. Without
        // the reset, the 0.0 case would still show the 4 left by the case before it.
        Achievements()->SetProgressForAchievement("TEN", 0, true);
        Achievements()->SetMaximumProgressForAchievement("TEN", c.share);
        EXPECT_EQ(Entry("TEN")->progressValue, c.progress);
    }
    Achievements()->SetProgressForAchievement("TEN", 7, true);
    // 0.2 of 10 is 2, which is below the 7 already held, so the entry stays as it was.
    Achievements()->SetMaximumProgressForAchievement("TEN", 0.2f);
    EXPECT_EQ(Entry("TEN")->progressValue, 7) << "the service never lowers progress";
}

TEST_F(AchievementManagerTest, ReportedPercentagesAreClampedToTheTarget) {
    // PercentOf works on a bare entry, so no scene is loaded. 15 of 10 gives 100 rather than 150,
    // and -3 of 10 gives 0 rather than -30.
    const AchievementManager::AchievementProgress over{"A", 15, 10}, none{"A", 0, 10}, below{"A", -3, 10},
        part{"A", 1, 3};
    EXPECT_FLOAT_EQ(AchievementManager::PercentOf(over), 100);
    EXPECT_FLOAT_EQ(AchievementManager::PercentOf(none), 0);
    EXPECT_FLOAT_EQ(AchievementManager::PercentOf(below), 0);
    // The cast matters here: 1 / 3 in integers would be 0, while the share expected is about
    // 33.33.
    EXPECT_FLOAT_EQ(AchievementManager::PercentOf(part), static_cast<float>(1) / 3 * 100);
}

TEST_F(AchievementManagerTest, NothingIsReportedBeforeTheServicesProgressHasBeenMerged) {
    // The delay is set before the scene loads, so the requests made during start-up are the ones
    // answered late. After three frames the service's progress is still outstanding.
    GameService::answerDelayFrames(20);
    LoadBoot();
    Step(3);
    ASSERT_FALSE(Achievements()->initialized());
    Achievements()->SetProgressForAchievement("ACH_FIRST_BLOOD", 1, false);
    // Both ways to a report are tried early: a change to one entry and the explicit call for all
    // of them. Neither may reach the service, since its own progress has not been compared yet.
    Achievements()->ReportProgressOnAll();
    EXPECT_TRUE(GameService::reportedProgress().empty());
    EXPECT_TRUE(log().Contains("Not initialized -> Cannot report progress on all achievements"));
    // The slot is read back through the save system rather than from the manager's memory, so this
    // shows that the early change was really written and would outlast the session.
    const auto stored = SaveSystem::LoadGameData<Store>(AchievementManager::SaveSlot);
    ASSERT_NE(stored, nullptr);
    bool kept = false;
    for (const auto& entry : stored->achievements) kept = kept || (entry.id == "ACH_FIRST_BLOOD" && entry.progressValue == 1);
    EXPECT_TRUE(kept) << "the change is stored all the same";

    // Together with the three frames above this makes 28, past the delay of 20, so the answer has
    // come in and the merge has run.
    Step(25);
    ASSERT_TRUE(Achievements()->initialized());
    const auto reports = ReportsOf("ACH_FIRST_BLOOD");
    ASSERT_FALSE(reports.empty()) << "the merge reports everything, the early progress with it";
    EXPECT_DOUBLE_EQ(reports.front().percent, 100);
}

TEST_F(AchievementManagerTest, IncrementsClampToTheTargetAndUnlockOnce) {
    BootAndSettle();
    std::vector<std::string> unlocked;
    // The callback is set after the start-up, so the list holds only unlocks caused by the
    // increments below.
    Achievements()->onAchievementUnlocked = [&](const std::string& id) { unlocked.push_back(id); };
    Achievements()->IncrementProgressForAchievement("ACH_KILLS_100", 60, false);
    // 60 and 60 would make 120; the entry stops at 100 and unlocks here. The further 5 leaves it
    // at 100 and must not call back again, which is why the list has one id.
    Achievements()->IncrementProgressForAchievement("ACH_KILLS_100", 60, false);
    Achievements()->IncrementProgressForAchievement("ACH_KILLS_100", 5, false);
    EXPECT_EQ(Entry("ACH_KILLS_100")->progressValue, 100);
    EXPECT_EQ(unlocked, std::vector<std::string>{"ACH_KILLS_100"});
    // A negative amount is held at the lower end too: 100 less 500 ends at 0, not at -400.
    Achievements()->IncrementProgressForAchievement("ACH_KILLS_100", -500, false);
    EXPECT_EQ(Entry("ACH_KILLS_100")->progressValue, 0);
    Achievements()->IncrementProgressForAchievement("NOPE", 1, false);
    EXPECT_TRUE(
        log().Contains("Trying to increment progress for achievement that doesn't exist: NOPE", LogLevel::Error));
}

// A record under the store's name with a layout of its own, as a damaged or edited preference store could hold.
struct ForgedStore {
    static constexpr std::uint32_t BinaryVersion = 1;
    // The defaults describe a well-formed record: a count of 2 and two short ids. Each test case
    // then changes what it needs to make that record wrong.
    std::uint32_t count = 2;
    std::string secondId = "ONE";
    // Both entries are written whatever count says, each as id, progress, target. A count of 1
    // therefore leaves the second entry's bytes unread, and a count of 1000000 promises far more
    // than there is.
    void WriteBinary(SaveSystem::BinaryWriter& writer) const {
        writer.WriteUInt32(count);
        writer.WriteString("TEN");
        writer.WriteInt32(9);
        writer.WriteInt32(10);
        writer.WriteString(secondId);
        writer.WriteInt32(1);
        writer.WriteInt32(1);
    }
    // The tests only write this type and read the slot back as the real store, so its own read
    // side simply fails.
    bool ReadBinary(SaveSystem::BinaryReader&, std::uint32_t) { return false; }
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<ForgedStore>("AchievementManager::AchievementStore");
        return info;
    }
};

TEST_F(AchievementManagerTest, ADamagedStoreIsRefusedWholeAndNothingElseIsLost) {
    struct Case {
        const char* what;
        std::uint32_t count;
        std::string secondId;
    };
    const Case cases[] = {
        {"a count past the bytes", 1000000, "ONE"},
        {"an id past the bound", 2, std::string(Store::MaxIdLength + 1, 'x')},
        {"bytes the entries leave over", 1, "ONE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The restart keeps the data folder, so the slots still hold what the previous case left.
        // That is why all three records are written again before each start-up.
        RestartGame();
        Engine::Resources::AddText("Achievements", TenList);
        auto forged = std::make_shared<ForgedStore>();
        forged->count = c.count;
        forged->secondId = c.secondId;
        ASSERT_TRUE(SaveSystem::SaveGameData(AchievementManager::SaveSlot, forged));
        // A leaderboard score and a text in slot 0 stand next to the damaged record. They have to
        // come through the start-up unchanged, which shows that refusing one slot does not clear
        // the others.
        SaveSystem::SaveGameData(LeaderboardManager::SaveSlot,
                                 std::make_shared<LeaderboardManager::LeaderboardStore>(
                                     LeaderboardManager::LeaderboardStore{{{"TotalScores", 777}}}));
        Engine::PlayerPrefs::SetString("SAVE_SLOT0", "the settings slot");
        // The log is emptied just before the start-up, so the error found below comes from reading
        // this case's record.
        log().Clear();
        BootAndSettle();
        ASSERT_NE(Entry("TEN"), nullptr);
        // The forged first entry is TEN with 9 of 10, so any partial reading would show as 9 here.
        EXPECT_EQ(Entry("TEN")->progressValue, 0) << "not even the readable first entry is taken";
        EXPECT_TRUE(log().Contains("could not be read", LogLevel::Error));
        EXPECT_EQ(Engine::PlayerPrefs::GetString("SAVE_SLOT0"), "the settings slot");
        EXPECT_EQ(LeaderboardManager::instance()->store().entries.at(0).score, 777);
        // The start-up falls back to the list with no progress and saves that, so the slot now
        // loads again and holds the list's two entries.
        const auto rewritten = SaveSystem::LoadGameData<Store>(AchievementManager::SaveSlot);
        ASSERT_NE(rewritten, nullptr) << "the start-up stores a sound record in its place";
        EXPECT_EQ(rewritten->achievements.size(), 2u);
    }
}

TEST_F(AchievementManagerTest, TheStoreRoundTripsThroughSlotTwoAndItsWriterKeepsItsBounds) {
    // No scene is loaded, so only the store and the save system are at work. The -1 comes back as
    // it went in: the store keeps signed values and leaves clamping to the manager.
    StoreProgress({{"A", 3, 10}, {"B", -1, 2}});
    const auto back = SaveSystem::LoadGameData<Store>(AchievementManager::SaveSlot);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->achievements.size(), 2u);
    EXPECT_EQ(back->achievements[1].id, "B");
    EXPECT_EQ(back->achievements[1].progressValue, -1);
    EXPECT_EQ(back->achievements[1].targetAmount, 2);

    auto tooMany = std::make_shared<Store>();
    // One entry above the limit is enough for the writer to refuse, and the save then returns
    // false. The two-entry record written earlier can still be loaded.
    tooMany->achievements.resize(Store::MaxAchievements + 1);
    EXPECT_FALSE(SaveSystem::SaveGameData(AchievementManager::SaveSlot, tooMany));
    EXPECT_NE(SaveSystem::LoadGameData<Store>(AchievementManager::SaveSlot), nullptr)
        << "a refused write keeps the slot's earlier record";
}

TEST_F(AchievementManagerTest, AListWithoutAnIntegerTargetStopsTheStartUpAndBadEntriesAreSkipped) {
    Engine::Resources::AddText("Achievements", R"(<A><B id="X" target="ten"/></A>)");
    BootAndSettle();
    EXPECT_TRUE(Achievements()->achievementStore().achievements.empty());
    EXPECT_TRUE(log().Contains("has a target that is no integer", LogLevel::Error));
    // Nothing was saved in this test beforehand, so a missing key shows that the halted start-up
    // did not write an empty store over the slot.
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey(SaveSystem::GetSaveSlotKey(AchievementManager::SaveSlot)));

    RestartGame();
    // A target of 0 costs only its own entry, unlike the unreadable number above, which left the
    // whole list empty. The text is added after the restart so that the new start-up finds it.
    Engine::Resources::AddText("Achievements", R"(<A><B id="ZERO" target="0"/><B id="OK" target="2"/></A>)");
    BootAndSettle();
    ASSERT_EQ(Achievements()->achievementStore().achievements.size(), 1u) << "a target of 0 could never be reported";
    EXPECT_EQ(Achievements()->achievementStore().achievements[0].id, "OK");
}

TEST_F(AchievementManagerTest, WithoutASavedScoreTheEntryStartsAtOneAndIsNotReported) {
    BootAndSettle();
    const auto stored = SaveSystem::LoadGameData<LeaderboardManager::LeaderboardStore>(LeaderboardManager::SaveSlot);
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->entries.size(), 1u);
    EXPECT_EQ(stored->entries[0].id, "TotalScores");
    // The entry starts at 1 and is saved, but it is a starting value and not a score that was
    // earned, so the service hears nothing of it.
    EXPECT_EQ(stored->entries[0].score, 1);
    EXPECT_TRUE(GameService::reportedScores().empty());
    EXPECT_TRUE(log().Contains("No leaderboard entry saved"));
}

TEST_F(AchievementManagerTest, ASavedScoreIsReportedAtOnceAndAnEmptySavedStoreIsNoScore) {
    SaveSystem::SaveGameData(LeaderboardManager::SaveSlot, std::make_shared<LeaderboardManager::LeaderboardStore>(
                                                               LeaderboardManager::LeaderboardStore{{{"Old", 42}}}));
    BootAndSettle();
    ASSERT_FALSE(GameService::reportedScores().empty());
    // The saved entry is called Old, yet the report goes to TotalScores: the value comes from the
    // slot and the board's name does not.
    EXPECT_EQ(GameService::reportedScores().front().board, "TotalScores");
    EXPECT_EQ(GameService::reportedScores().front().value, 42);
    EXPECT_TRUE(log().Contains("Reported score result:  SUCCESS", LogLevel::Log)) << "an accepted score is no error";

    RestartGame();
    // This replaces the 42 that the restart left in the slot. A record that loads but has no
    // entries is treated like no record, so the score is 1 again and nothing is reported.
    SaveSystem::SaveGameData(LeaderboardManager::SaveSlot, std::make_shared<LeaderboardManager::LeaderboardStore>());
    BootAndSettle();
    EXPECT_EQ(LeaderboardManager::instance()->store().entries.at(0).score, 1);
    EXPECT_TRUE(GameService::reportedScores().empty());
}

TEST_F(AchievementManagerTest, AFailedSignInLogsItsErrorOneFrameLaterAndOpensNoScreen) {
    GameService::signInSucceeds(false);
    LoadBoot();
    SocialNetworkManager* social = SocialNetworkManager::instance();
    ASSERT_NE(social, nullptr);
    const std::string error = "Failed to authenticate user ( achievements )";
    int answeredAt = -1, failedAt = -1;
    bool loggedEarly = false;
    // The callbacks are attached after loading but before the first Step, in time for the answer
    // to the sign-in made at start-up. If the answer comes in frame n, the failure has to follow
    // in frame n + 1.
    social->onEndAuthenticate = [&] { answeredAt = Engine::Time::frameCount(); };
    social->onAuthenticationFail = [&] {
        failedAt = Engine::Time::frameCount();
        // The log is sampled inside the callback: the error is not there yet at that moment but is
        // found after the steps, so the callback runs before the error is written.
        loggedEarly = log().Contains(error);
    };
    Step(5);
    ASSERT_GE(answeredAt, 0);
    EXPECT_EQ(failedAt, answeredAt + 1);
    EXPECT_FALSE(loggedEarly);
    EXPECT_TRUE(log().Contains(error, LogLevel::Error));

    int begun = 0;
    // This handler is attached after the first failure, so it counts only the sign-in that
    // OpenLeaderboard starts. The request fails again, and the error names the leaderboard instead
    // of the achievements.
    social->onBeginAuthenticate = [&] { ++begun; };
    social->OpenLeaderboard();
    Step(4);
    EXPECT_EQ(begun, 1);
    EXPECT_TRUE(log().Contains("Failed to authenticate user ( leaderboard )", LogLevel::Error));
    EXPECT_TRUE(GameService::screensOpened().empty());

    GameService::signInSucceeds(true);
    social->OpenAchievements();
    Step(3);
    // The whole list is compared, so the leaderboard request that failed earlier must not be made
    // good once a later sign-in succeeds.
    EXPECT_EQ(GameService::screensOpened(), std::vector<std::string>{"achievements"});
    social->OpenLeaderboard();
    EXPECT_EQ(GameService::screensOpened().back(), "leaderboard") << "signed in: the screen opens at once";
}

}  // namespace
