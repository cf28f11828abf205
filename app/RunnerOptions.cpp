// Parsing of the runner's command line.
#include "app/RunnerOptions.h"

#include <charconv>
#include <cstdlib>

namespace {

bool ParseInt(const std::string& text, int& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::filesystem::path RunnerOptions::DefaultAssetsFolder() {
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
           "Runs the game headless and prints what happened.\n"
           "\n"
           "  --job NAME         boot (default): the game's start-up, from the first scene to the main menu\n"
           "                     lifecycle: a scene of the runner's own whose component logs its lifecycle calls\n"
           "                     campaign: a new campaign game from the title into the first level's play\n"
           "                     deathmatch: an offline match of one scripted player and three bots on MP01 to\n"
           "                     the frag limit; fails unless it is reached and the score table adds up\n"
           "  --auto-bots        deathmatch: the local player is driven by its bot brain too\n"
           "  --frag-limit N     deathmatch: the frag limit (default 10)\n"
           "  --room NAME        deathmatch: a networked match in the room NAME of the room service\n"
           "  --host             deathmatch --room: this process creates the room and starts the match\n"
           "  --players N        deathmatch --host: the processes (2 to 4) in the room before it starts (default 2)\n"
           "  --leave-after S    deathmatch --room: this process leaves after S seconds of play\n"
           "  --bake SCENE       bakes the navigation grid of assets/Scenes/SCENE.json and writes it into that file\n"
           "  --frames N         frames to run (default 120)\n"
           "  --clock KIND       simulated (default: 1/60 s a frame) or wall\n"
           "  --log-level LEVEL  log, warning or error: the lowest level printed (default log)\n"
           "  --input FILE       a timed input script: keys, buttons, axes, touches, devices (docs/input-script.md)\n"
           "  --assets DIR       the asset root holding Resources/ (default: the source tree's assets folder)\n"
           "  --data DIR         the folder of the stored preferences (default: $XDG_DATA_HOME/shooter,\n"
           "                     else ~/.local/share/shooter)\n"
           "  --room-service KIND\n"
           "                     inprocess (default) or relay: the relay program on 127.0.0.1 (tools/relay)\n"
           "  --relay-port N     the relay's port (default 7777)\n"
           "  --census           at the end, print how many components of each game type the run made\n"
           "  --help             this text\n";
}

std::optional<RunnerOptions> RunnerOptions::Parse(const std::vector<std::string>& arguments, std::string& error) {
    RunnerOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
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
    return options;
}
