// The campaign job's second run (--continue): a game started again over the data of a finished one continues it
// from the title by pad, lands in the episode's last entry and plays it back to the title; a slot that is empty or
// holds an unfinished episode fails the run before anything is pressed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/CampaignJob.h"
#include "engine/core/Resources.h"
#include "engine/platform/PublisherKit.h"
#include "engine/testing/EngineTest.h"
#include "framework/SaveGameManager.h"
#include "game/LevelMetadata.h"
#include "tests/app/PrintedLines.h"

namespace {

const std::filesystem::path Assets =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets";

class ContinueRoadTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::Resources::SetRoot(Assets);
        Engine::PublisherKit::current()->completeAdvertsAfter(1);
        sink = std::tmpfile();
    }
    void TearDown() override {
        if (sink) std::fclose(sink);
        EngineTest::TearDown();
    }
    // A new, empty sink for the next run.
    void Fresh() {
        if (sink) std::fclose(sink);
        sink = std::tmpfile();
    }
    std::string Printed() const {
        std::string text;
        std::rewind(sink);
        for (int c = std::fgetc(sink); c != EOF; c = std::fgetc(sink))
            text += static_cast<char>(c);
        return text;
    }
    ::testing::AssertionResult InOrder(const std::vector<std::string>& lines) const {
        return LinesInOrder(Printed(), lines);
    }
    // A game played into the first level, as the first run starts it, whose slot then saves the entry at `index`
    // of the episode (from its end when negative) as that entry's level before it would; then the game starts
    // again over the same data. The entry's scene name.
    std::string SaveAt(const CampaignJob::Start& start, int index) {
        EXPECT_TRUE(CampaignJob::ReachFirstLevel(1200, sink, start)) << Printed();
        const auto& levels = LevelMetadata::instance()->episodes.front().levels;
        const auto entry =
            levels[static_cast<std::size_t>(index < 0 ? static_cast<int>(levels.size()) + index : index)];
        SaveGameManager::instance()->Save(entry);
        Restart();
        Engine::Resources::SetRoot(Assets);
        return entry->sceneName;
    }
    std::FILE* sink = nullptr;
};

// Alone the main menu's Continue, in co-op the split-screen menu's load co-op game and the first slot: each read
// as the finished episode first, then the ending's shots and credits, the title, the slot still finished.
TEST_F(ContinueRoadTest, AFinishedSlotContinuesIntoTheEndingAndBackToTheTitle) {
    struct Case {
        const char* name;
        int localPlayers;
        std::vector<std::string> presses;
    };
    const Case cases[] = {
        {"alone", 1, {"title: PauseMenu/Continue pressed"}},
        {"in co-op",
         2,
         {"title: PauseMenu/Multiplayer pressed", "title: MultiplayerMenu/SplitScreen pressed",
          "title: SplitScreenMenu/LoadCoop pressed", "title: SelectSlotMenu/Slot0 pressed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CampaignJob::Start start;
        start.localPlayers = c.localPlayers;
        start.difficulty = GameSessionTypes::Difficulty::Hard;
        const std::string ending = SaveAt(start, -1);
        Fresh();
        ASSERT_EQ(CampaignJob::PlayContinue(sink, start), 0) << Printed();
        // The slot text numbers the entry by its place in the episode less one.
        const std::size_t entries = LevelMetadata::instance()->episodes.front().levels.size();
        const std::string read = "title: slot 1 reads \"Slot 1 / Hard - Episode 1 Level " +
                                 std::to_string(entries - 2) + "\": " + ending + ", its episode's last entry, finished";
        std::vector<std::string> lines = {"title: a pad is plugged in for the menus"};
        // Co-op reads the slot on the slot screen, just before it is chosen; alone, before the continue.
        if (c.localPlayers == 1) lines.push_back(read);
        for (const std::string& press : c.presses) {
            if (press == c.presses.back() && c.localPlayers > 1) lines.push_back(read);
            lines.push_back(press);
        }
        for (const std::string& line :
             {std::string("the game starts"), "the title's continue lands in " + ending + ", the episode's last entry",
              ending + " shot 1 of", ending + ": the credits roll", ending + ": the credits end after",
              std::string("): back at the title"),
              "story: the slot reads " + ending + ", the episode's last entry: the episode is finished"})
            lines.push_back(line);
        EXPECT_TRUE(InOrder(lines)) << Printed();
        EXPECT_EQ(Printed().find("the road broke"), std::string::npos) << Printed();
        Restart();
        Engine::Resources::SetRoot(Assets);
    }
}

// The continue refuses what is not a finished episode, before any press leaves the title: an empty slot alone or in
// co-op, and a slot that names a level short of the episode's end.
TEST_F(ContinueRoadTest, AnEmptyOrUnfinishedSlotFailsBeforeTheTitleIsLeft) {
    struct Case {
        const char* name;
        int localPlayers;
        bool saved;
        std::string fault;
    };
    const Case cases[] = {
        {"an empty slot", 1, false, "slot 1 holds no game to continue"},
        {"no co-op slot holding a game", 2, false, "the SplitScreenMenu screen's item LoadCoop is off"},
        {"a slot at the episode's second entry", 1, true, ", entry 2 of "},
        {"a co-op slot at the episode's second entry", 2, true, ", entry 2 of "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CampaignJob::Start start;
        start.localPlayers = c.localPlayers;
        const std::string saved = c.saved ? SaveAt(start, 1) : std::string();
        Fresh();
        EXPECT_EQ(CampaignJob::PlayContinue(sink, start), 1) << Printed();
        const std::string printed = Printed();
        EXPECT_NE(printed.find("the title road broke: " + (c.saved ? "the slot names " + saved + c.fault : c.fault)),
                  std::string::npos)
            << printed;
        if (c.saved) {
            EXPECT_NE(printed.find("its episode: the episode is not finished"), std::string::npos) << printed;
        }
        EXPECT_EQ(printed.find("title: PauseMenu/Continue pressed"), std::string::npos) << printed;
        EXPECT_EQ(printed.find("title: SelectSlotMenu/Slot0 pressed"), std::string::npos) << printed;
        EXPECT_EQ(printed.find("the title's continue lands in"), std::string::npos) << printed;
        Restart();
        Engine::Resources::SetRoot(Assets);
    }
}

}  // namespace
