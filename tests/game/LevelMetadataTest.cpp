// Level and mode metadata: the checked-in sample data, and the look-ups over episodes, levels and maps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "game/GameModeMetadata.h"
#include "game/LevelMetadata.h"
#include "tests/game/GameFlowTest.h"

namespace {

using Details = std::shared_ptr<LevelMetadata::LevelDetails>;

// Each call makes a separate record, so two records may share a scene name and still be different
// entries; the identity test depends on that.
Details Level(const std::string& sceneName, bool isCutscene = false) {
    auto level = std::make_shared<LevelMetadata::LevelDetails>();
    level->sceneName = sceneName;
    level->isCutscene = isCutscene;
    return level;
}

// The result also converts to Details, which lets maps stand beside campaign levels in the
// comparisons and in the GetNextLevel table.
std::shared_ptr<LevelMetadata::MultiplayerLevelDetails> Map(const std::string& sceneName) {
    auto map = std::make_shared<LevelMetadata::MultiplayerLevelDetails>();
    map->sceneName = sceneName;
    return map;
}

// Two episodes, a null entry the file could hold, and a map that shares its name with a campaign level.
class LevelLookupTest : public GameFlowTest {
protected:
    // The data is built by hand rather than read from the sample files, so these look-ups do not
    // change with the game's content. The null entry sits at episode 0, level 1, ahead of E1M2,
    // and "Arena" is both level (1, 1) and map 1.
    void SetUp() override {
        GameFlowTest::SetUp();
        metadata = std::make_unique<LevelMetadata>();
        metadata->episodes.resize(2);
        metadata->episodes[0].levels = {Level("E1M1"), nullptr, Level("E1M2"), Level("E1C1", true)};
        metadata->episodes[1].levels = {Level("E2M1"), Level("Arena")};
        metadata->multiplayerMaps = {Map("MP01"), Map("Arena")};
    }

    // Indexes without a range check and hands back the stored pointer, so EXPECT_EQ against it
    // compares identity. At(0, 1) is the null entry.
    Details At(int episode, int level) const { return metadata->episodes[episode].levels[level]; }

    std::unique_ptr<LevelMetadata> metadata;
};

}  // namespace

TEST_F(GameFlowTest, TheSampleLevelMetadataLoadsWhole) {
    const LevelMetadata* metadata = LevelMetadata::instance();
    ASSERT_NE(metadata, nullptr);
    // A field that cannot be read leaves a warning in the log, so a count of zero covers fields
    // that no line below looks at.
    EXPECT_EQ(log().Count(Engine::LogLevel::Warning), 0) << "every field of the sample file must read";

    // The sizes are asserted, not just expected, because the lines after them index into the lists
    // and must not run on a shorter one.
    ASSERT_EQ(metadata->episodes.size(), 1u);
    const auto& levels = metadata->episodes[0].levels;
    ASSERT_EQ(levels.size(), 6u);
    // A loop of its own, since the next one dereferences the entries; a failed ASSERT leaves the
    // test before that happens.
    for (const auto& level : levels) ASSERT_NE(level, nullptr);
    // rfind with position 0 can match only at the very start, so a result of 0 means the name
    // begins with "E1"; a name without that prefix gives npos.
    for (const auto& level : levels) EXPECT_EQ(level->sceneName.rfind("E1", 0), 0u) << level->sceneName;
    // The tutorial opens the episode, with its own music and no intro line (its script speaks for itself).
    EXPECT_EQ(levels[0]->sceneName, "E1M0");
    EXPECT_FALSE(levels[0]->isCutscene);
    EXPECT_EQ(levels[0]->musicName, "Tutorial");
    EXPECT_EQ(levels[0]->levelIntroDialog, "");
    EXPECT_EQ(levels[1]->sceneName, "E1M1");
    EXPECT_EQ(levels[1]->dialogCharacter, KVDialogSystem::Character::Agent);
    EXPECT_EQ(levels[2]->sceneName, "E1M2");
    EXPECT_FALSE(levels[2]->isCutscene);
    // The cutscene between E1M2 and the boss level, and the ending, which holds the credits and returns to the title.
    EXPECT_EQ(levels[3]->sceneName, "E1C1");
    EXPECT_TRUE(levels[3]->isCutscene);
    EXPECT_EQ(levels[4]->sceneName, "E1M3");
    EXPECT_FALSE(levels[4]->isCutscene);
    EXPECT_EQ(levels[5]->sceneName, "E1C2");
    EXPECT_TRUE(levels[5]->isCutscene);
    EXPECT_EQ(metadata->GetNextLevel(levels[0]), levels[1]) << "the tutorial's end leads into E1M1";
    EXPECT_EQ(metadata->titleScreenSceneName, "MainMenu");

    ASSERT_EQ(metadata->multiplayerMaps.size(), 2u);
    EXPECT_EQ(metadata->multiplayerMaps[0]->sceneName, "MP01");
    EXPECT_EQ(metadata->multiplayerMaps[1]->nameTag, "UI_MAP_MP02");

    // Each stored difficulty differs from neutral, so a field that failed to read would show.
    const LevelMetadata::DifficultyMultipliers neutral;
    EXPECT_NE(metadata->easyDifficultyMultipliers, neutral);
    EXPECT_NE(metadata->hardDifficultyMultipliers, neutral);
    EXPECT_NE(metadata->nightmareDifficultyMultipliers, neutral);
    EXPECT_FLOAT_EQ(metadata->easyDifficultyMultipliers.meleeDamage, 0.5f);

    // Compares each pair once: with four players, j starting at i + 1 gives 3 + 2 + 1 = 6
    // comparisons and no colour set is held against itself.
    const std::vector<PlayerColours> colours = {metadata->defaultPlayer1Colours, metadata->defaultPlayer2Colours,
                                                metadata->defaultPlayer3Colours, metadata->defaultPlayer4Colours};
    for (std::size_t i = 0; i < colours.size(); ++i)
        for (std::size_t j = i + 1; j < colours.size(); ++j)
            EXPECT_NE(colours[i], colours[j]) << "players " << i + 1 << " and " << j + 1 << " look alike";
    EXPECT_EQ(metadata->defaultCustomizationPrimarySaturation, 200);
}

TEST_F(GameFlowTest, TheSampleGameModeMetadataListsTheThreeModes) {
    const GameModeMetadata* modes = GameModeMetadata::instance();
    ASSERT_NE(modes, nullptr);
    EXPECT_EQ(log().Count(Engine::LogLevel::Warning), 0);
    // Guards the indexing below. The modes are checked by position, so reordering the sample file
    // fails this test too.
    ASSERT_EQ(modes->gameModes.size(), 3u);
    EXPECT_EQ(modes->gameModes[0].mode, GameSession::MultiplayerMode::Deathmatch);
    EXPECT_EQ(modes->gameModes[1].mode, GameSession::MultiplayerMode::Instakill);
    EXPECT_EQ(modes->gameModes[2].mode, GameSession::MultiplayerMode::Mutant);
    EXPECT_EQ(modes->gameModes[2].nameTag, "UI_MODE_MUTANT");
}

// "e1m2" lies behind the null entry, so the look-up also has to get past an empty slot. "ARENA"
// matches both a level and a map, which settles the order of the two lists.
TEST_F(LevelLookupTest, GetCurrentLevelIgnoresCaseAndPrefersTheCampaign) {
    EXPECT_EQ(metadata->GetCurrentLevel("e1m2"), At(0, 2));
    EXPECT_EQ(metadata->GetCurrentLevel("E1M2"), At(0, 2));
    EXPECT_EQ(metadata->GetCurrentLevel("mp01"), metadata->multiplayerMaps[0]);
    EXPECT_EQ(metadata->GetCurrentLevel("ARENA"), At(1, 1)) << "a campaign entry wins over a map of that name";
    EXPECT_EQ(metadata->GetCurrentLevel("E1M9"), nullptr);
    EXPECT_EQ(metadata->GetCurrentLevel(""), nullptr);
}

TEST_F(LevelLookupTest, TheExactLookupsMindTheCase) {
    // 7 is no valid index here, so the expectations can pass only if the call really writes both
    // outputs.
    int episode = 7, level = 7;
    EXPECT_EQ(metadata->GetLevelIndex("E2M1", episode, level), At(1, 0));
    EXPECT_EQ(episode, 1);
    EXPECT_EQ(level, 0);

    // The outputs hold 1 and 0 from the hit above; reading -1 shows that a miss overwrites them
    // instead of leaving the old position behind.
    EXPECT_EQ(metadata->GetLevelIndex("e2m1", episode, level), nullptr);
    EXPECT_EQ(episode, -1);
    EXPECT_EQ(level, -1);
    EXPECT_EQ(metadata->GetLevelIndex("MP01", episode, level), nullptr) << "maps are not campaign entries";
    EXPECT_EQ(episode, -1);

    EXPECT_EQ(metadata->GetMultiplayerDetails("MP01"), metadata->multiplayerMaps[0]);
    EXPECT_EQ(metadata->GetMultiplayerDetails("mp01"), nullptr);
    EXPECT_EQ(metadata->GetMultiplayerDetails("E1M1"), nullptr);
}

TEST_F(LevelLookupTest, AnEntryIsFoundByIdentityNotByName) {
    int episode = 7, level = 7;
    metadata->GetLevelIndex(At(0, 3), episode, level);
    EXPECT_EQ(episode, 0);
    EXPECT_EQ(level, 3);

    // A fresh record with the name of entry (0, 2): a search by name would report 0 and 2, a
    // search by pointer finds nothing.
    metadata->GetLevelIndex(Level("E1M2"), episode, level);
    EXPECT_EQ(episode, -1) << "a record equal in name is another entry";
    EXPECT_EQ(level, -1);
    // Episode 0 holds a null entry, so a plain pointer comparison would find this null at (0, 1).
    // The expected -1 means a null argument matches no slot.
    metadata->GetLevelIndex(Details(), episode, level);
    EXPECT_EQ(episode, -1);
}

TEST_F(LevelLookupTest, GetNextLevelStaysWithinTheEpisode) {
    struct Case {
        const char* what;
        Details level;
        Details expected;
    };
    // The results hold two rules: the entry directly after the given one is returned even when it
    // is null, so E1M1 does not skip ahead to E1M2, and the end of an episode gives null rather
    // than the first level of the next, so E1C1 does not lead to E2M1.
    const Case cases[] = {
        {"an entry followed by an empty slot", At(0, 0), nullptr},
        {"a playable level before a cutscene", At(0, 2), At(0, 3)},
        {"the last entry of the first episode", At(0, 3), nullptr},
        {"the first of the second episode", At(1, 0), At(1, 1)},
        {"the last entry of the last episode", At(1, 1), nullptr},
        {"a multiplayer map", metadata->multiplayerMaps[0], nullptr},
        {"an entry in no episode", Level("E1M1"), nullptr},
        {"none", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(metadata->GetNextLevel(c.level), c.expected);
    }
}

TEST_F(GameFlowTest, TheLoadedSceneGivesTheCurrentEntryAndEpisode) {
    const LevelMetadata* metadata = LevelMetadata::instance();
    ASSERT_NE(metadata, nullptr);
    // Empty builders are enough, because the current entry is found from the scene's name alone.
    // The lower-case "e1m1" must still match the sample's "E1M1".
    Engine::SceneManager::Register("e1m1", [] {});
    Engine::SceneManager::Register("MP02", [] {});

    Engine::SceneManager::LoadScene("e1m1");
    Step();
    EXPECT_EQ(metadata->currentLevelDetails(), metadata->episodes[0].levels[1]);
    const auto episode = metadata->currentEpisodeDetails();
    ASSERT_TRUE(episode.has_value());
    // The episode is recognised by the identity of its first level, as the optional holds an
    // episode and not a pointer to compare.
    EXPECT_EQ(episode->levels.front(), metadata->episodes[0].levels.front());

    Engine::SceneManager::LoadScene("MP02");
    Step();
    EXPECT_EQ(metadata->currentLevelDetails(), metadata->multiplayerMaps[1]);
    EXPECT_FALSE(metadata->currentEpisodeDetails().has_value()) << "a map belongs to no episode";
}
