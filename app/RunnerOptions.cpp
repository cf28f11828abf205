// Parsing of the runner's command line.
#include "app/RunnerOptions.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <set>
#include <utility>

#include "engine/core/SceneFile.h"
#include "game/LevelMetadata.h"
#include "game/NameSanitizer.h"

namespace {

// Reads a sound level as a decimal number and accepts it just when strtof consumed the whole text
// and the result lies in 0 to 1. "0.5" passes; "0.5x" leaves the end pointer at the x and fails;
// "1.2" parses but is out of range. "nan" fails too, since both comparisons are false for it. The
// number is written to value even when the result is false, so a caller must test the result
// first.
bool ParseLevel(const std::string& text, float& value) {
    // An empty text has to be refused here: strtof would consume nothing, the end pointer would
    // equal both start and end of the text, and the 0 it returns would pass as a level.
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    return end == text.c_str() + text.size() && value >= 0 && value <= 1;
}

// Reads a whole decimal number that must fill the entire text. from_chars skips no spaces and
// takes no plus sign, though it takes a minus, so callers test the lower bound themselves. Empty
// text and numbers too large for an int come back as an error, and "12x" fails because the end
// stops at the x. When no number can be read, value keeps what it held.
bool ParseInt(const std::string& text, int& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

using Mode = GameSessionTypes::MultiplayerMode;
using Difficulty = GameSessionTypes::Difficulty;

// Both limits feed the check of --resolution and its error text. The usage text spells 7680x4320
// out by hand, so a change here has to be made there as well.
constexpr int MaxScreenWidth = 7680;  // the largest screen a television gives
constexpr int MaxScreenHeight = 4320;
// Bounds --boot-delay in the parser and in its error text; the usage text repeats the 600 as a
// literal and has to follow a change.
constexpr int MaxBootDelay = 600;  // ten seconds of frames: enough for any shift a test wants

// The table serves both directions: the parser looks a mode up by its name, ModeName looks the
// name up by the mode. The names are matched exactly as written here. The count in the type has to
// grow with the entries: too small does not compile, while too large leaves an entry with a null
// name that the string comparison would then read.
constexpr std::array<std::pair<const char*, Mode>, 3> Modes = {
    {{"deathmatch", Mode::Deathmatch}, {"insta-kill", Mode::Instakill}, {"mutant", Mode::Mutant}}};
// The game's own difficulty names, written in any letter case.
constexpr std::array<std::pair<const char*, Difficulty>, 4> Difficulties = {{{"Easy", Difficulty::Easy},
                                                                             {"Medium", Difficulty::Medium},
                                                                             {"Hard", Difficulty::Hard},
                                                                             {"Nightmare", Difficulty::Nightmare}}};

// Works on its own copy, so the caller's text keeps its case for the error message. The cast to
// unsigned char is needed because tolower is undefined for negative values other than EOF, which a
// plain char can hold for bytes above 127.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// "a, b or c"
std::string ListOf(const std::vector<std::string>& names) {
    // Joins the names for an error message. The separator is put in front of each name but the
    // first, and the last name gets " or " instead of a comma: for a, b, c the second step appends
    // ", b" and the third " or c". Two names give "a or b", and one stands alone.
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) list += i + 1 == names.size() ? " or " : ", ";
        list += names[i];
    }
    // With no names the message would show empty brackets, so it says "none" instead.
    return list.empty() ? "none" : list;
}

}  // namespace

// Gives the command-line spelling of a mode by searching the parser's own table backwards, so what
// is printed can be given to --mode again. The pointer is to a string literal: it stays valid for
// the whole run and must not be freed.
const char* RunnerOptions::ModeName(GameSessionTypes::MultiplayerMode mode) {
    for (const auto& [name, value] : Modes)
        if (value == mode) return name;
    // A mode that the table lacks gives a printable mark rather than a null pointer, so callers
    // can put the result straight into a string.
    return "?";
}

// Like ModeName, but the names come back capitalised ("Hard"), as the table holds them. They can
// still be given to --difficulty, which ignores letter case.
const char* RunnerOptions::DifficultyName(GameSessionTypes::Difficulty difficulty) {
    for (const auto& [name, value] : Difficulties)
        if (value == difficulty) return name;
    return "?";
}

// Checks what cannot be judged from the command line alone: the folder of the results file, and
// the map or level names against the level metadata and the scene files. The metadata has to be
// loaded and the asset folder chosen before the call, and Parse does not make it. The first
// problem found fills error and ends the check; on success error is left as it was.
bool RunnerOptions::CheckContent(const RunnerOptions& options, std::string& error) {
    if (!options.resultsFile.empty()) {
        const std::filesystem::path file = options.resultsFile;
        // A bare file name such as out.json has no parent path, and an empty path is not a
        // directory, so the current folder stands in for it.
        const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
        // Passing an error code selects the overload that does not throw. A folder that cannot be
        // examined then simply counts as not being a directory, and is reported as missing.
        std::error_code ignored;
        if (!std::filesystem::is_directory(folder, ignored)) {
            error = "--results " + options.resultsFile + ": the folder " + folder.string() + " does not exist";
            return false;
        }
        // A results path that does not exist yet is the normal case and passes here; just an
        // existing folder of that name is refused.
        if (std::filesystem::is_directory(file, ignored)) {
            error = "--results " + options.resultsFile + " is a folder, not a file";
            return false;
        }
    }
    // The metadata is demanded whatever the job is, not just for the two jobs whose names are
    // looked up below, and both of those lookups rely on the pointer being non-null.
    const LevelMetadata* metadata = LevelMetadata::instance();
    if (!metadata) {
        error = "the asset folder holds no level metadata (Resources/LevelMetadata.json)";
        return false;
    }
    // The test is on the job alone, so a default map that was not given on the command line goes
    // through the same two checks, and a failure is still reported under --map.
    if (options.job == "deathmatch") {
        // This list is for the error text; whether the map is accepted is decided by the
        // metadata's own lookup. Null entries are skipped because their scene name could not be
        // read.
        std::vector<std::string> maps;
        for (const auto& map : metadata->multiplayerMaps)
            if (map) maps.push_back(map->sceneName);
        if (!metadata->GetMultiplayerDetails(options.map)) {
            error = "--map takes a multiplayer map of the level metadata (" + ListOf(maps) + "), not '" +
                    options.map + "'";
            return false;
        }
        // Being listed in the metadata does not prove that the asset folder holds the scene, so
        // the file is looked for separately. Finding this out here gives a message that names the
        // missing file before the match is started.
        if (!Engine::SceneFile::Exists(options.map)) {
            error = "--map " + options.map + " has no scene: the asset folder holds no Scenes/" + options.map + ".json";
            return false;
        }
    }
    // An empty level means that --level was not given, because the parser refuses an empty value.
    // The campaign then starts a new game and there is no name to check.
    if (options.job == "campaign" && !options.level.empty()) {
        // Unlike the list of maps above, this one decides the matter as well as filling the
        // message. Cutscenes are left out of it, so naming a cutscene's scene is refused even
        // though the metadata lists it as an entry of an episode.
        std::vector<std::string> levels;
        for (const auto& episode : metadata->episodes)
            for (const auto& level : episode.levels)
                if (level && !level->isCutscene) levels.push_back(level->sceneName);
        // The comparison is exact, letter case included, because the same text goes on to name the
        // scene file.
        if (std::find(levels.begin(), levels.end(), options.level) == levels.end()) {
            error = "--level takes a campaign level of the level metadata (" + ListOf(levels) + "), not '" +
                    options.level + "'";
            return false;
        }
        if (!Engine::SceneFile::Exists(options.level)) {
            error = "--level " + options.level + " has no scene: the asset folder holds no Scenes/" + options.level +
                    ".json";
            return false;
        }
    }
    return true;
}

// Proves that the stored preferences can be written before a run depends on it. This is more than
// a look: a missing folder is created with its parents and stays, and a small file is made in it
// and removed again.
bool RunnerOptions::CheckDataFolder(const std::filesystem::path& folder, std::string& error) {
    std::error_code failed;
    // The status is fetched once and both questions below are answered from it. A missing path is
    // an ordinary answer here and does not throw.
    const auto status = std::filesystem::status(folder, failed);
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status)) {
        error = "--data " + folder.string() + " is a file, not a folder";
        return false;
    }
    // create_directories also returns false when it found nothing left to make, so false alone is
    // no failure: the error code has to be set too. The error code is written afresh by that call,
    // so what the status query left in it does not count.
    if (!std::filesystem::exists(status) && !std::filesystem::create_directories(folder, failed) && failed) {
        error = "--data " + folder.string() + ": the folder cannot be made: " + failed.message();
        return false;
    }
    // The store writes a file beside itself and renames it: a probe of the same kind.
    const std::filesystem::path probe = folder / (".write-check-" + std::to_string(::getpid()));
    // Opening a real file also catches what permission bits do not show, such as a file system
    // mounted read-only. The process id in the name keeps runs that share a data folder from
    // removing each other's probe, and O_CREAT with O_TRUNC reuses one that an interrupted run
    // left behind.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "--data " + folder.string() + ": the folder cannot be written: " + std::strerror(errno);
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    // Reached with the probe closed and unlinked, so the check leaves nothing in the folder.
    return true;
}

std::filesystem::path RunnerOptions::DefaultAssetsFolder() {
    // An installed game keeps its assets at a fixed place relative to its executable (bin/game beside
    // share/shooter/assets); a game in the build tree has none there and reads the source tree's.
    std::error_code error;
    // On Linux this link names the running binary itself, so the result depends neither on the
    // current folder nor on how the program was called. If it cannot be read, the error is set and
    // the source tree's folder is used.
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        // The file name is dropped and the relative part appended, then ".." steps are resolved as
        // text. A relative part of ../share/shooter/assets, for instance, turns /opt/bin/game into
        // /opt/share/shooter/assets.
        const auto installed = (executable.parent_path() / GAME_INSTALLED_ASSETS_FOLDER).lexically_normal();
        // Existence as a folder is all that is asked for here; whether it holds Resources/ and
        // Scenes/ is not looked at.
        if (std::filesystem::is_directory(installed, error)) return installed;
    }
    // This path is returned without a look at the disk, so a caller cannot take its existence for
    // granted.
    return GAME_ASSETS_FOLDER;
}

// Tries the XDG data folder, then the home folder's usual place for it, then a folder beside the
// current one. It just builds the path; CheckDataFolder is what creates a missing folder.
std::filesystem::path RunnerOptions::DefaultDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The first character is read after the null test. A relative or an empty value is treated as
    // if the variable were not set, as the XDG base directory rules ask, since it would otherwise
    // move the data with the current folder.
    if (xdg && *xdg == '/') return std::filesystem::path(xdg) / "shooter";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::filesystem::path(home) / ".local" / "share" / "shooter";
    // Without a usable XDG_DATA_HOME or HOME the path is relative, so the data then lands in
    // whatever folder the game was started from.
    return "data";
}

std::string RunnerOptions::Version() {
    return std::string("game ") + GAME_VERSION + " (commit " + GAME_COMMIT + ")";
}

// Builds the help text. The defaults and ranges in it are written by hand, apart from the asset
// folder, so a new option or a changed limit in Parse has to be entered here too.
std::string RunnerOptions::Usage() {
    // The default asset folder is where this executable looks: the installed assets beside it, else the source
    // tree's.
    const std::filesystem::path assets = DefaultAssetsFolder();
    // Comparing the result with the built-in path tells which of its two branches
    // DefaultAssetsFolder took, so the label matches the folder printed after it.
    const std::string assetsDefault =
        (assets == std::filesystem::path(GAME_ASSETS_FOLDER) ? "the source tree's assets, " : "the installed assets, ") +
        assets.string();
    // The leading std::string is what makes the additions possible: the literals that follow are
    // joined at compile time into two large ones, with the asset folder's text added between them.
    return std::string("Usage: game [options]\n") +
           "Runs the game headless and prints what happened. Every option is checked before anything runs; one the\n"
           "chosen job does not read is refused (exit code 2). The results go to standard output, the log lines to\n"
           "standard error, each stamped with its frame and game time, a line repeated within 10 s of game time\n"
           "counted instead of repeated. SIGINT or SIGTERM ends a run with its results so far (exit code 130 or 143).\n"
           "\n"
           "  --job NAME         boot (default): the game's start-up, from the first scene to the title, which it\n"
           "                     shows; fails unless the title comes up\n"
           "                     lifecycle: a scene of the runner's own whose component logs its lifecycle calls\n"
           "                     campaign: a new campaign game from the title into the first level's play (or\n"
           "                     --level's)\n"
           "                     deathmatch: an offline match of one scripted player and its bots (3) on MP01\n"
           "                     to the frag limit, printing each kill; fails unless it ends at the limit and the\n"
           "                     score table adds up to the kills\n"
           "                     launcher: the test builds' debug launcher, driven through its buttons: it lists\n"
           "                     the debug level server's scenes, downloads one and starts it\n"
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
           "  --map NAME         deathmatch: the match map, one of the level metadata's multiplayer maps\n"
           "                     (default MP01)\n"
           "  --mode MODE        deathmatch: deathmatch (default), insta-kill or mutant\n"
           "  --bots N           deathmatch without --room: the bots beside the local player, 1 to 3 (a match\n"
           "                     holds at most four players; default 3)\n"
           "  --name TEXT        deathmatch --room: the local player's name, as the settings menu sets it\n"
           "                     (default: the saved one, else \"Player\")\n"
           "  --difficulty D     campaign: easy, medium (default), hard or nightmare\n"
           "  --level NAME       campaign: start at this level of the campaign, as the level select does\n"
           "                     (default: a new game from the first level)\n"
           "  --local-players N  campaign: the players sharing the device, 1 (default) to 4; 2 to 4 play\n"
           "                     split-screen co-op, each with a player of its own\n"
           "  --seed N           campaign, deathmatch without --room: the random seed the run starts from\n"
           "  --boot-delay N     campaign: N frames (0 to 600) pass before the first scene loads, as on a slower\n"
           "                     start-up; the road's frames still count from the first frame of play\n"
           "  --through credits  campaign road: demand the whole episode in order, through the cutscenes, the\n"
           "                     credits and back to the title, with the slot read back as the finished episode\n"
           "  --continue         campaign: continue the game an earlier run saved in the data folder (--data) by\n"
           "                     pad through the title's Continue (with --local-players 2: the split-screen\n"
           "                     menu's Load co-op game and slot 1); fails unless the slot reads as the finished\n"
           "                     episode and the game lands in its last entry, whose ending and credits play\n"
           "                     back to the title\n"
           "  --results FILE     campaign, deathmatch: write the run's outcome to FILE as JSON (the README\n"
           "                     lists its fields)\n"
           "  --hud              campaign, deathmatch: also print the local player's HUD as it changes (\"hud:\"\n"
           "                     lines: health, ammunition, the centre message, the feed; docs/hud.md)\n"
           "  --clock KIND       simulated (default: 1/60 s a frame) or wall\n"
           "  --log-level LEVEL  debug, log, warning or error: the lowest level printed (default log: the game's\n"
           "                     events; debug adds the developers' traces)\n"
           "  --quiet            no log lines at all: standard output's results alone\n"
           "  --log-file FILE    the log lines go to FILE (default: standard error); the results stay on standard\n"
           "                     output\n"
           "  --assets DIR       the asset root holding Resources/ and Scenes/, refused unless it holds both\n"
           "                     (default: " + assetsDefault + ")\n"
           "  --data DIR         the folder of the stored preferences (default: $XDG_DATA_HOME/shooter,\n"
           "                     else ~/.local/share/shooter)\n"
           "  --census           at the end, print how many components of each game type the run made, then\n"
           "                     each act the shipped game can meet and how often the run met it:\n"
           "                     \"census: act KIND TYPE NAME COUNT\", KIND state, damage, stage, effect, sound\n"
           "                     or menu\n"
           "  --no-expansion     boot: the device lacks the expansion content; the start-up scene keeps waiting\n"
           "                     for it and shows its message\n"
           "  --release-build    the game runs as a non-development build, without its development-only paths\n"
           "                     (development logs, the debug launcher and display, the input debugger)\n"
           "  --platform KIND    android (default), ios or desktop: the device family the game runs on, which\n"
           "                     chooses the publisher kit and the platform's own paths\n"
           "  --frames-out DIR   any job: draw the frames with OpenGL offscreen (Mesa's llvmpipe, no display)\n"
           "                     and write the run's last frame to DIR as a PNG named by job, scene and frame\n"
           "                     (boot-MainMenu-000120.png); without it no frame is drawn\n"
           "  --frames-every N   with --frames-out: every Nth frame instead of the last\n"
           "  --frame-at N       with --frames-out: frame N instead of the last\n"
           "  --audio-out FILE   any job: mix the run's sound and write it to FILE as a 16-bit stereo WAV at\n"
           "                     48000 Hz, covering the run's time on its own clock, with no audio device\n"
           "  --music-level L,   any job on android: the music and sound-effect levels (0 to 1) the device's\n"
           "  --effect-level L   kit holds at start, as its settings page set them (default 1)\n"
           "  --resolution WxH   the engine's screen size, WIDTHxHEIGHT from 16x16 to 7680x4320 (default\n"
           "                     1920x1080); pictures are that size\n"
           "  --window           boot, campaign, deathmatch: play in a resizable window (F11: fullscreen) on the\n"
           "                     wall clock, with the keyboard, the mouse, pads and touches; closing it stops\n"
           "                     the run as SIGINT does. The boot job runs until then unless --frames is given\n"
           "  --touch            with --window: the mouse is one finger on the touch screen\n"
           "  --help             this text\n"
           "  --version          the game's version and the commit it was built from\n"
           "Each option that takes a value takes it as the next argument or after '=' (--job=campaign); each is given\n"
           "at most once.\n";
}

// Walks the arguments once from left to right, filling the options and noting which were given,
// then judges the combination. The first problem sets error and returns nullopt, so half-filled
// options never reach the caller; this is why branches may write straight into a field before
// testing it. --help and --version do not cut the walk short: a wrong option beside them is still
// refused.
std::optional<RunnerOptions> RunnerOptions::Parse(const std::vector<std::string>& arguments, std::string& error) {
    RunnerOptions options;
    // Holds the names of the options given, which the options themselves cannot tell: --frames 120
    // equals the default, yet has to be refused for a campaign.
    std::set<std::string> given;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // "--option=value" reads as "--option value", for every option.
        std::string arg = arguments[i];
        // An optional rather than a plain string, so that "--map=" (an empty value attached) stays
        // distinct from "--map" (the value is the next argument).
        std::optional<std::string> attached;
        // The split is at the first equals sign, so --input=a=b gives the option --input and the
        // value a=b. Text not starting with two dashes is left whole.
        if (const std::size_t equals = arg.find('='); arg.starts_with("--") && equals != std::string::npos) {
            // The value has to be copied out before the next line cuts it off the argument.
            attached = arg.substr(equals + 1);
            arg.resize(equals);
        }
        // Renamed before it is recorded, so -h together with --help counts as the same option
        // given twice.
        if (arg == "-h") arg = "--help";
        // A second use would silently override the first (--job boot --job campaign runs one of them).
        if (!given.insert(arg).second) {
            error = arg + " is given twice; a run takes each option once";
            return std::nullopt;
        }
        // Records whether the option's branch asked for the attached value. The test at the end of
        // the loop uses it to catch options that take none.
        bool attachedRead = false;
        // Fetches the current option's value: the attached one if there is one, else the next
        // argument, moving i past it so that the loop does not read it as an option. The next
        // argument is taken whatever it looks like: --frames -5 reaches the range check as -5, and
        // --input --quiet takes "--quiet" as the path.
        auto value = [&](std::string& out) {
            if (attached) {
                out = *attached;
                attachedRead = true;
                return true;
            }
            if (i + 1 >= arguments.size()) {
                error = arg + " needs a value";
                return false;
            }
            out = arguments[++i];
            return true;
        };
        std::string v;
        if (arg == "--help") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--frames") {
            if (!value(v)) return std::nullopt;
            // Zero frames is accepted; negative numbers and text that is not entirely a number are
            // refused with the same message.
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
            // A choice of simulated also leaves false here, the same as no --clock at all;
            // CheckCombination tells the two apart by the set of given options.
            options.wallClock = v == "wall";
        } else if (arg == "--log-level") {
            if (!value(v)) return std::nullopt;
            if (v == "debug") options.logLevel = Engine::LogLevel::Debug;
            else if (v == "log") options.logLevel = Engine::LogLevel::Log;
            else if (v == "warning") options.logLevel = Engine::LogLevel::Warning;
            else if (v == "error") options.logLevel = Engine::LogLevel::Error;
            else {
                error = "--log-level takes debug, log, warning or error, not '" + v + "'";
                return std::nullopt;
            }
        } else if (arg == "--input") {
            if (!value(options.inputFile)) return std::nullopt;
            if (options.inputFile.empty()) {
                error = "--input takes the path of an input script";
                return std::nullopt;
            }
        } else if (arg == "--log-file") {
            if (!value(options.logFile)) return std::nullopt;
            if (options.logFile.empty()) {
                error = "--log-file takes the path of a file";
                return std::nullopt;
            }
        } else if (arg == "--assets" || arg == "--data") {
            // Both options share one branch: the message takes its name from arg, and the
            // conditional further down picks the field that receives the folder.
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
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--hud") {
            options.hud = true;
        } else if (arg == "--no-expansion") {
            options.expansionMissing = true;
        } else if (arg == "--release-build") {
            options.releaseBuild = true;
        } else if (arg == "--platform") {
            if (!value(v)) return std::nullopt;
            if (v == "android")
                options.platform = Engine::RuntimePlatform::Android;
            else if (v == "ios")
                options.platform = Engine::RuntimePlatform::IPhonePlayer;
            else if (v == "desktop")
                options.platform = Engine::RuntimePlatform::LinuxPlayer;
            else {
                error = "--platform takes android, ios or desktop, not '" + v + "'";
                return std::nullopt;
            }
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
            // The range tests run just when the text was a number, because the conditions stop at
            // the first one that holds. Here and in the similar branches the field may already
            // hold a refused number, which is dropped with the options.
            if (!ParseInt(v, options.players) || options.players < 2 || options.players > 4) {
                error = "--players takes 2 to 4, not '" + v + "'";
                return std::nullopt;
            }
        } else if (arg == "--leave-after") {
            if (!value(v)) return std::nullopt;
            // Parsed as an int before it becomes a float, so fractions are refused: in "1.5" the
            // parse stops at the point and the text is not used up.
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
        } else if (arg == "--map") {
            if (!value(options.map)) return std::nullopt;
            if (options.map.empty()) {
                error = "--map takes the scene name of a multiplayer map";
                return std::nullopt;
            }
        } else if (arg == "--mode") {
            if (!value(v)) return std::nullopt;
            // Compares the text itself, not pointers, and heeds letter case: "Mutant" is refused
            // where --difficulty would accept "Hard" or "HARD".
            const auto found = std::find_if(Modes.begin(), Modes.end(), [&](const auto& m) { return v == m.first; });
            if (found == Modes.end()) {
                error = "--mode takes deathmatch, insta-kill or mutant, not '" + v + "'";
                return std::nullopt;
            }
            options.mode = found->second;
        } else if (arg == "--bots") {
            if (!value(v)) return std::nullopt;
            if (!ParseInt(v, options.bots) || options.bots < 1 || options.bots > 3) {
                error = "--bots takes 1 to 3: a match holds at most four players, the local one among them; not '" +
                        v + "'";
                return std::nullopt;
            }
        } else if (arg == "--difficulty") {
            if (!value(v)) return std::nullopt;
            // Both sides are lowered for the comparison, so "HARD" and "hard" each match the
            // table's "Hard". The error text below still quotes the value as it was typed.
            const auto found = std::find_if(Difficulties.begin(), Difficulties.end(),
                                            [&](const auto& d) { return Lower(v) == Lower(d.first); });
            if (found == Difficulties.end()) {
                error = "--difficulty takes easy, medium, hard or nightmare, not '" + v + "'";
                return std::nullopt;
            }
            options.difficulty = found->second;
        } else if (arg == "--level") {
            if (!value(options.level)) return std::nullopt;
            if (options.level.empty()) {
                error = "--level takes the scene name of a campaign level";
                return std::nullopt;
            }
        } else if (arg == "--local-players") {
            if (!value(v)) return std::nullopt;
            if (!ParseInt(v, options.localPlayers) || options.localPlayers < 1 || options.localPlayers > 4) {
                error = "--local-players takes 1 to 4, not '" + v + "'";
                return std::nullopt;
            }
        } else if (arg == "--seed") {
            if (!value(v)) return std::nullopt;
            // Any whole number that fits an int will do, zero and negative ones included, so there
            // is no range test after the parse.
            int seed = 0;
            if (!ParseInt(v, seed)) {
                error = "--seed takes a whole number, not '" + v + "'";
                return std::nullopt;
            }
            options.seed = seed;
        } else if (arg == "--boot-delay") {
            if (!value(v)) return std::nullopt;
            if (!ParseInt(v, options.bootDelay) || options.bootDelay < 0 || options.bootDelay > MaxBootDelay) {
                error = "--boot-delay takes a whole number of frames from 0 to " + std::to_string(MaxBootDelay) +
                        ", not '" + v + "'";
                return std::nullopt;
            }
        } else if (arg == "--name") {
            if (!value(options.name)) return std::nullopt;
            // The name is shown to every peer: one the game would have to change to show is refused as given.
            if (!NameSanitizer::IsValidUtf8(options.name)) {
                error = "--name takes text in UTF-8, and the name given holds bytes that are not UTF-8";
                return std::nullopt;
            }
            // A name passes just when sanitizing leaves it unchanged, so the player gets exactly
            // the name given or an error, not a quietly altered one. The UTF-8 test stands before
            // this one so that broken bytes get a message of their own.
            if (options.name.empty() || NameSanitizer::Sanitize(options.name) != options.name) {
                error = "--name takes 1 to " + std::to_string(NameSanitizer::MaxLength) +
                        " bytes of text without markup or control characters";
                return std::nullopt;
            }
        } else if (arg == "--results") {
            if (!value(options.resultsFile)) return std::nullopt;
            if (options.resultsFile.empty()) {
                error = "--results takes the path of the file to write";
                return std::nullopt;
            }
        } else if (arg == "--through") {
            if (!value(options.through)) return std::nullopt;
            // There is a single accepted value for now, and the option still takes it as text, so
            // an empty or misspelt one ends here.
            if (options.through != "credits") {
                error = "--through takes credits, not '" + options.through + "'";
                return std::nullopt;
            }
        } else if (arg == "--continue") {
            options.continueGame = true;
        } else if (arg == "--frames-out") {
            if (!value(options.framesOut)) return std::nullopt;
            if (options.framesOut.empty()) {
                error = "--frames-out takes a folder";
                return std::nullopt;
            }
        } else if (arg == "--audio-out") {
            if (!value(options.audioOut)) return std::nullopt;
            if (options.audioOut.empty()) {
                error = "--audio-out takes a file";
                return std::nullopt;
            }
        } else if (arg == "--music-level" || arg == "--effect-level") {
            if (!value(v)) return std::nullopt;
            // Read into a local first, because the field it goes to is chosen by the option's name
            // after the check.
            float level = 0;
            if (!ParseLevel(v, level)) {
                error = arg + " takes a level from 0 to 1, not '" + v + "'";
                return std::nullopt;
            }
            (arg == "--music-level" ? options.musicLevel : options.effectLevel) = level;
        } else if (arg == "--frames-every" || arg == "--frame-at") {
            if (!value(v)) return std::nullopt;
            int n = 0;
            // Frame numbers start at 1 here: 0 is refused both as a step and as a frame to pick.
            if (!ParseInt(v, n) || n < 1) {
                error = arg + " takes a whole number of frames of at least 1, not '" + v + "'";
                return std::nullopt;
            }
            if (arg == "--frames-every")
                options.framesEvery = n;
            else
                options.frameAt = n;
        } else if (arg == "--resolution") {
            if (!value(v)) return std::nullopt;
            // Splits at the first small x and lets ParseInt judge both halves. "1280x720" gives
            // 1280 and 720; "1280x720x2" fails because the second half is "720x2"; "x720" fails on
            // its empty first half; a capital X is not found at all. The limits are per side, so
            // an upright 2160x7680 is refused for its height.
            const std::size_t x = v.find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !ParseInt(v.substr(0, x), w) || !ParseInt(v.substr(x + 1), h) || w < 16 ||
                h < 16 || w > MaxScreenWidth || h > MaxScreenHeight) {
                error = "--resolution takes WIDTHxHEIGHT from 16x16 to " + std::to_string(MaxScreenWidth) + "x" +
                        std::to_string(MaxScreenHeight) + ", not '" + v + "'";
                return std::nullopt;
            }
            options.screenWidth = w;
            options.screenHeight = h;
        } else if (arg == "--window") {
            options.window = true;
        } else if (arg == "--touch") {
            options.touch = true;
        } else if (arg == "--bake") {
            // This is the one way to the bake job, since --job does not accept the name "bake".
            // Which of --bake and --job comes later does not matter, because CheckCombination
            // refuses the pair.
            if (!value(options.bakeScene)) return std::nullopt;
            options.job = "bake";
        } else if (arg == "--job") {
            if (!value(v)) return std::nullopt;
            // A new job has to be added to this list, and also to the rules in CheckCombination,
            // which compare job names one by one.
            if (v != "boot" && v != "lifecycle" && v != "campaign" && v != "deathmatch" && v != "launcher") {
                error = "--job takes boot, lifecycle, campaign, deathmatch or launcher, not '" + v + "'";
                return std::nullopt;
            }
            options.job = v;
        } else {
            // Arguments without dashes end here as well, for there are no positional arguments.
            error = "unknown option '" + arg + "'";
            return std::nullopt;
        }
        // Catches a value attached to a switch, such as --quiet=no, which would otherwise turn the
        // switch on against its wording. It can be tested just after the branches, when it is
        // known whether one of them read the value.
        if (attached && !attachedRead) {
            error = arg + " takes no value";
            return std::nullopt;
        }
    }
    // Runs after the whole line was read, so the order of the options makes no difference. It also
    // has to run before the window's adjustments below: it recognises --clock simulated by
    // wallClock being false, which they overwrite.
    if (!CheckCombination(options, given, error)) return std::nullopt;
    if (options.window) {
        // A window is played by a person: in real time, and in the boot job until it is closed.
        options.wallClock = true;
        // The largest int stands for "until closed". A frame count the player gave is kept, which
        // the set of given options shows even when the number equals the default.
        if (!given.count("--frames")) options.frames = std::numeric_limits<int>::max();
    }
    return options;
}

// Every option given must be one the chosen job reads; one it would ignore is refused, so a run never looks as if
// it honoured it.
bool RunnerOptions::CheckCombination(const RunnerOptions& options, const std::set<std::string>& given,
                                     std::string& error) {
    // The rules run in order and the first one broken writes the message, so where several apply
    // the earlier text is what the user sees. Some later rules also lean on earlier ones having
    // passed.
    const std::string& job = options.job;
    // Asks whether the option was on the command line, not what value it has, so an option given
    // with its default value is judged like one with another value.
    auto has = [&given](const char* option) { return given.count(option) > 0; };
    // Writes the common message and returns false, so that a rule can report and leave in one
    // statement. For --seed with the boot job it reads "--seed is not read by the boot job; "
    // followed by the reason passed in.
    auto notRead = [&](const char* option, const std::string& reader) {
        error = std::string(option) + " is not read by the " + job + " job; " + reader;
        return false;
    };
    // The platform counts here, not whether --platform was given, so the levels pass with an
    // Android default. If both levels were given, the message names the music level.
    if ((options.musicLevel || options.effectLevel) && options.platform != Engine::RuntimePlatform::Android) {
        error = std::string(options.musicLevel ? "--music-level" : "--effect-level") +
                " sets the Android kit's level, and needs --platform android";
        return false;
    }
    // An empty folder can stand for "not given", because the parser refuses an empty --frames-out.
    if ((has("--frames-every") || has("--frame-at")) && options.framesOut.empty()) {
        error = std::string(has("--frames-every") ? "--frames-every" : "--frame-at") +
                " chooses which frames --frames-out writes; it needs --frames-out DIR";
        return false;
    }
    // Reached with both options just when --frames-out was given too; without it the rule above
    // has already answered.
    if (has("--frames-every") && has("--frame-at")) {
        error = "--frames-every and --frame-at each choose the frames written; give one of them";
        return false;
    }
    if (has("--window") && job != "boot" && job != "campaign" && job != "deathmatch")
        return notRead("--window", "only the boot, campaign and deathmatch jobs open a window");
    if (has("--touch") && !has("--window")) {
        error = "--touch makes the window's mouse a finger; it needs --window";
        return false;
    }
    // --clock given while wallClock is false means that simulated was asked for. --clock wall
    // beside --window merely repeats what the window does and is let through.
    if (has("--window") && has("--clock") && !options.wallClock) {
        error = "--window plays on the wall clock; it takes no --clock simulated";
        return false;
    }
    if (has("--quiet"))
        for (const char* option : {"--log-level", "--log-file"})
            if (has(option)) {
                error = std::string(option) +
                        " chooses the log lines written, and --quiet writes none; give one of them";
                return false;
            }
    // After this rule the job is "bake" exactly when --bake was given, and the rules below can go
    // by the job's name alone.
    if (has("--bake") && has("--job")) {
        error = "--job is not read by the bake job; --bake is a job of its own and takes no --job";
        return false;
    }
    // These lists are what ties an option to its jobs. An option that is added to the parser but
    // to none of them would be accepted by all jobs and ignored by those that do not read it.
    for (const char* option : {"--auto-bots", "--frag-limit", "--room", "--map", "--mode", "--bots", "--name"})
        if (has(option) && job != "deathmatch") return notRead(option, "only the deathmatch job reads it");
    for (const char* option : {"--difficulty", "--level", "--local-players", "--boot-delay"})
        if (has(option) && job != "campaign") return notRead(option, "only the campaign job reads it");
    for (const char* option : {"--seed", "--results", "--hud"})
        if (has(option) && job != "campaign" && job != "deathmatch")
            return notRead(option, "only the campaign and deathmatch jobs read it");
    // Two conditions share one message: --through is refused outside the campaign, and also in a
    // campaign without an input script.
    if (has("--through") && (job != "campaign" || !has("--input")))
        return notRead("--through", "only the campaign job's road (--input) reads it");
    // A continued game takes its level and difficulty from the saved slot, so the options that
    // would choose them are refused. Others of the campaign, such as --seed, --results and --hud,
    // stay allowed.
    if (has("--continue")) {
        if (job != "campaign") return notRead("--continue", "only the campaign job reads it");
        // The slot holds the level and the difficulty, and the title's screens offer co-op loads to two players.
        for (const char* option : {"--input", "--through", "--level", "--difficulty"})
            if (has(option)) {
                error = std::string(option) + " is not read by a continued game (--continue): the saved slot " +
                        "chooses the level and the difficulty, and the ending it lands in plays to the title by itself";
                return false;
            }
        // The parser has already limited the number to 1 to 4, so this turns away 3 and 4.
        if (options.localPlayers > 2) {
            error = "--continue takes --local-players 1 or 2: the split-screen menu loads co-op games of two";
            return false;
        }
    }
    if (has("--no-expansion") && job != "boot") return notRead("--no-expansion", "only the boot job reads it");
    // This rule names the jobs that refuse the option, where its neighbours name those that accept
    // it. A new job would therefore be allowed --input unless it is added here.
    if (has("--input") && (job == "deathmatch" || job == "bake" || job == "launcher"))
        return notRead("--input", "only the boot, lifecycle and campaign jobs read it");
    // The campaign and the deathmatch run until their road or match ends, the bake a single frame.
    if (has("--frames") && job != "boot" && job != "lifecycle")
        return notRead("--frames", "only the boot and lifecycle jobs read it");
    // The networked options have a message of their own, which says that both the job and a room
    // are needed. The return below it ends the check for all jobs but the deathmatch, so a rule
    // for another job has to stand above this point.
    if (job != "deathmatch") {
        for (const char* option : {"--host", "--players", "--leave-after", "--room-service", "--relay-port"})
            if (has(option)) return notRead(option, "only a networked deathmatch (--job deathmatch --room NAME) reads it");
        return true;
    }
    // From here on the job is the deathmatch, and an empty room name means an offline match, since
    // the parser refuses an empty --room.
    if (options.roomName.empty())
        for (const char* option : {"--host", "--players", "--leave-after", "--room-service", "--relay-port"})
            if (has(option)) {
                error = std::string(option) + " is not read by an offline deathmatch; it needs --room NAME";
                return false;
            }
    // Offline, the players are named by their place on the device ("Player 1") and the bots by their profiles.
    if (options.roomName.empty() && has("--name")) {
        error = "--name is not read by an offline deathmatch, which names its players by their place (Player 1); "
                "it needs --room NAME";
        return false;
    }
    // The reverse of the offline rules: in a room, the bots' number and the seed are not the
    // command line's to choose. The two options share the loop and the message picks its reason by
    // name.
    if (!options.roomName.empty())
        for (const char* option : {"--bots", "--seed"})
            if (has(option)) {
                error = std::string(option) + " is not read by a networked deathmatch: " +
                        (std::string(option) == "--bots" ? "its players are the processes in the room"
                                                         : "each peer draws its own seed from its place in the room");
                return false;
            }
    // Goes by the option being given, not by its value, so a client that leaves --players out
    // passes although the field holds its default.
    if (has("--players") && !options.host) {
        error = "--players is not read by a client of the room; only the host (--host) waits for its players";
        return false;
    }
    // Stands before the general rule on rooms so that a port given without the relay is answered
    // with a message about the port.
    if (has("--relay-port") && !options.relayRoomService) {
        error = "--relay-port is not read by the in-process room service; it needs --room-service relay";
        return false;
    }
    // The in-process service is what applies when --room-service is left out, so --room by itself
    // is refused here. A networked match that passes this point uses the relay.
    if (!options.roomName.empty() && !options.relayRoomService) {
        error = "--room " + options.roomName +
                " needs --room-service relay: the in-process room service holds this process alone, so no other "
                "process could join its room";
        return false;
    }
    return true;
}
