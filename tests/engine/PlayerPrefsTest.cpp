// Tests of PlayerPrefs: values kept across a restart, typed reads, deletion, interrupted writes and damaged files.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/EngineLoop.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/testing/EngineTest.h"

namespace {

using Engine::LogLevel;
using Engine::PlayerPrefs;

// Runs PlayerPrefs against real files in the test's data folder: a test sets values, saves or
// restarts the engine, and compares what is read back with the bytes on disk and the lines in the
// captured log. A restart closes and reopens the store, so values read after it have come from the
// file. Three kinds of file meet in that folder: the store, temp files that end in their writer's
// process id, and copies of damaged stores. The helpers find, plant or block these, and where the
// writer's id matters a test uses a forked or the parent process.
class PlayerPrefsTest : public Engine::Testing::EngineTest {
protected:
    std::filesystem::path StoreFile() const { return dataFolder() / PlayerPrefs::FileName; }
    // The temp file of a write by the process with that id.
    std::filesystem::path TempFile(long pid = ::getpid()) const {
        // The process id ends the name, so two processes writing in one folder do not share a temp
        // file, and a leftover can be traced to its writer.
        return dataFolder() /
               (std::string(PlayerPrefs::FileName) + std::string(PlayerPrefs::TempSuffix) + std::to_string(pid));
    }

    // The copies of damaged store files beside the store, by name.
    std::vector<std::filesystem::path> DamagedCopies() const {
        std::vector<std::filesystem::path> copies;
        const std::string prefix = std::string(PlayerPrefs::FileName) + std::string(PlayerPrefs::DamagedSuffix);
        for (const auto& entry : std::filesystem::directory_iterator(dataFolder()))
            if (entry.path().filename().string().starts_with(prefix)) copies.push_back(entry.path());
        // A directory is listed in no particular order; sorting lets two results be compared as
        // whole lists.
        std::sort(copies.begin(), copies.end());
        return copies;
    }
    // Makes the next write fail: the temp file's name is taken by a folder that cannot be removed.
    void BlockWrites() const {
        // One call makes both folders. With "blocker" inside, the outer folder is not empty, so a
        // plain remove fails on it, and a folder cannot be opened as a file to write.
        std::filesystem::create_directories(TempFile() / "blocker");
    }
    // remove_all also takes the folder inside, which a plain remove would stumble over.
    void UnblockWrites() const { std::filesystem::remove_all(TempFile()); }

    // The id of a process that has ended.
    static long DeadProcess() {
        const pid_t child = ::fork();
        // _exit ends the child without running exit handlers or flushing copied output buffers, so
        // it leaves no trace in the test's report.
        if (child == 0) ::_exit(0);
        // The wait matters beyond tidiness: until its parent has collected it, an ended child
        // keeps its id and still looks like an existing process.
        int status = 0;
        ::waitpid(child, &status, 0);
        return child;
    }
    static void WriteFile(const std::filesystem::path& file, const std::string& contents) {
        // Replaces what was there. The stream is a temporary that closes at the end of the
        // statement, so the contents are in the file before the next line runs; binary mode keeps
        // the bytes as given.
        std::ofstream(file, std::ios::binary) << contents;
    }
    // A file that is missing or cannot be opened gives an empty string, not a failure.
    static std::string ReadFile(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(PlayerPrefsTest, ValuesSurviveARestartExactly) {
    // Chosen for what a text form easily loses: 0.1 has no exact binary value, -0.0 has a sign
    // that comparison ignores, 1e-38 and FLT_MIN / 4 lie below the smallest normal float, and the
    // infinities have no JSON number.
    const float floats[] = {0.1f,
                            -0.0f,
                            1e-38f,
                            FLT_MIN / 4,
                            FLT_MAX,
                            -FLT_MAX,
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    // The text with a NUL inside is given its length, 26, because a string made from the bare
    // literal would end at the NUL.
    const std::string texts[] = {
        "",
        "plain",
        "quote \" backslash \\ slash / tab \t newline \n",
        std::string("control \x01 and NUL \0 inside", 26),
        "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAE",  // été € and an emoji
    };
    PlayerPrefs::SetInt("min", INT_MIN);
    PlayerPrefs::SetInt("max", INT_MAX);
    // Kept out of the table because NaN is not equal to itself; it is checked with isnan instead.
    PlayerPrefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    for (std::size_t i = 0; i < std::size(floats); ++i)
        PlayerPrefs::SetFloat("float" + std::to_string(i), floats[i]);
    for (std::size_t i = 0; i < std::size(texts); ++i)
        PlayerPrefs::SetString("text" + std::to_string(i), texts[i]);
    PlayerPrefs::SetString("\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87", "key in Cyrillic");
    PlayerPrefs::SetString("", "empty key");

    Restart();  // a clean shutdown writes the store
    EXPECT_EQ(PlayerPrefs::GetInt("min"), INT_MIN);
    EXPECT_EQ(PlayerPrefs::GetInt("max"), INT_MAX);
    EXPECT_TRUE(std::isnan(PlayerPrefs::GetFloat("nan")));
    for (std::size_t i = 0; i < std::size(floats); ++i) {
        SCOPED_TRACE(i);
        // A default that is not among the values, so a lost key shows as 12345. With a default of
        // 0, a lost -0.0 would still compare equal.
        const float read = PlayerPrefs::GetFloat("float" + std::to_string(i), 12345.0f);
        EXPECT_EQ(read, floats[i]);
        // -0.0f == 0.0f holds, so only the sign bit shows whether the minus survived.
        EXPECT_EQ(std::signbit(read), std::signbit(floats[i]));
    }
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        SCOPED_TRACE(i);
        // The first text is empty, which is also what a read without a default gives for a missing
        // key; "default" tells the two apart.
        EXPECT_EQ(PlayerPrefs::GetString("text" + std::to_string(i), "default"), texts[i]);
    }
    EXPECT_EQ(PlayerPrefs::GetString("\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87"), "key in Cyrillic");
    EXPECT_EQ(PlayerPrefs::GetString(""), "empty key");
    EXPECT_EQ(log().Count(LogLevel::Warning) + log().Count(LogLevel::Error), 0);
}

TEST_F(PlayerPrefsTest, SaveWritesAtOnceAndIsCounted) {
    EXPECT_EQ(PlayerPrefs::saveCount(), 0);
    PlayerPrefs::SetInt("volume", 7);
    EXPECT_FALSE(std::filesystem::exists(StoreFile())) << "nothing is written before a Save or a shutdown";
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(PlayerPrefs::saveCount(), 1);
    EXPECT_NE(ReadFile(StoreFile()).find("\"volume\""), std::string::npos);
    // A finished save leaves no temp file behind.
    EXPECT_FALSE(std::filesystem::exists(TempFile()));
    // Nothing has changed since the last save, yet this one is counted as well.
    PlayerPrefs::Save();
    EXPECT_EQ(PlayerPrefs::saveCount(), 2);
}

TEST_F(PlayerPrefsTest, ReadingAKeyOfAnotherTypeGivesTheDefault) {
    PlayerPrefs::SetInt("int", 3);
    PlayerPrefs::SetFloat("float", 2.5f);
    PlayerPrefs::SetString("text", "4");
    struct Case {
        const char* name;
        std::function<bool()> readsDefault;
    };
    // The defaults differ from what a conversion would give: "4" read as an int must give 0, not
    // 4, and 3 read as a float must give -1.
    const Case cases[] = {
        {"int as float", [] { return PlayerPrefs::GetFloat("int", -1.0f) == -1.0f; }},
        {"int as text", [] { return PlayerPrefs::GetString("int", "none") == "none"; }},
        {"float as int", [] { return PlayerPrefs::GetInt("float", -1) == -1; }},
        {"float as text", [] { return PlayerPrefs::GetString("float") == ""; }},
        {"text as int", [] { return PlayerPrefs::GetInt("text") == 0; }},
        {"text as float", [] { return PlayerPrefs::GetFloat("text", 9.0f) == 9.0f; }},
        {"missing key", [] { return PlayerPrefs::GetInt("missing", 11) == 11 && !PlayerPrefs::HasKey("missing"); }},
    };
    // The first pass reads values still in memory, the second those loaded from the file, which
    // shows that the type is stored along with the value.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (pass ? " after a restart" : ""));
            EXPECT_TRUE(c.readsDefault());
        }
        Restart();
    }
    PlayerPrefs::SetFloat("int", 1.5f);
    EXPECT_EQ(PlayerPrefs::GetFloat("int"), 1.5f) << "setting another type replaces the value";
    EXPECT_EQ(PlayerPrefs::GetInt("int", -1), -1);
}

TEST_F(PlayerPrefsTest, DeletionsPersist) {
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetInt("b", 2);
    PlayerPrefs::SetString("c", "three");
    PlayerPrefs::Save();
    // b is already in the file from the Save above, so the restart passes only if the shutdown
    // writes the deletion too. The next line deletes a key that never existed, which must do no
    // harm to the others.
    PlayerPrefs::DeleteKey("b");
    PlayerPrefs::DeleteKey("never set");
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    EXPECT_EQ(PlayerPrefs::GetString("c"), "three");

    // No Save follows; the shutdown inside Restart is what carries the emptied store to disk.
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    Restart();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_FALSE(PlayerPrefs::HasKey("c"));
}

TEST_F(PlayerPrefsTest, AnInterruptedWriteLeavesTheLastSavedStoreWhole) {
    PlayerPrefs::SetInt("score", 1);
    PlayerPrefs::SetString("name", "saved");
    PlayerPrefs::Save();
    const std::string saved = ReadFile(StoreFile());
    // The id has to belong to a process that has ended, since a start removes only such leftovers.
    const long dead = DeadProcess();
    struct Case {
        const char* name;
        std::string temp;  // what a write cut short left beside the store
    };
    // The second case is a complete store with a score of 99: a start that took up the temp file
    // would read 99 instead of 1. The last one is given its length because it begins with a NUL.
    const Case cases[] = {
        {"truncated", saved.substr(0, saved.size() / 2)},
        {"whole but never renamed", R"({"version": 1, "values": {"score": {"type": "int", "value": 99}}})"},
        {"empty", ""},
        {"garbage", std::string("\x00\xFF\x7B\x22", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(TempFile(dead), c.temp);
        log().Clear();
        Restart();
        EXPECT_EQ(PlayerPrefs::GetInt("score"), 1);
        EXPECT_EQ(PlayerPrefs::GetString("name"), "saved");
        EXPECT_FALSE(std::filesystem::exists(TempFile(dead))) << "the temp file of a process that is gone is cleaned";
        // Neither the shutdown nor the start may alter a byte of the store while the leftover is
        // dealt with.
        EXPECT_EQ(ReadFile(StoreFile()), saved);
        EXPECT_TRUE(log().Contains("unfinished write", LogLevel::Warning));
    }
}

// The temp file of a game still running is its write in progress: a start beside it never removes it.
TEST_F(PlayerPrefsTest, AStartLeavesTheTempFileOfARunningGame) {
    // The parent is a process other than this one that is running during the test, so its id
    // stands for a second game.
    const long running = ::getppid();
    const std::string other = R"({"version": 1, "values": {}})";
    WriteFile(TempFile(running), other);
    PlayerPrefs::SetInt("score", 1);
    // This save goes through the test's own temp file while the other one lies beside it.
    ASSERT_TRUE(PlayerPrefs::Save());
    log().Clear();
    Restart();
    EXPECT_EQ(ReadFile(TempFile(running)), other);
    EXPECT_FALSE(log().Contains("unfinished write", LogLevel::Warning));
    EXPECT_EQ(PlayerPrefs::GetInt("score"), 1);
}

// Two games on one data folder, each setting its own keys and a shared one, saving after each and starting again
// now and then (a start used to remove the temp file of the other's write in progress): every key of both is in
// the store at the end, the file whole, and no write failed.
TEST_F(PlayerPrefsTest, TwoGamesWritingOneFolderAtOnceLoseNothing) {
    constexpr int Writes = 150;
    constexpr int RestartEvery = 10;
    const std::filesystem::path folder = dataFolder();
    PlayerPrefs::SetString("before", "both");
    ASSERT_TRUE(PlayerPrefs::Save());
    // Each game's writes; its failures (a Save that did not reach the disk, or an error logged) counted.
    auto play = [&folder](const std::string& who, Engine::LogCapture& log) {
        int failures = 0;
        for (int i = 0; i < Writes; ++i) {
            // Each game's keys carry its name, as in "first.0", so only "last" is written by both.
            PlayerPrefs::SetInt(who + "." + std::to_string(i), i);
            PlayerPrefs::SetString("last", who);
            // Removes the key set three steps earlier. At i = 0 that is "first.-3", which was
            // never set, so nothing happens; at i = 3 it is "first.0".
            if (i % 3 == 0) PlayerPrefs::DeleteKey(who + "." + std::to_string(i - 3));
            // Each process has only its own values in memory. A save that wrote just those would
            // drop the other game's newest keys, which the checks at the end would show.
            if (!PlayerPrefs::Save()) ++failures;
            // True at 9, 19 and so on up to 149, which makes fifteen reopenings for each game.
            if (i % RestartEvery == RestartEvery - 1) {
                PlayerPrefs::Close();
                PlayerPrefs::Open(folder);
            }
        }
        return failures + log.Count(LogLevel::Error) + log.Count(LogLevel::Warning);
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // After the fork the child's log is a copy the parent cannot see, so its exit code carries the
    // result. The cap is needed because only the low eight bits survive: 256 failures would arrive
    // as 0. _exit keeps the child out of the checks below.
    if (child == 0) ::_exit(std::min(play("second", log()), 100));
    const int failures = play("first", log());
    int status = 0;
    // The store is read only after the second game has ended, or its last writes could still be
    // missing.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the second game's failed writes";
    EXPECT_EQ(failures, 0);
    // Puts the text of each line logged in this process into the report, since a count alone would
    // not tell what went wrong.
    for (const auto& entry : log().entries()) ADD_FAILURE() << entry.text;

    Restart();
    EXPECT_EQ(log().Count(LogLevel::Error), 0) << "the store file is whole";
    EXPECT_EQ(PlayerPrefs::GetString("before"), "both");
    for (const std::string who : {"first", "second"})
        for (int i = 0; i < Writes; ++i) {
            SCOPED_TRACE(who + " " + std::to_string(i));
            // A multiple of 3 is deleted three steps later if that step exists. Key 144 goes at
            // step 147, but 147 would need step 150 and stays, so 49 of the 150 keys are gone and
            // 101 are left.
            const bool deleted = i % 3 == 0 && i + 3 < Writes;
            EXPECT_EQ(PlayerPrefs::HasKey(who + "." + std::to_string(i)), !deleted);
            if (!deleted) {
                EXPECT_EQ(PlayerPrefs::GetInt(who + "." + std::to_string(i), -1), i);
            }
        }
    // Either game may have saved last, so both answers are right; anything else means the shared
    // key was lost or mixed.
    const std::string last = PlayerPrefs::GetString("last");
    EXPECT_TRUE(last == "first" || last == "second") << last;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dataFolder()))
        if (entry.path().filename().string().find(".tmp") != std::string::npos)
            left.push_back(entry.path().filename().string());
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(left.empty()) << left.front();
}

TEST_F(PlayerPrefsTest, ADamagedStoreStartsEmptyAndIsKeptUntilTheNextSave) {
    const std::string damaged = R"({"version": 1, "values": {"score": {"type": "int", "val)";
    struct Case {
        const char* name;
        std::string contents;
    };
    const Case cases[] = {
        {"truncated", damaged},
        {"not an object", "[1, 2, 3]"},
        {"no values", R"({"version": 1})"},
        {"invalid UTF-8", "{\"values\": {\"\xFF\": {\"type\": \"int\", \"value\": 1}}}"},
        {"nested too deep", R"({"version": 1, "values": {"score": {"type": "int", "value": [[[[[[[1]]]]]]]}}})"},
        // The parser's quote of where it stopped is cut short, not the rest of the file in one line.
        {"an unterminated long text", R"({"version": 1, "values": {"name": {"type": "string", "value": ")" +
                                          std::string(30000, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Planted while the engine runs. Restart's shutdown leaves these bytes alone, and its
        // start then finds them.
        WriteFile(StoreFile(), c.contents);
        log().Clear();
        Restart();
        EXPECT_TRUE(log().Contains("is damaged", LogLevel::Error));
        // Bounds each line of the log; the case with 30000 letters would break it if the parser's
        // message quoted the whole text.
        for (const auto& entry : log().entries()) EXPECT_LT(entry.text.size(), 1000u) << entry.text.substr(0, 1000);
        EXPECT_FALSE(PlayerPrefs::HasKey("score"));
        const auto copies = DamagedCopies();
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(ReadFile(copies[0]), c.contents);
        EXPECT_TRUE(log().Contains("a copy is kept as " + copies[0].filename().string(), LogLevel::Error));
        PlayerPrefs::SetInt("score", 5);
        // The value just set is lost here on purpose: a shutdown does not write over a damaged
        // store, only an explicit Save does.
        Restart();
        EXPECT_EQ(ReadFile(StoreFile()), c.contents) << "a shutdown does not overwrite it";
        EXPECT_FALSE(PlayerPrefs::HasKey("score"));
        // The same damage is met a second time, and no second copy is made of contents already
        // kept.
        EXPECT_EQ(DamagedCopies(), copies) << "the next start finds its copy there already";
        // Each case expects exactly one copy, so this one must not remain for the next.
        std::filesystem::remove(copies[0]);
    }
    // The store left by the last case is still damaged. This Save replaces it, and the value then
    // survives a restart.
    PlayerPrefs::SetInt("score", 5);
    PlayerPrefs::Save();
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("score"), 5);
}

TEST_F(PlayerPrefsTest, MalformedEntriesAreDroppedAndTheRestLoads) {
    // Eleven entries, of which the first three are good. 3000000000 is above INT_MAX, 2147483647,
    // and 1e300 is beyond the largest float; as a word for a float, "NaN" is accepted while "many"
    // is not.
    WriteFile(StoreFile(), R"({"version": 1, "values": {
        "ok": {"type": "int", "value": 5},
        "nan": {"type": "float", "value": "NaN"},
        "text": {"type": "string", "value": "fine"},
        "tooBig": {"type": "int", "value": 3000000000},
        "fraction": {"type": "int", "value": 1.5},
        "hugeFloat": {"type": "float", "value": 1e300},
        "wordFloat": {"type": "float", "value": "many"},
        "numberText": {"type": "string", "value": 7},
        "unknownType": {"type": "bool", "value": true},
        "noValue": {"type": "int"},
        "bare": 5
    }})");
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("ok"), 5);
    EXPECT_TRUE(std::isnan(PlayerPrefs::GetFloat("nan")));
    EXPECT_EQ(PlayerPrefs::GetString("text"), "fine");
    for (const char* key :
         {"tooBig", "fraction", "hugeFloat", "wordFloat", "numberText", "unknownType", "noValue", "bare"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(PlayerPrefs::HasKey(key));
    }
    EXPECT_TRUE(log().Contains("8 malformed entries", LogLevel::Warning));
    // Bad entries are a warning only: the file as a whole is readable and does not count as
    // damaged.
    EXPECT_EQ(log().Count(LogLevel::Error), 0);
}

TEST_F(PlayerPrefsTest, WithoutADataFolderNothingIsReadOrWritten) {
    PlayerPrefs::SetInt("kept", 1);
    PlayerPrefs::Save();
    const std::string saved = ReadFile(StoreFile());

    Engine::EngineLoop::Shutdown();
    // A copy, so that the fixture's own settings keep the data folder and the later Restart
    // returns to it.
    Engine::EngineSettings none = settings;
    none.dataFolder.clear();
    Engine::EngineLoop::Initialize(none);
    EXPECT_FALSE(PlayerPrefs::HasKey("kept"));
    PlayerPrefs::SetInt("unsaved", 2);
    EXPECT_EQ(PlayerPrefs::GetInt("unsaved"), 2) << "the store still works in memory";
    EXPECT_FALSE(PlayerPrefs::Save()) << "nothing reached a disk";
    EXPECT_EQ(PlayerPrefs::saveCount(), 0);

    Restart();  // back on the data folder
    EXPECT_EQ(PlayerPrefs::GetInt("kept"), 1);
    EXPECT_FALSE(PlayerPrefs::HasKey("unsaved"));
    // The run without a folder, with its refused Save, has left the file on disk byte for byte as
    // it was.
    EXPECT_EQ(ReadFile(StoreFile()), saved);
}

TEST_F(PlayerPrefsTest, AFailedWriteIsReportedAndTheFileKeepsTheLastSavedStore) {
    PlayerPrefs::SetInt("score", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    const std::string saved = ReadFile(StoreFile());
    PlayerPrefs::SetInt("score", 2);
    // From here the value in memory is 2 and the one on disk 1, and the save that would bring them
    // together cannot open its temp file.
    BlockWrites();
    log().Clear();
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_TRUE(log().Contains("could not be written", LogLevel::Error));
    EXPECT_EQ(ReadFile(StoreFile()), saved);
    // Names the step that failed and the path, then the reason. The check stops at the colon
    // because the wording after it comes from elsewhere.
    const std::string cause = PlayerPrefs::writeFailure();
    EXPECT_TRUE(cause.starts_with("open " + TempFile().string() + ": ")) << cause;
    UnblockWrites();
    EXPECT_TRUE(PlayerPrefs::Save()) << "the next write that can succeed does";
    EXPECT_EQ(PlayerPrefs::writeFailure(), cause) << "the first failure stays for the run's report";
    Engine::EngineLoop::Shutdown();
    EXPECT_EQ(PlayerPrefs::writeFailure(), cause) << "kept after the store is closed";
    // Only a new start empties the recorded failure; neither a later successful save nor the
    // shutdown does.
    Engine::EngineLoop::Initialize(settings);
    EXPECT_EQ(PlayerPrefs::writeFailure(), "");
    EXPECT_EQ(PlayerPrefs::GetInt("score"), 2);
}

TEST_F(PlayerPrefsTest, DamagedCopiesAreNamedAfterTheTimeAndNeverOverwriteEachOther) {
    // Three different contents, because a damaged store whose copy already exists would not be
    // copied again.
    const std::string damaged[] = {"{\"values\": ", "[1]", "{}"};
    for (const std::string& contents : damaged) {
        WriteFile(StoreFile(), contents);
        Engine::EngineLoop::Shutdown();
        Engine::EngineLoop::Initialize(settings);  // three starts within a second or two
    }
    const auto copies = DamagedCopies();
    ASSERT_EQ(copies.size(), 3u);
    std::vector<std::string> contents;
    for (const auto& copy : copies) contents.push_back(ReadFile(copy));
    // Starts this close together may not give names in the order of writing, so the contents are
    // sorted and compared as a set. In byte order '[' comes before '{', and a quote before '}'.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"[1]", "{\"values\": ", "{}"}));
    const std::string name = copies[0].filename().string();
    // What follows the fixed prefix is the time: eight characters, a T, six more and a Z, sixteen
    // in all. More may follow, so the length is checked as a minimum, and before the two
    // characters are read by index.
    const std::string stamp = name.substr(std::string(PlayerPrefs::FileName).size() +
                                          std::string(PlayerPrefs::DamagedSuffix).size());
    ASSERT_GE(stamp.size(), 16u) << name;
    EXPECT_EQ(stamp[8], 'T') << name;
    EXPECT_EQ(stamp[15], 'Z') << name;
}

TEST_F(PlayerPrefsTest, ADamagedStoreThatCannotBeCopiedAsideIsNeverReplaced) {
    // A folder where the store file should be: unreadable as a store, and no file copy can take it.
    std::filesystem::create_directories(StoreFile() / "kept");
    log().Clear();
    Restart();
    EXPECT_TRUE(log().Contains("could not be copied aside", LogLevel::Error));
    EXPECT_TRUE(DamagedCopies().empty());
    // Something to save, so the refusal below is not due to an unchanged store.
    PlayerPrefs::SetInt("score", 1);
    log().Clear();
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_TRUE(log().Contains("the store is not written", LogLevel::Error));
    // The folder and what it holds are still there: with no copy made, even an explicit Save must
    // not replace what stands in the store's place.
    EXPECT_TRUE(std::filesystem::exists(StoreFile() / "kept"));
    EXPECT_EQ(PlayerPrefs::saveCount(), 0) << "no write was tried";
}

TEST_F(PlayerPrefsTest, AKeyThatIsNotUtf8IsRefusedWithOneLine) {
    // Four ways to break UTF-8: a byte that never occurs in it, a sequence cut off after its first
    // byte, an encoded surrogate, and a character written in more bytes than it needs.
    const std::string badKeys[] = {"\xFF", "bad\xC3", "\xED\xA0\x80 surrogate", "\xC0\xAF overlong"};
    for (const std::string& key : badKeys) {
        SCOPED_TRACE(key);
        log().Clear();
        PlayerPrefs::SetInt(key, 1);
        PlayerPrefs::SetFloat(key, 1);
        PlayerPrefs::SetString(key, "x");
        // Counted before HasKey is called, so the three lines belong to the three setters alone.
        EXPECT_EQ(log().Count(LogLevel::Error), 3) << "one line per refused call";
        EXPECT_TRUE(log().Contains("not valid UTF-8", LogLevel::Error));
        EXPECT_FALSE(PlayerPrefs::HasKey(key));
    }
    PlayerPrefs::SetInt("\xC3\xA9", 1);  // valid: é
    EXPECT_TRUE(PlayerPrefs::HasKey("\xC3\xA9"));
    log().Clear();
    // The shutdown writes the store with only the valid key in it, and the next start reads it
    // back without an error.
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("\xC3\xA9"), 1);
    EXPECT_EQ(log().Count(LogLevel::Error), 0) << "the store holds no key it would have to mangle";
}

}  // namespace
