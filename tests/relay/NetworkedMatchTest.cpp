// The networked deathmatch in several processes: the relay program and game processes on loopback, each run to
// its end with a deadline, their printed tables compared.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/RunnerOptions.h"
#include "engine/network/RelayRoomClient.h"
#include "tests/relay/SpawnProgram.h"

namespace {

// How much longer a process may take under AddressSanitizer, whose checks and exit-time leak search slow a game
// several times on a loaded machine; a bound in wall time is the game's own promise only in a plain build.
#if defined(__SANITIZE_ADDRESS__)
constexpr int SanitizerSlowdown = 3;
#else
constexpr int SanitizerSlowdown = 1;
#endif

// A child process whose output goes to a file; killed when it outlives its deadline or the test.
class Child {
public:
    Child(std::vector<std::string> args, const std::filesystem::path& log)
        : _pid(test_process::SpawnProgram(std::move(args), log.string())), _log(log) {}
    ~Child() { Kill(); }
    bool running() const { return _pid > 0; }
    // True once it has ended; its status is kept for Wait.
    bool Ended() {
        if (_pid <= 0) return true;
        int status = 0;
        if (waitpid(_pid, &status, WNOHANG) != _pid) return false;
        _pid = -1;
        _status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
    }
    // The exit status once it ends before the deadline, else -1 after killing it.
    int Wait(std::chrono::steady_clock::time_point deadline) {
        if (_pid <= 0) return _status;
        while (_pid > 0) {
            int status = 0;
            const pid_t done = waitpid(_pid, &status, WNOHANG);
            if (done == _pid) {
                _pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (std::chrono::steady_clock::now() > deadline) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        Kill();
        return -1;
    }
    void Terminate() {
        if (_pid > 0) kill(_pid, SIGTERM);
    }
    // Ends it at once, with no chance to say goodbye, as a crash or a lost machine would.
    void KillNow() { Kill(); }
    std::string Output() const {
        std::ifstream in(_log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The first line holding the text, without its end of line; empty when there is none.
    std::string LineWith(const std::string& text) const {
        std::istringstream lines(Output());
        for (std::string line; std::getline(lines, line);)
            if (line.find(text) != std::string::npos) return line;
        return {};
    }

private:
    void Kill() {
        if (_pid <= 0) return;
        kill(_pid, SIGKILL);
        waitpid(_pid, nullptr, 0);
        _pid = -1;
    }
    pid_t _pid = -1;
    int _status = -1;
    std::filesystem::path _log;
};

class NetworkedMatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        _folder = std::filesystem::temp_directory_path() / ("netmatch-" + std::to_string(getpid()));
        std::filesystem::create_directories(_folder);
    }
    void TearDown() override {
        _children.clear();
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }
    // Starts the relay on a free port; 0 when it does not come up.
    int StartRelay(const std::vector<std::string>& extra) {
        std::vector<std::string> args{RELAY_PROGRAM, "--port", "0", "--seconds", "200"};
        args.insert(args.end(), extra.begin(), extra.end());
        Child& relay = *_children.emplace_back(std::make_unique<Child>(args, _folder / "relay.log"));
        for (int i = 0; i < 100 && relay.running(); ++i) {
            unsigned port = 0;
            const std::string line = relay.LineWith("relay listening on");
            if (std::sscanf(line.c_str(), "relay listening on 127.0.0.1:%u", &port) == 1) return static_cast<int>(port);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 0;
    }
    Child& StartGame(int number, int port, const std::vector<std::string>& extra) {
        const auto data = _folder / ("data" + std::to_string(number));
        std::filesystem::create_directories(data);
        std::vector<std::string> args{GAME_PROGRAM, "--job", "deathmatch", "--auto-bots", "--log-level", "warning",
                                      "--room-service", "relay", "--relay-port", std::to_string(port), "--room",
                                      "T" + std::to_string(getpid()), "--data", data.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return *_children.emplace_back(
            std::make_unique<Child>(args, _folder / ("game" + std::to_string(number) + ".log")));
    }
    std::filesystem::path _folder;
    std::vector<std::unique_ptr<Child>> _children;
};

TEST_F(NetworkedMatchTest, TwoProcessesJoinOneRoomAndPlayTogetherUntilTheyLeave) {
    const int port = StartRelay({});
    ASSERT_NE(port, 0) << "the relay program did not start";
    // The client leaves first, so the host never hands the room over in this run.
    Child& host = StartGame(0, port, {"--host", "--players", "2", "--leave-after", "6"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The client joins once the host's room exists: a join before that is refused, however loaded the machine.
    while (host.running() && host.LineWith("in room").empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_NE(host.LineWith("in room"), "") << host.Output();
    Child& client = StartGame(1, port, {"--leave-after", "3"});
    const int clientStatus = client.Wait(deadline);
    const int hostStatus = host.Wait(deadline);
    EXPECT_EQ(hostStatus, 0) << host.Output();
    EXPECT_EQ(clientStatus, 0) << client.Output();
    EXPECT_NE(host.LineWith("menu: CreateRoomMenu/Go -> "), "") << "the host made its room through the menus";
    EXPECT_NE(client.LineWith("menu: JoinRoomMenu/Go -> "), "") << "the client joined it through the menus";
    EXPECT_NE(host.LineWith("started deathmatch on MP01 to 15 frags with 2 peers"), "")
        << "the host started the room's vote once both were in its room\n" << host.Output();
    EXPECT_NE(client.LineWith("started deathmatch on MP01 to 15 frags with 2 peers"), "")
        << "the client is in the same room";
    EXPECT_NE(host.LineWith("playing MP01"), "") << "the host reached the match's play";
    EXPECT_NE(client.LineWith("playing MP01"), "") << "the client reached the match's play";
    EXPECT_NE(host.LineWith("left the match on purpose"), "");
    EXPECT_NE(client.LineWith("left the match on purpose"), "");
}

// The relay dies in the middle of a match: every process hears its connection go, runs the game's own handling of the
// loss, warns naming the relay, prints the results it has and exits with a failure, within ten seconds rather than
// playing alone to the match's cap.
TEST_F(NetworkedMatchTest, AMatchWhoseRelayIsKilledEndsOnEveryProcessWithinItsBound) {
    const int port = StartRelay({});
    ASSERT_NE(port, 0) << "the relay program did not start";
    Child& relay = *_children.front();
    Child& host = StartGame(0, port, {"--host", "--players", "2", "--frag-limit", "200"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (host.running() && host.LineWith("in room").empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_NE(host.LineWith("in room"), "") << host.Output();
    Child& client = StartGame(1, port, {"--frag-limit", "200"});
    const auto playing = [](const Child& game) { return !game.LineWith("playing MP01").empty(); };
    while (!(playing(host) && playing(client)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(playing(host) && playing(client)) << host.Output() << client.Output();
    std::this_thread::sleep_for(std::chrono::seconds(1));

    relay.KillNow();
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10 * SanitizerSlowdown);
    const int hostStatus = host.Wait(bound);
    const int clientStatus = client.Wait(bound);
    const std::string named = "lost the room service (the relay at 127.0.0.1:" + std::to_string(port) + ")";
    for (const auto& [game, status] : {std::pair<Child*, int>{&host, hostStatus}, {&client, clientStatus}}) {
        EXPECT_EQ(status, 1) << "-1: still running " << 10 * SanitizerSlowdown << " s after the relay died\n"
                             << game->Output();
        EXPECT_NE(game->LineWith(named), "") << game->Output();
        EXPECT_NE(game->LineWith("final table"), "") << "the results so far";
        EXPECT_NE(game->LineWith("the room service was lost after"), "") << game->Output();
    }
}

// A networked process given a name that is not UTF-8 refuses it in words before anything runs, exits 2 and leaves
// no results file (it once aborted when writing them).
TEST_F(NetworkedMatchTest, ANameThatIsNotUtf8IsRefusedInWordsWithoutAResultsFile) {
    const int port = StartRelay({});
    ASSERT_NE(port, 0) << "the relay program did not start";
    const auto results = _folder / "results.json";
    Child& game = StartGame(0, port, {"--host", "--name", "\xFF\xFE", "--results", results.string()});
    EXPECT_EQ(game.Wait(std::chrono::steady_clock::now() + std::chrono::seconds(30)), 2) << game.Output();
    EXPECT_NE(game.LineWith("--name takes text in UTF-8"), "") << game.Output();
    EXPECT_FALSE(std::filesystem::exists(results));
}

// A connection that joins the host's room and never speaks the game's protocol counts for nothing: the host starts
// with the players that greeted (here two honest clients for --players 3), and removes the silent one at the greeting
// deadline, naming it in its log.
TEST_F(NetworkedMatchTest, ASilentMemberIsRemovedByTheHostAndTheMatchStartsWithThoseWhoGreeted) {
    const int port = StartRelay({});
    ASSERT_NE(port, 0) << "the relay program did not start";
    Child& host = StartGame(0, port, {"--host", "--players", "3", "--leave-after", "14", "--name", "Host"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (host.running() && host.LineWith("in room").empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_NE(host.LineWith("in room"), "") << host.Output();

    Engine::RelayClientSettings relay;
    relay.port = static_cast<std::uint16_t>(port);
    Engine::RelayRoomClient silent(relay);
    silent.SetNickname("Silent");
    silent.ConnectUsingSettings();
    const auto serviceUntil = [&](const std::function<bool()>& done, std::chrono::steady_clock::time_point until) {
        while (!done() && std::chrono::steady_clock::now() < until) {
            silent.Service();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    };
    ASSERT_TRUE(serviceUntil([&] { return silent.IsConnected(); }, deadline));
    silent.JoinRoom("T" + std::to_string(getpid()));
    ASSERT_TRUE(serviceUntil([&] { return silent.InRoom(); }, deadline));

    Child& first = StartGame(1, port, {"--leave-after", "12", "--name", "First"});
    Child& second = StartGame(2, port, {"--leave-after", "12", "--name", "Second"});
    // The silent member keeps its connection alive throughout, as a hostile one would.
    serviceUntil([&] { return host.Ended() && first.Ended() && second.Ended(); }, deadline);
    const int hostStatus = host.Wait(deadline);
    EXPECT_EQ(hostStatus, 0) << host.Output();
    EXPECT_EQ(first.Wait(deadline), 0) << first.Output();
    EXPECT_EQ(second.Wait(deadline), 0) << second.Output();
    EXPECT_NE(host.LineWith("playing MP01"), "") << host.Output();
    EXPECT_NE(host.LineWith("Removed actor 2 (Silent) from the session"), "") << host.Output();
    EXPECT_NE(first.LineWith("playing MP01"), "") << first.Output();
}

TEST(NetworkedMatchOptionsTest, TheRoomHostPlayersAndLeavingComeFromTheCommandLine) {
    std::string error;
    const auto defaults = RunnerOptions::Parse({}, error);
    ASSERT_TRUE(defaults);
    EXPECT_TRUE(defaults->roomName.empty()) << "offline unless a room is named";
    EXPECT_FALSE(defaults->host);
    EXPECT_EQ(defaults->players, 2);
    EXPECT_EQ(defaults->leaveAfter, 0);
    const auto host =
        RunnerOptions::Parse({"--job", "deathmatch", "--room-service", "relay", "--room", "ARENA", "--host",
                              "--players", "4", "--leave-after", "30"},
                             error);
    ASSERT_TRUE(host) << error;
    EXPECT_EQ(host->roomName, "ARENA");
    EXPECT_TRUE(host->host);
    EXPECT_EQ(host->players, 4);
    EXPECT_EQ(host->leaveAfter, 30);
    for (const auto& bad : std::vector<std::vector<std::string>>{{"--room", ""},
                                                                 {"--room", std::string(33, 'A')},
                                                                 {"--room"},
                                                                 {"--players", "1"},
                                                                 {"--players", "5"},
                                                                 {"--players", "two"},
                                                                 {"--leave-after", "0"},
                                                                 {"--leave-after", "-3"}}) {
        error.clear();
        EXPECT_FALSE(RunnerOptions::Parse(bad, error)) << bad[0] << " " << (bad.size() > 1 ? bad[1] : "");
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
