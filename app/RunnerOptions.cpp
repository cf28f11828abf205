// Parsing of the runner's command line.
#include "app/RunnerOptions.h"

#include <charconv>
#include <cstdlib>
#include <set>

namespace {

bool ParseInt(const std::string& text, int& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::filesystem::path RunnerOptions::DefaultAssetsFolder() {
    // An installed game keeps its assets at a fixed place relative to its executable (bin/game beside
    // share/shooter/assets); a game in the build tree has none there and reads the source tree's.
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const auto installed = (executable.parent_path() / GAME_INSTALLED_ASSETS_FOLDER).lexically_normal();
        if (std::filesystem::is_directory(installed, error)) return installed;
    }
    return GAME_ASSETS_FOLDER;
}

std::filesystem::path RunnerOptions::DefaultDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return std::filesystem::path(xdg) / "shooter";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::filesystem::path(home) / ".local" / "share" / "shooter";
    return "data";
}

const char* RunnerOptions::Usage() {
    return "Usage: game [options]\n"
           "Runs the game headless and prints what happened. Every option is checked before anything runs; one the\n"
           "chosen job does not read is refused (exit code 2).\n"
           "\n"
           "  --job NAME         boot (default): the game's start-up, from the first scene to the main menu\n"
           "                     lifecycle: a scene of the runner's own whose component logs its lifecycle calls\n"
           "                     campaign: a new campaign game from the title into the first level's play\n"
           "                     deathmatch: an offline match of one scripted player and three bots on MP01 to\n"
           "                     the frag limit; fails unless it is reached and the score table adds up\n"
           "  --bake SCENE       the bake job, in place of --job: bakes the navigation grid of Scenes/SCENE.json\n"
           "                     in the asset folder and writes it into that file\n"
           "  --frames N         boot, lifecycle: frames to run (default 120)\n"
           "  --input FILE       boot, lifecycle, campaign: a timed input script: keys, buttons, axes, touches,\n"
           "                     devices (docs/input-script.md)\n"
           "  --auto-bots        deathmatch: the local player is driven by its bot brain too\n"
           "  --frag-limit N     deathmatch: the frag limit (default 10)\n"
           "  --room NAME        deathmatch: a networked match in the room NAME; needs --room-service relay\n"
           "  --host             deathmatch --room: this process creates the room and starts the match\n"
           "  --players N        deathmatch --room --host: the processes (2 to 4) in the room before it starts\n"
           "                     (default 2)\n"
           "  --leave-after S    deathmatch --room: this process leaves after S seconds of play\n"
           "  --room-service KIND\n"
           "                     deathmatch --room: relay, the relay program on 127.0.0.1 (tools/relay); the\n"
           "                     in-process service (inprocess, the default) holds this process alone\n"
           "  --relay-port N     deathmatch --room --room-service relay: the relay's port (default 7777)\n"
           "  --clock KIND       simulated (default: 1/60 s a frame) or wall\n"
           "  --log-level LEVEL  log, warning or error: the lowest level printed (default log)\n"
           "  --assets DIR       the asset root holding Resources/ and Scenes/ (default: the source tree's assets\n"
           "                     folder); refused unless it holds both\n"
           "  --data DIR         the folder of the stored preferences (default: $XDG_DATA_HOME/shooter,\n"
           "                     else ~/.local/share/shooter)\n"
           "  --census           at the end, print how many components of each game type the run made\n"
           "  --help             this text\n";
}

std::optional<RunnerOptions> RunnerOptions::Parse(const std::vector<std::string>& arguments, std::string& error) {
    RunnerOptions options;
    std::set<std::string> given;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        given.insert(arg);
        auto value = [&](std::string& out) {
            if (i + 1 >= arguments.size()) {
                error = arg + " needs a value";
                return false;
            }
            out = arguments[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--frames") {
            if (!value(v)) return std::nullopt;
            if (!ParseInt(v, options.frames) || options.frames < 0) {
                error = "--frames takes a whole number of frames, not '" + v + "'";
                return std::nullopt;
            }
        } else if (arg == "--clock") {
            if (!value(v)) return std::nullopt;
            if (v != "simulated" && v != "wall") {
                error = "--clock takes simulated or wall, not '" + v + "'";
                return std::nullopt;
            }
            options.wallClock = v == "wall";
        } else if (arg == "--log-level") {
            if (!value(v)) return std::nullopt;
            if (v == "log") options.logLevel = Engine::LogLevel::Log;
            else if (v == "warning") options.logLevel = Engine::LogLevel::Warning;
            else if (v == "error") options.logLevel = Engine::LogLevel::Error;
            else {
                error = "--log-level takes log, warning or error, not '" + v + "'";
                return std::nullopt;
            }
        } else if (arg == "--input") {
            if (!value(options.inputFile)) return std::nullopt;
            if (options.inputFile.empty()) {
                error = "--input takes the path of an input script";
                return std::nullopt;
            }
        } else if (arg == "--assets" || arg == "--data") {
            if (!value(v)) return std::nullopt;
            if (v.empty()) {
                error = arg + " takes a folder";
                return std::nullopt;
            }
            (arg == "--assets" ? options.assetsFolder : options.dataFolder) = v;
        } else if (arg == "--auto-bots") {
            options.autoBots = true;
        } else if (arg == "--census") {
            options.census = true;
        } else if (arg == "--frag-limit") {
            if (!value(v)) return std::nullopt;
            if (!ParseInt(v, options.fragLimit) || options.fragLimit < 1) {
                error = "--frag-limit takes a whole number of at least 1, not '" + v + "'";
                return std::nullopt;
            }
        } else if (arg == "--room") {
            if (!value(options.roomName)) return std::nullopt;
            if (options.roomName.empty() || options.roomName.size() > 32) {
                error = "--room takes a name of 1 to 32 characters";
                return std::nullopt;
            }
        } else if (arg == "--host") {
            options.host = true;
        } else if (arg == "--players") {
            if (!value(v)) return std::nullopt;
            if (!ParseInt(v, options.players) || options.players < 2 || options.players > 4) {
                error = "--players takes 2 to 4, not '" + v + "'";
                return std::nullopt;
            }
        } else if (arg == "--leave-after") {
            if (!value(v)) return std::nullopt;
            int seconds = 0;
            if (!ParseInt(v, seconds) || seconds < 1) {
                error = "--leave-after takes a whole number of seconds of at least 1, not '" + v + "'";
                return std::nullopt;
            }
            options.leaveAfter = static_cast<float>(seconds);
        } else if (arg == "--room-service") {
            if (!value(v)) return std::nullopt;
            if (v != "inprocess" && v != "relay") {
                error = "--room-service takes inprocess or relay, not '" + v + "'";
                return std::nullopt;
            }
            options.relayRoomService = v == "relay";
        } else if (arg == "--relay-port") {
            if (!value(v)) return std::nullopt;
            if (!ParseInt(v, options.relayPort) || options.relayPort < 1 || options.relayPort > 65535) {
                error = "--relay-port takes a port from 1 to 65535, not '" + v + "'";
                return std::nullopt;
            }
        } else if (arg == "--bake") {
            if (!value(options.bakeScene)) return std::nullopt;
            options.job = "bake";
        } else if (arg == "--job") {
            if (!value(v)) return std::nullopt;
            if (v != "boot" && v != "lifecycle" && v != "campaign" && v != "deathmatch") {
                error = "--job takes boot, lifecycle, campaign or deathmatch, not '" + v + "'";
                return std::nullopt;
            }
            options.job = v;
        } else {
            error = "unknown option '" + arg + "'";
            return std::nullopt;
        }
    }
    if (!CheckCombination(options, given, error)) return std::nullopt;
    return options;
}

// Every option given must be one the chosen job reads; one it would ignore is refused, so a run never looks as if
// it honoured it.
bool RunnerOptions::CheckCombination(const RunnerOptions& options, const std::set<std::string>& given,
                                     std::string& error) {
    const std::string& job = options.job;
    auto has = [&given](const char* option) { return given.count(option) > 0; };
    auto notRead = [&](const char* option, const std::string& reader) {
        error = std::string(option) + " is not read by the " + job + " job; " + reader;
        return false;
    };
    if (has("--bake") && has("--job")) {
        error = "--job is not read by the bake job; --bake is a job of its own and takes no --job";
        return false;
    }
    for (const char* option : {"--auto-bots", "--frag-limit", "--room"})
        if (has(option) && job != "deathmatch") return notRead(option, "only the deathmatch job reads it");
    if (has("--input") && (job == "deathmatch" || job == "bake"))
        return notRead("--input", "only the boot, lifecycle and campaign jobs read it");
    // The campaign and the deathmatch run until their road or match ends, the bake a single frame.
    if (has("--frames") && job != "boot" && job != "lifecycle")
        return notRead("--frames", "only the boot and lifecycle jobs read it");
    if (job != "deathmatch") {
        for (const char* option : {"--host", "--players", "--leave-after", "--room-service", "--relay-port"})
            if (has(option)) return notRead(option, "only a networked deathmatch (--job deathmatch --room NAME) reads it");
        return true;
    }
    if (options.roomName.empty())
        for (const char* option : {"--host", "--players", "--leave-after", "--room-service", "--relay-port"})
            if (has(option)) {
                error = std::string(option) + " is not read by an offline deathmatch; it needs --room NAME";
                return false;
            }
    if (has("--players") && !options.host) {
        error = "--players is not read by a client of the room; only the host (--host) waits for its players";
        return false;
    }
    if (has("--relay-port") && !options.relayRoomService) {
        error = "--relay-port is not read by the in-process room service; it needs --room-service relay";
        return false;
    }
    if (!options.roomName.empty() && !options.relayRoomService) {
        error = "--room " + options.roomName +
                " needs --room-service relay: the in-process room service holds this process alone, so no other "
                "process could join its room";
        return false;
    }
    return true;
}
