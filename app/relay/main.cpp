// The room relay program: holds the rooms of games of several processes on 127.0.0.1 at a given port.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/network/RelayServer.h"

namespace {

// Written by the signal handler and polled by the service loop in main, which ends by itself and
// still prints the totals. Atomic because the handler can cut in at any point of that loop.
std::atomic<bool> stopRequested{false};

// Only sets the flag: printing or shutting the relay down is not allowed inside a signal handler,
// so that work is left to main.
void OnSignal(int) { stopRequested = true; }

// The whole text has to be the number: "50x" stops at the x and fails, as do an empty text, a
// leading space or plus, and a number T cannot hold. "50x" still leaves 50 in value, so a caller
// must not use value after a false.
template <typename T>
bool ParseNumber(const std::string& text, T& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// The defaults quoted here are plain text, read neither from RelaySettings nor from what main
// sets, so a changed default has to be changed here as well.
const char* Usage() {
    return "Usage: relay [options]\n"
           "Holds the rooms of games of several processes, on 127.0.0.1 only.\n"
           "\n"
           "  --port N              the UDP port to listen at (default 7777; 0: any free port, printed)\n"
           "  --timeout-ms N        a member silent this long is lost (default 5000)\n"
           "  --drop-unreliable P   drops this share (0 to 1) of unreliable events, for tests of loss (default 0)\n"
           "  --seed N              seeds the drops (default 1)\n"
           "  --batch-ms N          unreliable events for a member wait up to N ms to share a datagram\n"
           "                        (default 4, under one frame of a networked match; 0: they never wait)\n"
           "  --greeting-ms N       a connection that has not greeted this long is closed (default 5000)\n"
           "  --max-events N        a member raising more events a second is dropped (default 5000; 0: no limit)\n"
           "  --max-waiting N       a member whose events held for the others pass N bytes is dropped\n"
           "                        (default 2097152; 0: no limit)\n"
           "  --max-requests N      a member making more room requests a second is dropped (default 20;\n"
           "                        0: no limit)\n"
           "  --per-address N       connections one address may hold (default 16; 0: no limit)\n"
           "  --idle-ms N           a greeted connection in no room that sends nothing this long is dropped\n"
           "                        (default 60000; 0: never)\n"
           "  --idle-in-room-ms N   the same for a room's member (default 300000; 0: never)\n"
           "  --seconds N           stops by itself after N seconds (default: runs until interrupted)\n"
           "  --help                this text\n";
}

}  // namespace

int main(int argc, char** argv) {
    Engine::RelaySettings settings;
    // These two are set before the arguments are read, so --port and --batch-ms can still replace
    // them.
    settings.port = 7777;
    settings.unreliableBatchMs = Engine::MatchBatchMs;
    // 0 stands for no time limit. It cannot come from the command line, since --seconds takes only
    // values above 0.
    double seconds = 0;
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Every refusal names the argument and points at the usage, and nothing starts (exit code 2).
    const auto refuse = [](const std::string& why) {
        std::fprintf(stderr, "relay: %s\nTry 'relay --help' for the options.\n", why.c_str());
        return 2;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Arguments are taken in order, so help wins only over what follows it: "--help --port x"
        // prints the text and exits with 0, while "--port x --help" is refused for the x.
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage(), stdout);
            return 0;
        }
        // A new option needs an entry here and a branch below: without the entry it is unknown,
        // without the branch ok stays false and its every value is refused. The name is checked
        // before the value, so a misspelt last option is called unknown, not short of a value.
        static const char* const known[] = {"--port",        "--timeout-ms", "--drop-unreliable", "--batch-ms",
                                            "--seed",        "--seconds",    "--greeting-ms",     "--max-events",
                                            "--max-waiting", "--max-requests", "--per-address", "--idle-ms",
                                            "--idle-in-room-ms"};
        if (std::find(std::begin(known), std::end(known), arg) == std::end(known))
            return refuse("unknown option '" + arg + "'");
        if (i + 1 >= args.size()) return refuse(arg + " needs a value");
        // Steps over the value too, whatever it looks like: "--port --seed" is refused because
        // --port does not take '--seed'. An option given twice keeps its last value.
        const std::string& v = args[++i];
        bool ok = false;
        if (arg == "--port") {
            ok = ParseNumber(v, settings.port);
        } else if (arg == "--timeout-ms") {
            ok = ParseNumber(v, settings.timeoutMs) && settings.timeoutMs > 0;
        } else if (arg == "--drop-unreliable") {
            // Both comparisons are false for a parsed "nan", so it is refused just as 1.5 is.
            ok = ParseNumber(v, settings.unreliableDropRate) && settings.unreliableDropRate >= 0 &&
                 settings.unreliableDropRate <= 1;
        } else if (arg == "--batch-ms") {
            ok = ParseNumber(v, settings.unreliableBatchMs) && settings.unreliableBatchMs <= 1000;
        } else if (arg == "--seed") {
            ok = ParseNumber(v, settings.dropSeed);
        } else if (arg == "--greeting-ms") {
            ok = ParseNumber(v, settings.greetingMs) && settings.greetingMs > 0;
        } else if (arg == "--max-events") {
            ok = ParseNumber(v, settings.maxEventsPerSecond) && settings.maxEventsPerSecond >= 0;
        } else if (arg == "--max-waiting") {
            ok = ParseNumber(v, settings.maxWaitingBytes);
        } else if (arg == "--max-requests") {
            ok = ParseNumber(v, settings.maxRoomRequestsPerSecond) && settings.maxRoomRequestsPerSecond >= 0;
        } else if (arg == "--per-address") {
            ok = ParseNumber(v, settings.maxConnectionsPerAddress) && settings.maxConnectionsPerAddress >= 0;
        } else if (arg == "--idle-ms") {
            ok = ParseNumber(v, settings.idleMs);
        } else if (arg == "--idle-in-room-ms") {
            ok = ParseNumber(v, settings.idleInRoomMs);
        } else if (arg == "--seconds") {
            ok = ParseNumber(v, seconds) && seconds > 0;
        }
        // One check serves all the branches, and the first bad value ends the run before the relay
        // is made.
        if (!ok) return refuse(arg + " does not take '" + v + "'");
    }

    Engine::RelayServer relay(settings);
    std::string error;
    // The one line a user reads to see why no relay came up (a port in use names its holder when it can).
    if (!relay.Start(error)) {
        std::printf("relay: %s\n", error.c_str());
        // 1 tells a relay that could not start from a refused command line, which gives 2.
        return 1;
    }
    // The handlers go in once the relay is up; until then an interrupt ends the process in the
    // default way, without totals.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // The port is asked of the relay, not read from settings, which still hold 0 after --port 0.
    std::printf("relay listening on 127.0.0.1:%u\n", static_cast<unsigned>(relay.port()));
    // Output to a pipe or file is held back in a buffer, so without the flush a program waiting
    // for this line to learn the port would not see it yet.
    std::fflush(stdout);

    const auto start = std::chrono::steady_clock::now();
    while (!stopRequested) {
        // Both stop conditions are looked at only between calls, so a stop takes effect once the
        // running call has returned.
        relay.Service(5);
        if (seconds > 0 && std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= seconds)
            break;
    }
    const auto c = relay.counters();
    // The floor of a millisecond keeps the rates below from dividing by almost nothing when a
    // signal comes right after the start.
    const double ranFor =
        std::max(1e-3, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // The wire (each datagram's UDP payload and its IP and UDP headers) against the content the members' events
    // needed, in and out.
    const auto wire = static_cast<double>(c.bytesIn + c.bytesOut);
    const auto needed = static_cast<double>(c.neededIn + c.neededOut);
    char overhead[32] = "n/a";
    // What the wire carried beyond the need, as a share of the need: 1500 bytes for 1000 needed
    // gives 50.0%. With nothing needed there is nothing to divide by, and the text stays "n/a".
    if (needed > 0) std::snprintf(overhead, sizeof overhead, "%.1f%%", 100.0 * (wire - needed) / needed);
    std::printf("relay stopped: %d events forwarded, %d unreliable dropped on purpose, %d messages refused, "
                "%llu bytes in, %llu bytes out (IP and UDP headers included), %llu datagrams in, %llu datagrams out, "
                "%llu bytes needed in, %llu bytes needed out, %d packets out, "
                "%.0f bytes/s on the wire, %.0f bytes/s needed, overhead %s over %.1f s; "
                "%d connections refused, %d dropped\n",
                c.eventsForwarded, c.unreliableLost, c.dropped, static_cast<unsigned long long>(c.bytesIn),
                static_cast<unsigned long long>(c.bytesOut), static_cast<unsigned long long>(c.datagramsIn),
                static_cast<unsigned long long>(c.datagramsOut), static_cast<unsigned long long>(c.neededIn),
                static_cast<unsigned long long>(c.neededOut), c.packetsSent, wire / ranFor, needed / ranFor,
                overhead, ranFor, c.connectionsRefused, c.connectionsDropped);
    return 0;
}
