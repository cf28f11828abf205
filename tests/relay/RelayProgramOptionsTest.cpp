// The relay program's command line: what it accepts and how it refuses the rest.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/relay/SpawnProgram.h"

namespace {

struct Outcome {
    int status = -1;  // the exit code; -1 when it did not exit by itself
    std::string output;  // standard output, then standard error
    // Kept apart from the combined text so a test can tell which stream a line came on.
    std::string standardOutput;
};

// The temporary stream lasts until the end of its statement, so the file is closed before it is
// removed. An empty file gives an empty string.
std::string ReadAndRemove(const char* path) {
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    std::remove(path);
    return text.str();
}

// Runs the relay program with these arguments to its end.
Outcome RunRelay(const std::vector<std::string>& arguments) {
    // Writable arrays, not string literals, because mkstemp replaces the six X's in place with the
    // name it picked.
    char path[] = "/tmp/relay-options-XXXXXX";
    char outPath[] = "/tmp/relay-options-out-XXXXXX";
    const int fd = mkstemp(path);
    const int outFd = mkstemp(outPath);
    Outcome outcome;
    // The status is still -1 here, which matches no exit code the tests expect, so a failed setup
    // shows as a failed check.
    if (fd < 0 || outFd < 0) return outcome;
    // Only the names are needed from here on: the program's output is directed to the files by
    // path.
    close(fd);
    close(outFd);
    std::vector<std::string> args{RELAY_PROGRAM};
    args.insert(args.end(), arguments.begin(), arguments.end());
    // No deadline is set here, so the arguments have to make the relay end by itself: a refusal,
    // --help or a short --seconds.
    outcome.status = test_process::WaitForExit(test_process::SpawnProgram(args, outPath, path));
    outcome.standardOutput = ReadAndRemove(outPath);
    // The two streams are joined one after the other, so their order in time is lost.
    outcome.output = outcome.standardOutput + ReadAndRemove(path);
    return outcome;
}

}  // namespace

TEST(RelayProgramOptionsTest, EveryWrongArgumentIsRefusedWithItsReasonAndALinePointingAtTheUsage) {
    const struct {
        std::vector<std::string> arguments;
        // Only the middle of the message; the check below adds the "relay: " prefix and the line
        // about --help.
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
        // Compared whole, so an extra line on either stream fails too. For --port 70000, above the
        // largest port 65535, the text is "relay: --port does not take '70000'" and then the hint.
        EXPECT_EQ(outcome.output, "relay: " + c.reason + "\nTry 'relay --help' for the options.\n");
        EXPECT_EQ(outcome.output.find("relay listening"), std::string::npos) << "it started: " << outcome.output;
    }
}

TEST(RelayProgramOptionsTest, HelpPrintsTheUsageAndGoodArgumentsStartTheRelay) {
    const Outcome help = RunRelay({"--help"});
    EXPECT_EQ(help.status, 0);
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the output begins with the usage.
    EXPECT_EQ(help.output.rfind("Usage: relay [options]", 0), 0u) << help.output;

    // Port 0 lets the system pick a free port, and --seconds 0.2 ends the run by itself.
    const Outcome run = RunRelay({"--port", "0", "--timeout-ms", "2000", "--drop-unreliable", "0.5", "--batch-ms",
                                  "10", "--seed", "3", "--max-requests", "5", "--per-address", "4", "--idle-ms",
                                  "1000", "--seconds", "0.2"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("relay listening on 127.0.0.1:"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("relay stopped: "), std::string::npos) << run.output;
}

// A port another socket holds: one line on standard output says the port is in use and by which process (this
// test's own), and the relay exits non-zero.
TEST(RelayProgramOptionsTest, APortInUseIsSaidInOneLineNamingItsHolder) {
    // A datagram socket, since ENet runs over UDP and a TCP socket on the same number would not
    // conflict.
    const int holder = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);  // the relay must not hold it too
    ASSERT_GE(holder, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the zeroed address is 0, so the system assigns one; getsockname then reads back
    // which.
    ASSERT_EQ(bind(holder, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string port = std::to_string(ntohs(address.sin_port));

    // Should the relay manage to listen after all, --seconds still ends the run and the checks
    // below fail instead of hanging.
    const Outcome outcome = RunRelay({"--port", port, "--seconds", "1"});
    close(holder);
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    // The name in brackets is that of the process running this test, so renaming the test program
    // means changing it here.
    EXPECT_EQ(outcome.standardOutput, "relay: cannot listen on 127.0.0.1:" + port +
                                          ": the port is in use by process " + std::to_string(getpid()) +
                                          " (relay_tests)\n");
    // The combined text is standard output followed by standard error, so equality means standard
    // error stayed empty.
    EXPECT_EQ(outcome.output, outcome.standardOutput) << "nothing else is said";
}
