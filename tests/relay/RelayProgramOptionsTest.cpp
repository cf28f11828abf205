// The relay program's command line: what it accepts and how it refuses the rest.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Outcome {
    int status = -1;  // the exit code; -1 when it did not exit by itself
    std::string output;  // standard output and standard error together
};

// Runs the relay program with these arguments to its end.
Outcome RunRelay(const std::vector<std::string>& arguments) {
    char path[] = "/tmp/relay-options-XXXXXX";
    const int fd = mkstemp(path);
    Outcome outcome;
    if (fd < 0) return outcome;
    std::vector<std::string> args{RELAY_PROGRAM};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fd, STDERR_FILENO);
    pid_t pid = -1;
    if (posix_spawn(&pid, RELAY_PROGRAM, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(fd);
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    outcome.output = text.str();
    std::remove(path);
    return outcome;
}

}  // namespace

TEST(RelayProgramOptionsTest, EveryWrongArgumentIsRefusedWithItsReasonAndTheUsage) {
    const struct {
        std::vector<std::string> arguments;
        std::string reason;
    } cases[] = {
        {{"7777"}, "unknown option '7777'"},
        {{"--port", "0", "--bogus", "1"}, "unknown option '--bogus'"},
        {{"--port"}, "--port needs a value"},
        {{"--port", "70000"}, "--port does not take '70000'"},
        {{"--port", "12ab"}, "--port does not take '12ab'"},
        {{"--timeout-ms", "0"}, "--timeout-ms does not take '0'"},
        {{"--drop-unreliable", "1.5"}, "--drop-unreliable does not take '1.5'"},
        {{"--drop-unreliable", "-0.1"}, "--drop-unreliable does not take '-0.1'"},
        {{"--batch-ms", "1001"}, "--batch-ms does not take '1001'"},
        {{"--seed", "-1"}, "--seed does not take '-1'"},
        {{"--seconds", "0"}, "--seconds does not take '0'"},
        {{"--max-requests", "-1"}, "--max-requests does not take '-1'"},
        {{"--per-address", "many"}, "--per-address does not take 'many'"},
        {{"--idle-ms", "-5"}, "--idle-ms does not take '-5'"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = RunRelay(c.arguments);
        EXPECT_EQ(outcome.status, 2) << c.reason << "\n" << outcome.output;
        EXPECT_NE(outcome.output.find("relay: " + c.reason + "\n"), std::string::npos) << outcome.output;
        EXPECT_NE(outcome.output.find("Usage: relay [options]"), std::string::npos) << outcome.output;
        EXPECT_EQ(outcome.output.find("relay listening"), std::string::npos) << "it started: " << outcome.output;
    }
}

TEST(RelayProgramOptionsTest, HelpPrintsTheUsageAndGoodArgumentsStartTheRelay) {
    const Outcome help = RunRelay({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output.rfind("Usage: relay [options]", 0), 0u) << help.output;

    const Outcome run = RunRelay({"--port", "0", "--timeout-ms", "2000", "--drop-unreliable", "0.5", "--batch-ms",
                                  "10", "--seed", "3", "--max-requests", "5", "--per-address", "4", "--idle-ms",
                                  "1000", "--seconds", "0.2"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("relay listening on 127.0.0.1:"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("relay stopped: "), std::string::npos) << run.output;
}
