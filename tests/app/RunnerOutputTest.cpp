// What a run shows its user: the boot job's title from the game's own scene file, the results on standard output
// and the stamped log lines on standard error or in the log file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/Runner.h"

namespace {

const std::filesystem::path Assets =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets";

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int Occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

class RunnerOutputTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "runner-output-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Runs the command line with a data folder of its own; the exit code, the results in `out`, the log in `err`.
    int Run(std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), {"--data", (folder / "data").string()});
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int code = Runner::Main(arguments);
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return code;
    }

    std::filesystem::path folder;
    std::string out;
    std::string err;
};

// The boot job starts from assets/Scenes/Boot.json, whose start-up check goes on to the intro of
// assets/Scenes/Intro.json, a line for each of its shots, which goes on to assets/Scenes/Start.json, whose boot
// component loads the title from assets/Scenes/MainMenu.json, every component of which loads and runs without a
// warning, and reports what the game's objects show: the title's controller, its first line in the current
// language, the title's main menu that player 1 sees, player 1's menus from the menu manager template and the menu
// music from the sound controller's library.
TEST_F(RunnerOutputTest, TheBootJobShowsTheTitleOfTheGamesOwnSceneFile) {
    ASSERT_EQ(Run({"--assets", Assets.string()}), 0) << out << err;
    const std::vector<std::string> results = Lines(out);
    EXPECT_EQ(results, (std::vector<std::string>{
                           "boot: Intro shot 1 of 2: Game Intro_NO_MW",
                           "boot: Intro shot 2 of 2: Intro_TitleCard",
                           "title: scene MainMenu, the title menu up",
                           results.size() > 3 ? results[3] : "",
                           "title: 1 local player with menus",
                           "title: player 1 sees the menu PauseMenu; its menus: Heading, PauseMenu, UI_MENU_SETTINGS, "
                           "UI_MENU_CONTROLS, UI_LOADING, UI_SCORES, UI_MULTIPLAYER_VOTE_MODE, UI_BOTMATCH_MAP, "
                           "UI_SPLITSCREEN_MAP, FadeToBlack, DialogMenu, EndOfLevelMenu",
                           results.size() > 6 ? results[6] : "",
                           "ran 120 frames, 2.000 s of game time, simulated clock; target frame rate 60; last scene: "
                           "MainMenu",
                       }));
    ASSERT_GT(results.size(), 6u);
    // The first line comes through the language store: English, as the language settings start.
    EXPECT_EQ(results[3].rfind("title: first line: ", 0), 0u) << results[3];
    EXPECT_NE(results[3], "title: first line: none: no text on screen and no menu heading");
    const std::string firstLine = results[3].substr(0, results[3].find(" ("));
    EXPECT_GT(firstLine.size(), std::string("title: first line: ").size()) << results[3];
    EXPECT_EQ(firstLine.find("UI_"), std::string::npos) << "the text in the language, not its key: " << results[3];
    EXPECT_EQ(results[6].rfind("title: music Music_MainMenu plays in a loop at volume ", 0), 0u) << results[6];
    EXPECT_NE(err.find("] Checking for expansion file...\n"), std::string::npos) << err;
    EXPECT_LT(err.find("] Checking for expansion file...\n"), err.find("] Expansion file was loaded\n")) << err;

    // One line for each scene loaded, each line stamped, and nothing at warning or error level: the pause menu's
    // note of its coming in (the title's main menu is the pause menu) is a normal event.
    EXPECT_EQ(Occurrences(err, "scene 'Boot' loaded"), 1) << err;
    EXPECT_EQ(Occurrences(err, "scene 'Intro' loaded"), 1) << err;
    EXPECT_EQ(Occurrences(err, "scene 'Start' loaded"), 1) << err;
    EXPECT_EQ(Occurrences(err, "scene 'MainMenu' loaded"), 1) << err;
    EXPECT_EQ(Occurrences(err, "' loaded\n"), 4) << err;
    for (const std::string& line : Lines(err)) {
        EXPECT_EQ(line.rfind("[frame ", 0), 0u) << line;
        EXPECT_EQ(line.find("] warning: "), std::string::npos) << line;
        EXPECT_EQ(line.find("] error: "), std::string::npos) << line;
    }
}

// The boot job with assets/title-menu-pad.txt moves the title's highlight by pad and opens the settings menu, one
// "menu:" line for each change, at the default log level.
TEST_F(RunnerOutputTest, TheBootJobMovesTheTitlesMenuByPadAndLogsEachChange) {
    const std::string script = (Assets / "title-menu-pad.txt").string();
    ASSERT_EQ(Run({"--assets", Assets.string(), "--input", script, "--frames", "240"}), 0) << out << err;
    std::vector<std::string> changes;
    for (const std::string& line : Lines(err))
        if (const auto at = line.find("] menu: "); at != std::string::npos) changes.push_back(line.substr(at + 2));
    ASSERT_EQ(changes.size(), 6u) << err;
    const std::vector<std::string> moves(changes.begin(), changes.begin() + 5);
    EXPECT_EQ(moves, (std::vector<std::string>{
                         "menu: none -> PauseMenu/NewGame",
                         "menu: PauseMenu/NewGame -> PauseMenu/Multiplayer",
                         "menu: PauseMenu/Multiplayer -> PauseMenu/Settings",
                         "menu: PauseMenu/Settings -> PauseMenu/Quit",
                         "menu: PauseMenu/Quit -> PauseMenu/Settings",
                     }));
    EXPECT_EQ(changes[5].rfind("menu: PauseMenu/Settings -> SettingsMenu", 0), 0u) << changes[5];
    EXPECT_NE(out.find("title: player 1 sees the menu UI_MENU_SETTINGS;"), std::string::npos) << out;

    ASSERT_EQ(Run({"--assets", Assets.string(), "--input", script, "--frames", "240", "--log-level", "warning"}), 0);
    EXPECT_EQ(err.find("menu: "), std::string::npos) << "the lines are log lines: " << err;
}

TEST_F(RunnerOutputTest, ABootThatReachesNoTitleFails) {
    std::filesystem::create_directories(folder / "assets" / "Resources");
    std::filesystem::create_directories(folder / "assets" / "Scenes");
    // No start-up scene file: refused before anything runs, naming it.
    EXPECT_EQ(Run({"--assets", (folder / "assets").string()}), 2);
    EXPECT_NE(err.find("holds no Scenes/Boot.json"), std::string::npos) << err;
    EXPECT_EQ(out, "");
    // A start-up scene that loads nothing of the title: the title never comes up.
    std::ofstream(folder / "assets" / "Scenes" / "Boot.json") << R"({"objects": []})";
    EXPECT_EQ(Run({"--assets", (folder / "assets").string()}), 1);
    EXPECT_NE(out.find("title: not up: scene Boot holds no title menu"), std::string::npos) << out;
}

// Without the expansion content the start-up scene keeps waiting with its message on screen; the job passes when it
// does and fails when the title came up all the same.
TEST_F(RunnerOutputTest, WithoutTheExpansionTheBootWaitsWithItsMessage) {
    ASSERT_EQ(Run({"--assets", Assets.string(), "--no-expansion", "--frames", "240"}), 0) << out << err;
    EXPECT_NE(out.find("boot: scene Boot waits for the expansion content (not installed); its message: The game's "
                       "content is still downloading."),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("title: "), std::string::npos) << out;
    EXPECT_NE(out.find("last scene: Boot\n"), std::string::npos) << out;
    EXPECT_NE(err.find("] Checking for expansion file...\n"), std::string::npos) << err;
    EXPECT_EQ(err.find("Expansion file was loaded"), std::string::npos) << err;
    EXPECT_EQ(Occurrences(err, "' loaded\n"), 1) << "only the start-up scene: " << err;

    // The back key on the start-up scene sends the game to the background, and the run goes on to its end.
    const std::filesystem::path script = folder / "back.txt";
    std::ofstream(script) << "10 key down escape\n11 key up escape\n";
    ASSERT_EQ(Run({"--assets", Assets.string(), "--no-expansion", "--input", script.string()}), 0) << out << err;
    EXPECT_NE(out.find("game: sent to the background at frame 10\n"), std::string::npos) << out;
    EXPECT_NE(out.find("ran 120 frames"), std::string::npos) << out;
}

// The results stay on standard output; the log lines go to standard error, or to the file named by --log-file and
// nowhere else. A log file that cannot be written is refused before anything runs.
TEST_F(RunnerOutputTest, TheLogGoesToStandardErrorOrTheLogFileAndTheResultsToStandardOutput) {
    ASSERT_EQ(Run({"--job", "lifecycle", "--frames", "3", "--assets", Assets.string()}), 0) << err;
    ASSERT_EQ(Lines(out).size(), 1u) << out;
    EXPECT_EQ(out.rfind("ran 3 frames, 0.050 s of game time, simulated clock;", 0), 0u) << out;
    EXPECT_NE(err.find("[frame 1, 0.017 s] scene 'RunnerLifecycle' loaded\n"), std::string::npos) << err;
    EXPECT_NE(err.find("] Logger Update #1 at "), std::string::npos) << err;

    const std::filesystem::path file = folder / "run.log";
    ASSERT_EQ(Run({"--job", "lifecycle", "--frames", "3", "--assets", Assets.string(), "--log-file", file.string()}),
              0);
    EXPECT_EQ(err, "");
    EXPECT_NE(out.find("ran 3 frames"), std::string::npos);
    const std::string logged = ReadFile(file);
    EXPECT_NE(logged.find("[frame 1, 0.017 s] scene 'RunnerLifecycle' loaded\n"), std::string::npos) << logged;
    EXPECT_NE(logged.find("] Logger OnDestroy after 2 updates\n"), std::string::npos) << "the run's last lines too";

    std::filesystem::remove_all(folder / "data");
    const std::filesystem::path nowhere = folder / "missing" / "run.log";
    EXPECT_EQ(Run({"--job", "lifecycle", "--assets", Assets.string(), "--log-file", nowhere.string()}), 2);
    EXPECT_NE(err.find("game: the log file " + nowhere.string() + " cannot be written"), std::string::npos) << err;
    EXPECT_EQ(out, "");
    EXPECT_FALSE(std::filesystem::exists(folder / "data")) << "nothing ran";
}

// A log file that opens but takes no line (a full disk: /dev/full refuses every write) is reported on standard
// error once the run ends, and the run fails, rather than passing with an empty log.
TEST_F(RunnerOutputTest, ALogFileOnAFullDiskIsReportedAndTheRunFails) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    EXPECT_EQ(Run({"--job", "lifecycle", "--frames", "3", "--assets", Assets.string(), "--log-file", "/dev/full"}), 1);
    EXPECT_NE(err.find("game: the log file /dev/full could not be written: No space left on device"),
              std::string::npos)
        << err;
    EXPECT_NE(out.find("ran 3 frames"), std::string::npos) << "the results still come: " << out;
}


// The device family chosen on the command line is the one the engine reports, so the publisher kit made for it is
// that family's own: the game reaches its title on each. (The census counts for the whole process, so each run is
// judged by what it added.)
TEST_F(RunnerOutputTest, EachDeviceFamilyBootsToTheTitleWithItsOwnPublisherKit) {
    const std::vector<std::string> kits = {"Orvane.PlatformAndroid", "Orvane.PlatformIOS", "Orvane.PlatformEditor"};
    auto made = [this](const std::string& kit) {
        const std::string line = "census: " + kit + " ";
        const auto at = out.find(line);
        return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + line.size());
    };
    // A first boot on the default family sets the counts the following runs are judged against.
    ASSERT_EQ(Run({"--assets", Assets.string(), "--census"}), 0) << out << err;
    std::vector<int> before;
    for (const std::string& kit : kits)
        before.push_back(made(kit));
    struct Case {
        const char* platform;
        const char* reported;
        std::size_t kit;
    };
    for (const Case& c :
         {Case{"ios", "IPhonePlayer", 1}, Case{"desktop", "LinuxPlayer", 2}, Case{"android", "Android", 0}}) {
        SCOPED_TRACE(c.platform);
        ASSERT_EQ(Run({"--assets", Assets.string(), "--platform", c.platform, "--census"}), 0) << out << err;
        EXPECT_NE(out.find("title: scene MainMenu, the title menu up\n"), std::string::npos) << out;
        EXPECT_NE(err.find(std::string("] OrvaneSDK initializing for platform ") + c.reported + "\n"),
                  std::string::npos)
            << err;
        for (std::size_t k = 0; k < kits.size(); ++k) {
            EXPECT_EQ(made(kits[k]), before[k] + (k == c.kit ? 1 : 0)) << kits[k];
            before[k] = made(kits[k]);
        }
    }
}

// A result line names what it reports ("deathmatch: ...", "menu: ...") or is the "ran N frames" line.
bool IsResultLine(const std::string& line) {
    const auto colon = line.find(": ");
    if (colon != std::string::npos && colon > 0 &&
        std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(colon),
                    [](char c) { return c >= 'a' && c <= 'z'; }))
        return true;
    return line.rfind("ran ", 0) == 0 && line.find(" frames, ") != std::string::npos;
}

// Standard output holds the results alone, without the HUD's lines unless --hud asks for them; the log on standard
// error holds the game's events at the default level, not its developers' traces, which --log-level debug adds;
// normal events are no warnings; --quiet leaves the results alone.
TEST_F(RunnerOutputTest, StandardOutputHoldsTheResultsAndTheDefaultLogTheGamesEventsAlone) {
    const std::vector<std::string> match = {"--assets", Assets.string(), "--job", "deathmatch", "--auto-bots",
                                            "--frag-limit", "3"};
    const std::string passed = "deathmatch: the frag limit was reached and the table adds up\n";
    auto with = [&match](std::vector<std::string> more) {
        more.insert(more.begin(), match.begin(), match.end());
        return more;
    };
    // Traces of the code's workings that the default level leaves out, and normal events that are no warnings.
    const std::vector<std::string> traces = {"MultiplayerPlayer object was created: constructor called",
                                             "Graphics device vendor name:", "Applying split screen to ",
                                             "Show menu: ", "OnPressed() called on ", "Calculating spawn position"};
    const std::vector<std::string> events = {"Pause menu shown: ", "Pause menu hidden: ", "Delegating menu link "};

    ASSERT_EQ(Run(with({})), 0) << out << err;
    EXPECT_NE(out.find(passed), std::string::npos) << out;
    for (const std::string& line : Lines(out)) {
        EXPECT_TRUE(IsResultLine(line)) << line;
        EXPECT_NE(line.rfind("hud: ", 0), 0u) << line;
    }
    EXPECT_NE(err.find("] scene 'MP01' loaded\n"), std::string::npos) << err;
    for (const std::string& line : Lines(err)) {
        EXPECT_EQ(line.rfind("[frame ", 0), 0u) << line;
        EXPECT_EQ(line.find("] debug: "), std::string::npos) << line;
        for (const std::string& trace : traces) EXPECT_EQ(line.find(trace), std::string::npos) << line;
        for (const std::string& event : events) EXPECT_EQ(line.find("] warning: " + event), std::string::npos) << line;
    }
    EXPECT_NE(err.find("] Pause menu shown: PauseMenu\n"), std::string::npos) << "at the log level: " << err;

    // --hud adds the local player's HUD as it changes; the results stay results.
    ASSERT_EQ(Run(with({"--hud"})), 0) << out << err;
    EXPECT_NE(out.find("\nhud: health "), std::string::npos) << out;
    EXPECT_NE(out.find("\nhud: feed \""), std::string::npos) << "the kills' lines in the feed: " << out;
    for (const std::string& line : Lines(out)) EXPECT_TRUE(IsResultLine(line)) << line;

    // The debug level adds the traces, each marked as such.
    ASSERT_EQ(Run(with({"--log-level", "debug"})), 0) << out << err;
    EXPECT_NE(err.find("] debug: Applying split screen to "), std::string::npos) << err;
    EXPECT_NE(err.find(": MultiplayerPlayer object was created: constructor called\n"), std::string::npos) << err;
    EXPECT_NE(err.find("] Pause menu shown: PauseMenu\n"), std::string::npos) << err;

    // Quiet: the results and no log line at all.
    ASSERT_EQ(Run(with({"--quiet"})), 0) << out << err;
    EXPECT_EQ(err, "");
    EXPECT_NE(out.find(passed), std::string::npos) << out;
    EXPECT_NE(out.find("deathmatch: final table: "), std::string::npos) << out;
}

// The output options are checked as the others are: --quiet writes no log, so a level or a log file beside it is
// refused, and --hud is read by the jobs that show a HUD.
TEST_F(RunnerOutputTest, TheOutputOptionsAreRefusedWhereTheyMeanNothing) {
    struct Case {
        std::vector<std::string> arguments;
        const char* reason;
    };
    for (const Case& c : {Case{{"--quiet", "--log-level", "warning"}, "--log-level chooses the log lines written"},
                          Case{{"--log-file", "run.log", "--quiet"}, "--log-file chooses the log lines written"},
                          Case{{"--hud"}, "--hud is not read by the boot job"},
                          Case{{"--job", "launcher", "--hud"}, "--hud is not read by the launcher job"},
                          Case{{"--log-level", "trace"}, "--log-level takes debug, log, warning or error"}}) {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--assets", Assets.string()});
        EXPECT_EQ(Run(arguments), 2) << c.reason;
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        EXPECT_EQ(out, "") << c.reason;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "data")) << "nothing ran";
}

}  // namespace
