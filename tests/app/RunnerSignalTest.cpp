// A signal ends a run cleanly: a game process sent SIGINT or SIGTERM while it plays stops at the end of its frame,
// prints its results so far with a whole last line, and exits as the shell reports that signal.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/DeathmatchJob.h"
#include "app/Runner.h"

namespace {

const std::filesystem::path Assets =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets";

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct SignalCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string playing;  // the line that shows the run is in play, when the signal is sent
    int signal;
    int exitCode;
    std::vector<std::string> results;  // lines of the results so far, on standard output
    std::string ownEnd;  // what the run prints only when it goes to its own end, which a stopped run never reaches
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class RunnerSignalTest : public testing::TestWithParam<SignalCase> {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "signal-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // The game's run in a process of its own, its results and its log each in a file.
    void Start(std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), {"--assets", Assets.string(), "--data", (folder / "data").string()});
        std::fflush(nullptr);
        child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (!std::freopen((folder / "out.txt").c_str(), "w", stdout) ||
                !std::freopen((folder / "log.txt").c_str(), "w", stderr))
                _exit(99);
            // As a process started with its output in files has them: the results by line, the log unbuffered.
            std::setvbuf(stdout, nullptr, _IOLBF, 0);
            std::setvbuf(stderr, nullptr, _IONBF, 0);
            const int code = Runner::Main(arguments);
            std::fflush(nullptr);
            _exit(code);
        }
    }
    // Waits until the results or the log hold the text; false when the process ends first or a minute passes.
    bool WaitFor(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (std::chrono::steady_clock::now() < deadline) {
            if ((ReadFile(folder / "out.txt") + ReadFile(folder / "log.txt")).find(text) != std::string::npos)
                return true;
            if (waitpid(child, nullptr, WNOHANG) == child) {
                child = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // The exit code once the process ends by itself within a minute; -1 when it was killed by a signal or is
    // still running.
    int Wait() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                child = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

    std::filesystem::path folder;
    pid_t child = -1;
};

TEST_P(RunnerSignalTest, StopsTheRunWithItsResultsSoFar) {
    const SignalCase& c = GetParam();
    std::vector<std::string> arguments = c.arguments;
    for (std::string& argument : arguments)
        if (argument == "SCRIPT") {
            argument = (folder / "script.txt").string();
            std::ofstream(argument) << "1 goal scene E1M2\n1 device attach pad1 Wireless Controller\n"
                                       "30000 device button pad1 action1 down\n";
        }
    Start(arguments);
    ASSERT_TRUE(WaitFor(c.playing)) << ReadFile(folder / "out.txt") << ReadFile(folder / "log.txt");
    ASSERT_EQ(kill(child, c.signal), 0);
    EXPECT_EQ(Wait(), c.exitCode) << ReadFile(folder / "out.txt") << ReadFile(folder / "log.txt");

    const std::string out = ReadFile(folder / "out.txt");
    for (const std::string& line : c.results) EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    EXPECT_EQ(out.find(c.ownEnd), std::string::npos) << "the run went to its own end instead of stopping\n" << out;
    const std::string stopped = std::string("game: stopped by ") + (c.signal == SIGINT ? "SIGINT" : "SIGTERM");
    EXPECT_NE(out.find(stopped), std::string::npos) << out;
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), '\n') << "the last line is whole";
    EXPECT_EQ(out.find("[frame "), std::string::npos) << "no log line among the results";
    const std::string log = ReadFile(folder / "log.txt");
    EXPECT_EQ(log.back(), '\n') << "the log's last line is whole";
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, RunnerSignalTest,
    testing::Values(
        // A match that would run to a frag limit it never reaches: SIGTERM ends it with its table.
        SignalCase{"Deathmatch",
                   {"--job", "deathmatch", "--auto-bots", "--frag-limit", "1000"},
                   ": playing MP01",
                   SIGTERM,
                   143,
                   {"deathmatch: final table: ",
                    "deathmatch: the match was stopped in play, before it reached its frag limit of 1000"},
                   "deathmatch: " + std::to_string(DeathmatchJob::Settings{}.maxSimulatedSeconds) + ".0 s of play"},
        // A road to E1M2 whose player stands in the first level, the tutorial, until the script's last line, more than
        // nine minutes of play (seconds of the machine's time), stopped on its way: the first step, which never came,
        // is named.
        SignalCase{"Campaign",
                   {"--job", "campaign", "--input", "SCRIPT"},
                   // The road's first frame, once its watch holds the level (the line before it comes earlier).
                   "campaign: frame 1: scene E1M0",
                   SIGTERM,
                   143,
                   {"campaign: reached Playing in E1M0",
                    "campaign: the road broke in E1M0: the end switch is pressed never came"},
                   "campaign: second 560: "},
        // The boot job on a billion frames: Ctrl-C ends it with the title it reached and its frame count.
        SignalCase{"Boot",
                   {"--job", "boot", "--frames", "1000000000"},
                   "scene 'MainMenu' loaded",
                   SIGINT,
                   130,
                   {"title: scene MainMenu", "last scene: MainMenu"},
                   "ran 1000000000 frames"}),
    [](const testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

}  // namespace
