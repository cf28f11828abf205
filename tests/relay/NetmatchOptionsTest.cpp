// tools/netmatch's command line: a wrong count or option is refused in one line, exit code 2, before any process
// starts. Its build folder holds stand-ins for the game and the relay that only note that they were started.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/relay/SpawnProgram.h"

namespace {

class NetmatchOptionsTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the X's in place, so the pattern must be a
        // modifiable string; it holds the real path afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "netmatch-options-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        std::filesystem::create_directories(folder / "app");
        for (const char* program : {"game", "relay"}) {
            const auto path = folder / "app" / program;
            std::ofstream(path) << "#!/bin/sh\ntouch \"$0.started\"\n";
            std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        }
    }
    void TearDown() override {
        std::error_code ignored;
        // Taking the error code keeps a failed removal from throwing, so clean-up can't fail a
        // test.
        std::filesystem::remove_all(folder, ignored);
    }

    struct Outcome {
        // Starts at a value that differs from the expected exit code 2, so an outcome never filled
        // in can't pass.
        int status = -1;
        std::string output;  // standard output and standard error together
    };
    // Runs the script under bash with the temporary folder as its first argument and the case's
    // own arguments after it. The output is read back only once the script has exited, so the text
    // is complete.
    Outcome Run(const std::vector<std::string>& arguments) const {
        const std::string outputPath = (folder / "output").string();
        std::vector<std::string> args{"/bin/bash", NETMATCH_SCRIPT, folder.string()};
        args.insert(args.end(), arguments.begin(), arguments.end());
        Outcome outcome;
        outcome.status = test_process::WaitForExit(test_process::SpawnProgram(args, outputPath));
        std::ostringstream text;
        text << std::ifstream(outputPath).rdbuf();
        outcome.output = text.str();
        return outcome;
    }
    bool Started(const std::string& program) const {
        return std::filesystem::exists(folder / "app" / (program + ".started"));
    }

    std::filesystem::path folder;
};

TEST_F(NetmatchOptionsTest, AWrongCountOrOptionIsRefusedBeforeAnyProcessStarts) {
    // The values come both as a separate word and after an equals sign, and each refusal must
    // quote the value just as typed. The twenty-digit count is beyond a 64-bit integer, so it must
    // be refused without wrapping round into the range.
    const struct {
        std::vector<std::string> arguments;
        std::string reason;
    } cases[] = {
        {{"--players", "9"}, "--players takes 2 to 4, not '9'"},
        {{"--players", "1"}, "--players takes 2 to 4, not '1'"},
        {{"--players=5"}, "--players takes 2 to 4, not '5'"},
        {{"--players", "two"}, "--players takes 2 to 4, not 'two'"},
        {{"--players", "99999999999999999999"}, "--players takes 2 to 4, not '99999999999999999999'"},
        {{"--players", "3", "--players", "4"}, "--players is given twice; a run takes each option once"},
        {{"--frag-limit", "0"}, "--frag-limit takes a whole number of at least 1, not '0'"},
        {{"--host-leaves", "-5"}, "--host-leaves takes a whole number of seconds of at least 1, not '-5'"},
        {{"--relay-dies", "soon"}, "--relay-dies takes a whole number of seconds of at least 1, not 'soon'"},
        {{"--drop-unreliable", "1.5"}, "--drop-unreliable takes a share from 0 to 1, not '1.5'"},
        {{"--drop-unreliable", "-0.1"}, "--drop-unreliable takes a share from 0 to 1, not '-0.1'"},
        {{"--players"}, "--players needs a value"},
        {{"--missing-room=yes"}, "--missing-room takes no value"},
        {{"--missing-room", "--players", "3"}, "--players is not read with --missing-room, which starts no host"},
        {{"--host-leaves", "20", "--relay-dies", "5"},
         "--host-leaves and --relay-dies each end the match their own way; give one of them"},
        {{"--bots", "3"}, "unknown option '--bots'"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = Run(c.arguments);
        EXPECT_EQ(outcome.status, 2) << c.reason;
        // The whole output is compared, so an extra line, such as a shell error, fails the case
        // too. For "--players 9" it must be "netmatch: --players takes 2 to 4, not '9'" and the
        // hint line, nothing more.
        EXPECT_EQ(outcome.output, "netmatch: " + c.reason + "\nTry 'tools/netmatch --help' for the options.\n");
        // All cases share one folder and the marks aren't cleared between them, so a program
        // started by one case also fails those after it. The first reason reported is the one to
        // look into.
        EXPECT_FALSE(Started("relay")) << c.reason << ": the relay was started";
        EXPECT_FALSE(Started("game")) << c.reason << ": a game was started";
    }
}

}  // namespace
