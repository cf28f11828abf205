// The runner's folders: the command line that names them, and a run that reads assets and keeps preferences there.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "app/RunnerOptions.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Resources.h"
#include "engine/core/TextAsset.h"

namespace {

// The binary mode and the stream buffer iterators keep each byte, whitespace and line ends
// included. A file that cannot be opened gives an empty string rather than an error, so a search
// in the result fails at the caller's check.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// gtest builds a new fixture object for each test, so each gets a folder of its own and the assets
// and data one test writes are not seen by the next. Tests make what they need below the folder;
// SetUp leaves it empty.
class RunnerTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place, so the pattern has to be a writable string that
        // ends in them. The name becomes known only after the call, which is why the folder is
        // copied from the pattern afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "runner-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    // Runs after a failed test too. Where SetUp itself failed the path is still empty, and
    // removing an empty path removes nothing.
    void TearDown() override {
        // The overload with an error code does not throw, so a leftover file cannot turn a passed
        // test into a failed one. remove_all deletes a symbolic link itself and does not follow
        // it, which the tests that link the game's real Resources folder rely on.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;
};

TEST_F(RunnerTest, TheFoldersComeFromTheCommandLineOrTheirDefaults) {
    std::string error;
    // Parsed before the environment is changed below, so these are the defaults of the process as
    // the test found it.
    const auto defaults = RunnerOptions::Parse({}, error);
    ASSERT_TRUE(defaults);
    EXPECT_TRUE(std::filesystem::is_directory(defaults->assetsFolder / "Resources")) << defaults->assetsFolder;
    EXPECT_FALSE(defaults->dataFolder.empty());

    // The environment as the test found it is put back, so later tests of the same process see the real one.
    const auto saved = [](const char* name) -> std::optional<std::string> {
        // getenv gives a pointer into the environment, which a later setenv or unsetenv may
        // invalidate; the value is therefore copied. A variable that is not set becomes nullopt,
        // which keeps it apart from one set to an empty text.
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    const std::optional<std::string> xdg = saved("XDG_DATA_HOME"), home = saved("HOME");
    setenv("XDG_DATA_HOME", "/xdg", 1);
    // The checks between the change and the restoring are EXPECT, not ASSERT: a failed ASSERT
    // would return at once and leave the changed variables to the tests that follow.
    EXPECT_EQ(RunnerOptions::DefaultDataFolder(), "/xdg/shooter");
    // XDG_DATA_HOME comes first when it is set, so it has to go before the fallback below HOME can
    // be seen.
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(RunnerOptions::DefaultDataFolder(), "/home/player/.local/share/shooter");
    // A variable that was not set at the start is removed again; setting it to an empty text would
    // leave later tests a different environment.
    for (const auto& [name, value] : {std::pair{"XDG_DATA_HOME", xdg}, std::pair{"HOME", home}}) {
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }

    // None of these folders needs to exist: parsing takes the paths as given, and whether they can
    // be used is checked when the run starts.
    const auto named = RunnerOptions::Parse({"--assets", "/a/b", "--data", "/c"}, error);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->assetsFolder, "/a/b");
    EXPECT_EQ(named->dataFolder, "/c");

    // The two ways to give no value: nothing follows the option, or what follows is empty.
    for (const auto& bad : std::vector<std::vector<std::string>>{{"--data"}, {"--assets", ""}}) {
        // The text is shared by the calls, so it is emptied first; otherwise a message left by the
        // case before could pass for this one's.
        error.clear();
        EXPECT_FALSE(RunnerOptions::Parse(bad, error));
        EXPECT_FALSE(error.empty());
    }
}

// Follows one value through a whole run: the store file starts with runs at 4, the start-up
// callback reads 4 and sets 5, and the file has to hold 5 once the run has ended. The probe text
// shows in the same way that resources come from the folder named in the options.
TEST_F(RunnerTest, ARunReadsItsAssetsAndKeepsItsPreferencesInItsFolders) {
    std::filesystem::create_directories(folder / "assets" / "Resources");
    std::filesystem::create_directories(folder / "assets" / "Scenes");
    // The resource is asked for below as "Probe", without its folder and its extension.
    std::ofstream(folder / "assets" / "Resources" / "Probe.txt") << "from the assets folder";
    std::filesystem::create_directories(folder / "data");
    std::ofstream(folder / "data" / Engine::PlayerPrefs::FileName)
        << R"({"version": 1, "values": {"runs": {"type": "int", "value": 4}}})";

    // Runs as the engine starts, once the store and the asset root are set.
    static std::string probe;
    // Static, so that a lambda without captures can use them and they outlive the test body should
    // the callback be called later. The start value -1 is also the default given to GetInt, so
    // reading 4 proves both that the callback ran and that the store file had been read by then.
    static int runs = -1;
    Engine::EngineLoop::AddReset([] {
        const Engine::TextAsset* text = Engine::Resources::Load<Engine::TextAsset>("Probe");
        probe = text ? text->text() : "";
        // A store that was not read yet would give the default -1, and the next line would then
        // write 0 instead of 5.
        runs = Engine::PlayerPrefs::GetInt("runs", -1);
        Engine::PlayerPrefs::SetInt("runs", runs + 1);
    });

    // The options are filled in directly and handed to Run, so this test does not depend on how a
    // command line is parsed.
    RunnerOptions options;
    options.job = "lifecycle";  // the runner's own scene: this asset folder holds no game scenes
    options.frames = 5;
    options.assetsFolder = folder / "assets";
    options.dataFolder = folder / "data";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Runner::Run(options), 0);
    // The text is not needed, but the capture has to be ended: gtest allows one capture of a
    // stream at a time, and the next test starts its own.
    testing::internal::GetCapturedStdout();
    const std::string logged = testing::internal::GetCapturedStderr();
    // Log lines carry their level after the stamp, as in "[frame 1, 0.017 s] error: ", so the
    // bracket in the search keeps it to the level mark and away from the word inside a message.
    EXPECT_EQ(logged.find("] error: "), std::string::npos) << logged;
    EXPECT_EQ(probe, "from the assets folder");
    EXPECT_EQ(runs, 4);
    EXPECT_NE(ReadFile(folder / "data" / Engine::PlayerPrefs::FileName).find("\"value\": 5"), std::string::npos)
        << "the clean shutdown wrote the store back";
}

// A store write that fails fails the run, its cause on standard output after the results; the first failure is
// the one reported.
TEST_F(RunnerTest, ARunWhoseStoreCannotBeWrittenFailsSayingWhy) {
    // An asset folder needs both subfolders to be accepted, even when they are empty. Without them
    // the run would be refused with exit code 2 and the store would not be reached.
    std::filesystem::create_directories(folder / "assets" / "Resources");
    std::filesystem::create_directories(folder / "assets" / "Scenes");
    // A folder where the store's lock file goes: every write finds the lock unopenable.
    const std::filesystem::path lock =
        folder / "data" / (std::string(Engine::PlayerPrefs::FileName) + std::string(Engine::PlayerPrefs::LockSuffix));
    // This also makes the data folder above it, so the folder itself is usable and the lock is
    // what fails. Opening a directory for writing gives the system's "Is a directory", the cause
    // expected below.
    std::filesystem::create_directories(lock);
    // Changes a value as the engine starts, so the store has something to write.
    Engine::EngineLoop::AddReset([] { Engine::PlayerPrefs::SetInt("changed", 1); });

    RunnerOptions options;
    options.job = "lifecycle";
    options.frames = 2;
    options.assetsFolder = folder / "assets";
    options.dataFolder = folder / "data";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Exit code 1 stands for a run that took place and failed; a command line or a folder refused
    // beforehand gives 2.
    EXPECT_EQ(Runner::Run(options), 1);
    const std::string printed = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    const std::string expected = "game: the data folder " + (folder / "data").string() +
                                 " could not be written: lock " + lock.string() + ": Is a directory\n";
    // Only the end is compared, because the results of the run are printed before this line. A
    // failure line printed ahead of the results, or followed by another, would not pass.
    EXPECT_TRUE(printed.ends_with(expected)) << printed;
}

// Every option is one the chosen job reads, given once, in either form ("--job NAME" or "--job=NAME"), or the
// command line is refused before anything runs: one line naming the option and why, one pointing at --help, exit
// code 2.
TEST(RunnerOptionsTest, AnOptionTheJobDoesNotReadIsRefused) {
    using Arguments = std::vector<std::string>;
    // These go through Parse alone, so nothing runs, and the files, maps and folders they name
    // need not exist. Several sit on an edge: a boot delay of 600, one and four local players,
    // levels of 0 and 1. "--seed -7" shows that a value may start with a dash and is not taken for
    // an option, and "Hard" beside "nightmare" that a difficulty may be written with a capital.
    const std::vector<Arguments> accepted = {
        {},
        {"--job", "boot", "--frames", "30", "--input", "assets/walk-to-exit.txt", "--clock", "wall"},
        {"--job", "lifecycle", "--frames", "1", "--census"},
        {"--job", "campaign", "--log-level", "warning", "--input", "assets/campaign-road.txt"},
        {"--job", "deathmatch", "--auto-bots", "--frag-limit", "5", "--log-level", "warning"},
        {"--job", "deathmatch", "--auto-bots", "--log-level", "warning", "--room-service", "relay", "--relay-port",
         "9100", "--room", "R", "--host", "--players", "4", "--data", "/d", "--leave-after", "20"},
        {"--job", "deathmatch", "--room-service", "relay", "--room", "R"},
        {"--bake", "E1M1", "--log-level", "warning"},
        {"--job", "deathmatch", "--map", "MP01", "--mode", "insta-kill", "--bots", "1", "--seed", "-7", "--results",
         "/tmp/r.json"},
        {"--job", "deathmatch", "--mode", "mutant", "--bots", "3"},
        {"--no-expansion", "--frames", "60"},
        {"--platform", "ios", "--frames", "60"},
        {"--job", "campaign", "--platform", "desktop", "--release-build"},
        {"--job", "deathmatch", "--room-service", "relay", "--room", "R", "--name", "Vel Ora", "--mode", "mutant",
         "--map", "MP01", "--results", "r.json"},
        {"--job", "campaign", "--level", "E1M2", "--difficulty", "nightmare", "--local-players", "4", "--seed", "3",
         "--results", "r.json"},
        {"--job", "campaign", "--difficulty", "Hard", "--local-players", "1", "--input", "assets/walk-to-exit.txt"},
        {"--job", "campaign", "--boot-delay", "600", "--local-players", "2"},
        {"--job", "campaign", "--input", "assets/campaign-road.txt", "--through", "credits", "--local-players", "2"},
        {"--job", "campaign", "--continue", "--data", "/d", "--local-players", "2", "--seed", "4", "--boot-delay", "9"},
        {"--job", "campaign", "--audio-out", "mix.wav", "--music-level", "0", "--effect-level", "0.5"},
        {"--audio-out", "mix.wav", "--frames", "10", "--effect-level", "1"},
        {"--job=deathmatch", "--frag-limit=5", "--log-level=warning", "--results=r.json"},
        {"--job=campaign", "--level", "E1M2", "--seed=-3", "--help"},
        {"--version", "--job=boot"},
    };
    // Each command line gets an error text of its own, so the text shown with a failure belongs to
    // that command line.
    for (const Arguments& arguments : accepted) {
        std::string error;
        EXPECT_TRUE(RunnerOptions::Parse(arguments, error)) << error;
    }

    // The message is the start of the reason's line, without the "game: " in front; a case may
    // stop early where the rest of the sentence is covered by another.
    struct Refused {
        Arguments arguments;
        std::string message;
    };
    // What is read depends on the options together, not on the job alone: "--players 3" is refused
    // offline and for a client of a room, yet accepted beside --host. Ranges are tried just
    // outside: 601 for a delay up to 600, 0 and 4 for 1 to 3 bots, 33 bytes for a name of up to
    // 32. FF and FE cannot occur in UTF-8, and C3 opens a two-byte character whose second byte is
    // missing. A repeated option is refused even when both values agree, and -h counts as --help.
    const std::vector<Refused> refused = {
        {{"--room-service", "relay"}, "--room-service is not read by the boot job"},
        {{"--job", "deathmatch", "--room-service", "relay"},
         "--room-service is not read by an offline deathmatch; it needs --room NAME"},
        {{"--job", "deathmatch", "--relay-port", "9100"}, "--relay-port is not read by an offline deathmatch"},
        {{"--job", "deathmatch", "--host"}, "--host is not read by an offline deathmatch"},
        {{"--job", "deathmatch", "--leave-after", "5"}, "--leave-after is not read by an offline deathmatch"},
        {{"--job", "deathmatch", "--players", "3"}, "--players is not read by an offline deathmatch"},
        {{"--job", "deathmatch", "--room-service", "relay", "--room", "R", "--players", "3"},
         "--players is not read by a client of the room"},
        {{"--job", "deathmatch", "--room", "R", "--relay-port", "9100"},
         "--relay-port is not read by the in-process room service"},
        {{"--job", "deathmatch", "--room", "R", "--host"},
         "--room R needs --room-service relay: the in-process room service holds this process alone"},
        {{"--job", "deathmatch", "--room", "R", "--room-service", "inprocess"}, "--room R needs --room-service relay"},
        {{"--job", "deathmatch", "--input", "assets/walk-to-exit.txt"}, "--input is not read by the deathmatch job"},
        {{"--bake", "E1M1", "--input", "x.txt"}, "--input is not read by the bake job"},
        {{"--job", "campaign", "--frames", "10"}, "--frames is not read by the campaign job"},
        {{"--job", "deathmatch", "--frames", "10"}, "--frames is not read by the deathmatch job"},
        {{"--bake", "E1M1", "--frames", "10"}, "--frames is not read by the bake job"},
        {{"--job", "campaign", "--auto-bots"}, "--auto-bots is not read by the campaign job"},
        {{"--job", "campaign", "--no-expansion"}, "--no-expansion is not read by the campaign job; only the boot job"},
        {{"--frag-limit", "5"}, "--frag-limit is not read by the boot job"},
        {{"--job", "lifecycle", "--room", "R"}, "--room is not read by the lifecycle job"},
        {{"--job", "campaign", "--host"}, "--host is not read by the campaign job"},
        {{"--bake", "E1M1", "--job", "campaign"}, "--job is not read by the bake job; --bake is a job of its own"},
        {{"--job", "deathmatch", "--bake", "MP01"}, "--job is not read by the bake job"},
        {{"--frames", "-1"}, "--frames takes a whole number of frames, not '-1'"},
        {{"--job", "arena"}, "--job takes boot, lifecycle, campaign, deathmatch or launcher, not 'arena'"},
        {{"--jobs"}, "unknown option '--jobs'"},
        {{"--platform", "windows"}, "--platform takes android, ios or desktop, not 'windows'"},
        {{"--platform"}, "--platform needs a value"},
        {{"--map", "MP01"}, "--map is not read by the boot job; only the deathmatch job reads it"},
        {{"--job", "campaign", "--mode", "mutant"}, "--mode is not read by the campaign job"},
        {{"--job", "lifecycle", "--bots", "2"}, "--bots is not read by the lifecycle job"},
        {{"--job", "deathmatch", "--difficulty", "hard"},
         "--difficulty is not read by the deathmatch job; only the campaign job reads it"},
        {{"--job", "deathmatch", "--level", "E1M2"}, "--level is not read by the deathmatch job"},
        {{"--job", "deathmatch", "--local-players", "2"}, "--local-players is not read by the deathmatch job"},
        {{"--seed", "1"}, "--seed is not read by the boot job; only the campaign and deathmatch jobs read it"},
        {{"--bake", "E1M1", "--results", "r.json"}, "--results is not read by the bake job"},
        {{"--job", "campaign", "--name", "Vel"}, "--name is not read by the campaign job"},
        {{"--job", "deathmatch", "--name", "Vel"},
         "--name is not read by an offline deathmatch, which names its players by their place (Player 1)"},
        {{"--job", "deathmatch", "--room-service", "relay", "--room", "R", "--bots", "2"},
         "--bots is not read by a networked deathmatch: its players are the processes in the room"},
        {{"--job", "deathmatch", "--room-service", "relay", "--room", "R", "--seed", "2"},
         "--seed is not read by a networked deathmatch: each peer draws its own seed from its place in the room"},
        {{"--job", "deathmatch", "--mode", "instakill"},
         "--mode takes deathmatch, insta-kill or mutant, not 'instakill'"},
        {{"--job", "deathmatch", "--bots", "0"}, "--bots takes 1 to 3: a match holds at most four players"},
        {{"--job", "deathmatch", "--bots", "4"}, "--bots takes 1 to 3"},
        {{"--job", "deathmatch", "--map", ""}, "--map takes the scene name of a multiplayer map"},
        {{"--job", "campaign", "--difficulty", "normal"},
         "--difficulty takes easy, medium, hard or nightmare, not 'normal'"},
        {{"--job", "campaign", "--input", "assets/campaign-road.txt", "--through", "title"},
         "--through takes credits, not 'title'"},
        {{"--job", "campaign", "--through", "credits"},
         "--through is not read by the campaign job; only the campaign job's road"},
        {{"--job", "deathmatch", "--through", "credits"}, "--through is not read by the deathmatch job"},
        {{"--job", "campaign", "--local-players", "0"}, "--local-players takes 1 to 4, not '0'"},
        {{"--job", "campaign", "--local-players", "5"}, "--local-players takes 1 to 4, not '5'"},
        {{"--job", "campaign", "--seed", "1.5"}, "--seed takes a whole number, not '1.5'"},
        {{"--job", "campaign", "--boot-delay", "-1"},
         "--boot-delay takes a whole number of frames from 0 to 600, not '-1'"},
        {{"--job", "campaign", "--boot-delay", "601"}, "--boot-delay takes a whole number of frames from 0 to 600"},
        {{"--job", "deathmatch", "--boot-delay", "2"}, "--boot-delay is not read by the deathmatch job"},
        {{"--job", "campaign", "--results"}, "--results needs a value"},
        {{"--job", "deathmatch", "--continue"}, "--continue is not read by the deathmatch job; only the campaign job"},
        {{"--continue"}, "--continue is not read by the boot job"},
        {{"--job", "campaign", "--continue", "--level", "E1M2"},
         "--level is not read by a continued game (--continue): the saved slot chooses the level"},
        {{"--job", "campaign", "--continue", "--difficulty", "hard"},
         "--difficulty is not read by a continued game (--continue)"},
        {{"--job", "campaign", "--continue", "--input", "assets/campaign-road.txt"},
         "--input is not read by a continued game (--continue)"},
        {{"--job", "campaign", "--continue", "--local-players", "3"},
         "--continue takes --local-players 1 or 2: the split-screen menu loads co-op games of two"},
        {{"--job", "deathmatch", "--room-service", "relay", "--room", "R", "--name", "RGBA(1, 0, 0, 1)Red"},
         "--name takes 1 to 32 bytes of text without markup or control characters"},
        {{"--job", "deathmatch", "--room-service", "relay", "--room", "R", "--name", std::string(33, 'n')},
         "--name takes 1 to 32 bytes"},
        {{"--job", "deathmatch", "--room-service", "relay", "--room", "R", "--name", "\xFF\xFE"},
         "--name takes text in UTF-8, and the name given holds bytes that are not UTF-8"},
        {{"--job", "deathmatch", "--room-service", "relay", "--room", "R", "--name", "ok\xC3"},
         "--name takes text in UTF-8"},
        {{"--music-level", "1.5"}, "--music-level takes a level from 0 to 1, not '1.5'"},
        {{"--effect-level", "half"}, "--effect-level takes a level from 0 to 1, not 'half'"},
        {{"--platform", "desktop", "--music-level", "0"},
         "--music-level sets the Android kit's level, and needs --platform android"},
        {{"--audio-out", ""}, "--audio-out takes a file"},
        {{"--job", "boot", "--job", "campaign"}, "--job is given twice; a run takes each option once"},
        {{"--job=campaign", "--job", "campaign"}, "--job is given twice"},
        {{"--frames", "10", "--frames=20"}, "--frames is given twice"},
        {{"--job", "campaign", "--seed", "1", "--seed", "1"}, "--seed is given twice"},
        {{"-h", "--help"}, "--help is given twice"},
        {{"--job=arena"}, "--job takes boot, lifecycle, campaign, deathmatch or launcher, not 'arena'"},
        {{"--job="}, "--job takes boot, lifecycle, campaign, deathmatch or launcher, not ''"},
        {{"--jobs=boot"}, "unknown option '--jobs'"},
        {{"--census=yes"}, "--census takes no value"},
        {{"--job=deathmatch", "--host="}, "--host takes no value"},
        {{"--job=campaign", "--frames=10"}, "--frames is not read by the campaign job"},
        {{"--job=deathmatch", "--bots=4"}, "--bots takes 1 to 3"},
    };
    // Unlike the accepted ones, these go through Main, so the exit code and both output streams
    // are checked as a user would meet them.
    for (const Refused& c : refused) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int code = Runner::Main(c.arguments);
        // Both captures end before the first check, so that gtest's report of a failure goes to
        // the real output and not into the captured text.
        const std::string printed = testing::internal::GetCapturedStdout();
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 2) << c.message;
        // The reason's line, then the line that points at the usage; never the whole usage.
        const std::size_t reasonEnd = errors.find('\n');
        // rfind with position 0 can match only at the very start, which makes this a test of the
        // prefix; the reason may go on after the expected text.
        EXPECT_EQ(errors.rfind("game: " + c.message, 0), 0u) << errors;
        // Everything after the first line end has to be the hint and nothing else. Without a line
        // end the search gives npos, and npos + 1 would wrap to 0 and compare the whole text;
        // taking the size instead gives an empty rest and a plain failure.
        EXPECT_EQ(errors.substr(reasonEnd == std::string::npos ? errors.size() : reasonEnd + 1),
                  "Try 'game --help' for the options.\n")
            << errors;
        EXPECT_EQ(printed, "") << "nothing ran: " << printed;
    }
}

// The attached form reads as the separated one, a value that itself holds '=' included.
TEST(RunnerOptionsTest, AnOptionsValueMayFollowAnEqualsSign) {
    std::string error;
    // The first equals sign ends the option's name: "--results=out=1.json" gives the option
    // --results and the value "out=1.json". The last option is in the separated form, to show that
    // the two can be mixed.
    const auto options = RunnerOptions::Parse(
        {"--job=campaign", "--level=E1M2", "--results=out=1.json", "--difficulty=hard", "--local-players", "2"}, error);
    // An ASSERT, because the lines below read through the optional, which must not be done when
    // parsing failed.
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->job, "campaign");
    EXPECT_EQ(options->level, "E1M2");
    EXPECT_EQ(options->resultsFile, "out=1.json");
    EXPECT_EQ(options->difficulty, GameSessionTypes::Difficulty::Hard);
    EXPECT_EQ(options->localPlayers, 2);
}

// --version prints the build on standard output and runs nothing; --help gives the asset folder this game reads by
// default, where it is.
TEST(RunnerOptionsTest, VersionPrintsTheBuildAndHelpTheAssetFolderThisGameReads) {
    // Both streams are captured so that the version can be shown to go to standard output with
    // nothing on standard error.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Runner::Main({"--version"}), 0);
    const std::string version = testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // regex_match has to cover the whole text, so a second line or a missing line end fails. It
    // takes three numbers with dots between them, then a commit of exactly twelve lowercase hex
    // digits, or the fixed words for a build made outside a git checkout.
    EXPECT_TRUE(std::regex_match(
        version, std::regex(R"(game [0-9]+\.[0-9]+\.[0-9]+ \(commit ([0-9a-f]{12}|unknown, not built from a git checkout)\)\n)")))
        << version;

    // Help that was asked for is a result, so it is looked for on standard output with exit code
    // 0; a refused command line points at it on standard error with code 2.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Runner::Main({"--help"}), 0);
    const std::string usage = testing::internal::GetCapturedStdout();
    // The expected path comes from the same function that supplies the default, so the check holds
    // wherever the source tree lies.
    EXPECT_NE(usage.find("(default: the source tree's assets, " + RunnerOptions::DefaultAssetsFolder().string() + ")"),
              std::string::npos)
        << usage;
}

// An asset folder that is missing, or holds no Resources/ or no Scenes/, fails every job before anything runs,
// whatever other content the source tree or the working folder holds.
TEST_F(RunnerTest, AWrongAssetFolderFailsEveryJob) {
    // Each folder has one of the two required subfolders, so each message can come from nothing
    // but the absence of the other.
    std::filesystem::create_directories(folder / "resources-only" / "Resources");
    std::filesystem::create_directories(folder / "scenes-only" / "Scenes");
    const std::vector<std::pair<std::filesystem::path, std::string>> folders = {
        {"/nonexistent", "the asset folder /nonexistent does not exist"},
        {folder / "resources-only", "the asset folder " + (folder / "resources-only").string() + " holds no Scenes/"},
        {folder / "scenes-only", "the asset folder " + (folder / "scenes-only").string() + " holds no Resources/"},
    };
    // The bake job is chosen by an option of its own, not by --job. In each row the second word
    // still tells the jobs apart, which the failure message below uses.
    const std::vector<std::vector<std::string>> jobs = {{"--job", "boot"},       {"--job", "lifecycle"},
                                                        {"--job", "campaign"},   {"--job", "deathmatch"},
                                                        {"--bake", "E1M1"}};
    // The arguments are taken by value because the loop adds to them; a reference would not allow
    // that on the constant list. Three folders and five jobs make 15 runs.
    for (const auto& [assets, message] : folders)
        for (std::vector<std::string> arguments : jobs) {
            arguments.insert(arguments.end(), {"--assets", assets.string(), "--data", (folder / "data").string()});
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            const int code = Runner::Main(arguments);
            const std::string printed = testing::internal::GetCapturedStdout();
            const std::string errors = testing::internal::GetCapturedStderr();
            EXPECT_EQ(code, 2) << arguments[1] << " on " << assets;
            EXPECT_NE(errors.find("game: " + message), std::string::npos) << errors;
            EXPECT_EQ(printed, "") << "nothing ran: " << printed;
        }
    // The data folder was named in all the runs and made by none of the test's own steps, so
    // finding it here would mean that a run got past the check of its assets.
    EXPECT_FALSE(std::filesystem::exists(folder / "data")) << "no run started to keep its preferences";
}

// The choices that name content are checked against the level metadata and the scene files of the asset folder
// before the game starts: an unknown name is refused with the names offered, a known one without its scene file
// with "has no scene", and a results file in a folder that does not exist too.
TEST_F(RunnerTest, AChoiceOfContentTheAssetFolderLacksIsRefusedBeforeTheGameStarts) {
    // The game's assets without the scene files of MP01 and E1M2.
    const std::filesystem::path real = RunnerOptions::DefaultAssetsFolder();
    const std::filesystem::path assets = folder / "assets";
    std::filesystem::create_directories(assets / "Scenes");
    // Resources is linked as a whole, while Scenes is a real folder with one link for each file.
    // That allows two scenes to be left out without copying the assets or touching the real ones.
    std::filesystem::create_directory_symlink(real / "Resources", assets / "Resources");
    for (const auto& entry : std::filesystem::directory_iterator(real / "Scenes"))
        if (entry.path().stem() != "MP01" && entry.path().stem() != "E1M2")
            std::filesystem::create_symlink(entry.path(), assets / "Scenes" / entry.path().filename());

    struct Refused {
        std::vector<std::string> arguments;
        std::vector<std::string> message;  // each piece in the error line
    };
    // An unknown name is told apart from a known one without its file: MP09 is not in the
    // metadata, whereas MP01 is, and lacks only its scene. "mp01" shows that case matters, and a
    // campaign refuses MP01 because it is a multiplayer map. The deathmatch without --map is
    // checked too, on its default MP01. Messages that list the names offered are split into
    // pieces, so a level added to the metadata does not break the test.
    const std::vector<Refused> refused = {
        {{"--job", "deathmatch", "--map", "MP09"},
         {"game: --map takes a multiplayer map of the level metadata (MP01", "), not 'MP09'"}},
        {{"--job", "deathmatch", "--map", "mp01"}, {"game: --map takes a multiplayer map", "not 'mp01'"}},
        {{"--job", "deathmatch"}, {"game: --map MP01 has no scene: the asset folder holds no Scenes/MP01.json"}},
        {{"--job", "campaign", "--level", "E1M9"},
         {"game: --level takes a campaign level of the level metadata (E1M0, E1M1, ", "), not 'E1M9'"}},
        {{"--job", "campaign", "--level", "MP01"}, {"game: --level takes a campaign level", "not 'MP01'"}},
        {{"--job", "campaign", "--level", "E1M2"},
         {"game: --level E1M2 has no scene: the asset folder holds no Scenes/E1M2.json"}},
        {{"--job", "campaign", "--results", (folder / "nowhere" / "r.json").string()},
         {"game: --results " + (folder / "nowhere" / "r.json").string() + ": the folder " +
          (folder / "nowhere").string() + " does not exist"}},
        {{"--job", "campaign", "--results", folder.string()}, {"is a folder, not a file"}},
    };
    for (const Refused& c : refused) {
        std::vector<std::string> arguments = c.arguments;
        // At the error level the ordinary log lines stay out of standard error, where the reason
        // is searched for.
        arguments.insert(arguments.end(), {"--assets", assets.string(), "--data", (folder / "data").string(),
                                           "--log-level", "error"});
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int code = Runner::Main(arguments);
        const std::string printed = testing::internal::GetCapturedStdout();
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 2) << c.message.front();
        for (const std::string& piece : c.message) EXPECT_NE(errors.find(piece), std::string::npos) << errors;
        // The jobs start their result lines with their own name, so a line with either name would
        // show that the game had begun.
        EXPECT_EQ(printed.find("deathmatch:"), std::string::npos) << "no match was set up: " << printed;
        EXPECT_EQ(printed.find("campaign:"), std::string::npos) << "no game was started: " << printed;
    }
}

// A data folder that is a file, or that cannot be made, is refused before anything runs, in one line with exit 2.
TEST_F(RunnerTest, ADataFolderThatCannotBeUsedIsRefusedBeforeAnythingRuns) {
    std::ofstream(folder / "plain") << "a file";
    // Not constant, since a third case is added below when the user's rights allow it. The second
    // path lies beneath a plain file, so no folder can be made there, and the system's own reason,
    // "Not a directory", is part of the line.
    std::vector<std::pair<std::filesystem::path, std::string>> refused = {
        {folder / "plain", "game: --data " + (folder / "plain").string() + " is a file, not a folder\n"},
        {folder / "plain" / "data",
         "game: --data " + (folder / "plain" / "data").string() + ": the folder cannot be made: Not a directory\n"},
    };
    // A folder without write permission; the superuser writes anywhere, so only others see it refused.
    std::filesystem::create_directories(folder / "read-only");
    // Read and execute rights let the folder be opened and listed but allow no new file in it.
    // TearDown can still remove it: it is empty, and deleting it takes write permission on the
    // folder above.
    std::filesystem::permissions(folder / "read-only",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (::geteuid() != 0)
        refused.emplace_back(folder / "read-only", "game: --data " + (folder / "read-only").string() +
                                                       ": the folder cannot be written: Permission denied\n");
    for (const auto& [data, message] : refused)
        for (const char* job : {"boot", "campaign", "deathmatch", "lifecycle"}) {
            SCOPED_TRACE(std::string(job) + " on " + data.string());
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            // No asset folder is named, so the game's own is used and the data folder is the one
            // thing left to refuse.
            const int code = Runner::Main({"--job", job, "--data", data.string()});
            const std::string printed = testing::internal::GetCapturedStdout();
            const std::string errors = testing::internal::GetCapturedStderr();
            EXPECT_EQ(code, 2);
            // The whole text is compared: the reason is the only line, without the hint at --help
            // that follows a command line that could not be parsed.
            EXPECT_EQ(errors, message);
            EXPECT_EQ(printed, "") << "nothing ran";
        }
    // The file given as a data folder must come through the refused runs unchanged.
    EXPECT_EQ(ReadFile(folder / "plain"), "a file");

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The opposite case: neither "new" nor the "data" below it exists, and the run makes both and
    // ends with 0.
    EXPECT_EQ(Runner::Main({"--job", "lifecycle", "--frames", "1", "--data", (folder / "new" / "data").string()}), 0);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::filesystem::is_directory(folder / "new" / "data")) << "a missing folder is made";
    // Whether the folder can be written is tried out with a file whose name starts with
    // ".write-check"; left behind, it would lie among the player's data.
    for (const auto& entry : std::filesystem::directory_iterator(folder / "new" / "data"))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".write-check")) << "the probe is removed";
}

// The game's assets with a copy of its scene files, which a test can damage file by file.
std::filesystem::path CopiedScenes(const std::filesystem::path& into) {
    // The resources are only read, so a link is enough. The scenes are copied, because writing
    // through a link would change the real file. The target has to be new for each call: making
    // the link throws when one is already there.
    const std::filesystem::path real = RunnerOptions::DefaultAssetsFolder();
    std::filesystem::create_directories(into);
    std::filesystem::create_directory_symlink(real / "Resources", into / "Resources");
    std::filesystem::copy(real / "Scenes", into / "Scenes");
    return into;
}

// A job that starts the game on an asset folder without its first scene is refused naming that file; a scene
// missing, cut short or naming a field no component has fails the run with a line saying which scene, which file
// and what is wrong in it, on standard output.
TEST_F(RunnerTest, AMissingOrBrokenSceneFileIsNamedWithItsCause) {
    // Both subfolders exist, so the check of the asset folder passes and the missing Boot.json is
    // what gets reported. The lifecycle job is not in the list below, as it runs a scene of its
    // own and needs no file.
    std::filesystem::create_directories(folder / "empty" / "Resources");
    std::filesystem::create_directories(folder / "empty" / "Scenes");
    for (const char* job : {"boot", "campaign", "deathmatch", "launcher"}) {
        SCOPED_TRACE(job);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int code = Runner::Main({"--job", job, "--assets", (folder / "empty").string(), "--data",
                                       (folder / "data").string()});
        testing::internal::GetCapturedStdout();
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 2);
        EXPECT_EQ(errors, "game: the asset folder " + (folder / "empty").string() +
                              " holds no Scenes/Boot.json, the game's first scene\n");
    }

    const std::filesystem::path real = RunnerOptions::DefaultAssetsFolder() / "Scenes";
    // The name serves twice, as the trace in a failure and as the case's folder, so it must differ
    // between cases. An empty damage function stands for a file that is left out.
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const char* scene;
        std::function<std::string(const std::string&)> damage;  // the file's new text from the real one; none: gone
        std::string cause;                                        // what the line says of the file
    };
    // The title's scene comes up only after the boot, intro and start scenes, so its absence shows
    // in the middle of a run; the others damage the level or map that the arguments choose. A
    // third of a JSON file ends inside its outer object, so it cannot be read. The misspelt key
    // leaves valid JSON, which shows that unknown keys are refused and not passed over.
    const std::vector<Case> cases = {
        {"a scene file missing", {"--job", "boot"}, "MainMenu", nullptr,
         "it is no registered scene and the asset folder holds no Scenes/MainMenu.json"},
        {"a scene file cut short", {"--job", "campaign", "--level", "E1M1"}, "E1M1",
         [](const std::string& text) { return text.substr(0, text.size() / 3); },
         "Scenes/E1M1.json is not valid JSON: "},
        {"a field name misspelt", {"--job", "deathmatch", "--auto-bots"}, "MP01",
         [](const std::string& text) {
             std::string damaged = text;
             // Only the first occurrence is changed. The 11 characters replaced are the key with
             // its quotes and colon; the space that followed stays, and JSON ignores the extra
             // one. Were the key not in the file, replace would throw, so the case cannot pass on
             // an undamaged scene.
             damaged.replace(damaged.find("\"position\": "), 11, "\"positon\": ");
             return damaged;
         },
         "has the unknown key \"positon\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path assets = CopiedScenes(folder / c.name);
        const std::filesystem::path file = assets / "Scenes" / (std::string(c.scene) + ".json");
        // For the case without a damage function this is the whole damage. For the others the file
        // is written anew from the real scene, so no case builds on another's text.
        std::filesystem::remove(file);
        if (c.damage)
            std::ofstream(file, std::ios::binary) << c.damage(ReadFile(real / (std::string(c.scene) + ".json")));
        std::vector<std::string> arguments = c.arguments;
        // The data folder lies inside the case's own folder, so what one run saves is not there
        // for the next.
        arguments.insert(arguments.end(), {"--assets", assets.string(), "--data", (folder / c.name / "data").string(),
                                           "--log-level", "error"});
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int code = Runner::Main(arguments);
        const std::string printed = testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_NE(code, 0);
        const std::string line = "game: the scene '" + std::string(c.scene) + "' could not be loaded: ";
        const std::size_t at = printed.find(line);
        // An ASSERT, since the position is used below and substr throws when it is npos.
        ASSERT_NE(at, std::string::npos) << printed;
        // Cut to the one line, so the cause has to stand beside the scene's name and not somewhere
        // else in the output. Where no line end follows, the count comes out very large and substr
        // takes the rest.
        const std::string said = printed.substr(at, printed.find('\n', at) - at);
        EXPECT_NE(said.find(c.cause), std::string::npos) << said;
    }
}

}  // namespace
