// The results document: any text in it, valid UTF-8 or not, is written as valid JSON, and a write that cannot
// happen says why.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/RunResults.h"

namespace {

const std::string Replacement = "\xEF\xBF\xBD";

TEST(RunResultsTest, NamesThatAreNotUtf8AreWrittenWithReplacementCharacters) {
    RunResults::Match match;
    match.mode = "deathmatch";
    match.map = "MP01";
    match.players = {{"\xFF\xFE", 3, 1, 3, true}, {"caf\xC3\xA9", 1, 3, 1, false}, {"cut\xC3", 0, 0, 0, false}};
    std::string text;
    ASSERT_NO_THROW(text = RunResults::ToJson(match, true));
    // The reader refuses invalid UTF-8, so a document it reads is valid.
    const auto document = nlohmann::json::parse(text);
    ASSERT_EQ(document["players"].size(), 3u);
    EXPECT_EQ(document["players"][0]["name"], Replacement + Replacement);
    EXPECT_EQ(document["players"][1]["name"], "caf\xC3\xA9") << "valid text is kept as it is";
    EXPECT_EQ(document["players"][2]["name"], "cut" + Replacement);
    EXPECT_EQ(document["players"][0]["frags"], 3);

    RunResults::Campaign campaign;
    campaign.levels = {{"E1M\xFF", true}};
    ASSERT_NO_THROW(text = RunResults::ToJson(campaign, false));
    EXPECT_EQ(nlohmann::json::parse(text)["levels"][0]["level"], "E1M" + Replacement);
}

TEST(RunResultsTest, AWriteThatCannotHappenSaysWhyAndLeavesNothingBehind) {
    const auto folder = std::filesystem::temp_directory_path() / ("results-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::string error;
    EXPECT_FALSE(RunResults::WriteAtomically(folder / "missing" / "results.json", "{}\n", error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    error.clear();
    // A folder where the file should be: the rename fails, and the temporary file goes.
    std::filesystem::create_directories(folder / "taken" / "inside");
    EXPECT_FALSE(RunResults::WriteAtomically(folder / "taken", "{}\n", error));
    EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
    std::size_t left = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++left;
    EXPECT_EQ(left, 1u) << "only the test's own folder";
    EXPECT_TRUE(RunResults::WriteAtomically(folder / "results.json", "{}\n", error)) << error;
    std::ifstream in(folder / "results.json");
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_EQ(written.str(), "{}\n");
    std::filesystem::remove_all(folder);
}

}  // namespace
