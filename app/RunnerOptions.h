// The runner's command line.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "game/GameSessionTypes.h"

struct RunnerOptions {
    int frames = 120;
    bool wallClock = false;
    Engine::LogLevel logLevel = Engine::LogLevel::Log;
    std::string job = "boot";
    bool help = false;
    bool version = false;   // print the build (the project's version and commit) and run nothing
    std::string inputFile;  // a timed input script; empty: none
    std::string logFile;    // where the log lines go; empty: standard error
    std::string bakeScene;  // the scene whose navigation grid the bake job bakes
    bool autoBots = false;  // deathmatch: the local player is driven by its bot brain
    int fragLimit = 0;      // deathmatch: the match's frag limit; 0 is the job's own
    std::string roomName;   // deathmatch over the room service: the room to create (--host) or join
    bool host = false;      // deathmatch: this process creates the room and starts the match
    int players = 2;        // deathmatch host: the processes in the room before the match starts
    float leaveAfter = 0;   // deathmatch: seconds of play after which this process leaves; 0: never
    bool census = false;    // print, at the end, the components of each game type the run made and its acts
    bool quiet = false;     // no log lines at all: the results alone
    bool hud = false;       // campaign, deathmatch: print the local player's HUD lines as they change
    bool expansionMissing = false;  // boot: the device lacks the expansion content, so the start-up waits
    bool releaseBuild = false;      // the game runs as a non-development build: no development-only paths
    // The device family the game runs on, as the engine reports it: android (the default), ios or desktop.
    Engine::RuntimePlatform platform = Engine::RuntimePlatform::Android;

    // The session's own choices, made through the calls the game's menus make.
    std::string map = "MP01";  // deathmatch: the match map, a multiplayer map of the level metadata
    GameSessionTypes::MultiplayerMode mode = GameSessionTypes::MultiplayerMode::Deathmatch;  // deathmatch
    int bots = 3;                // offline deathmatch: the bots beside the local player (1 to 3)
    GameSessionTypes::Difficulty difficulty = GameSessionTypes::Difficulty::Medium;  // campaign
    std::string level;           // campaign: the level to start at, as the level select does; empty: the first
    int localPlayers = 1;        // campaign: the players sharing the device (2 to 4 play split-screen co-op)
    std::optional<int> seed;     // campaign, offline deathmatch: the random seed the run starts from
    int bootDelay = 0;           // campaign: frames that pass before the game's first scene loads
    std::string name;            // networked deathmatch: the local player's name; empty: the saved one
    std::string resultsFile;     // campaign, deathmatch: where the run's outcome is written as JSON; empty: none
    std::string through;         // campaign road: "credits" demands the whole episode, through the credits
    bool continueGame = false;   // campaign: continue the finished slot of an earlier run (--data) from the title

    bool relayRoomService = false;  // the room service: the in-process one (false) or the relay program's
    int relayPort = 7777;           // the relay's port on 127.0.0.1
    std::string framesOut;       // any job: the folder pictures of the frames are written to; empty: none drawn
    int framesEvery = 0;         // with framesOut: every Nth frame; 0 (and no frameAt): the run's last frame
    std::optional<int> frameAt;  // with framesOut: that frame alone
    std::string audioOut;        // any job: the WAV file the run's mixed sound is written to; empty: none mixed
    std::optional<float> musicLevel;   // the music level the device's kit holds at start, 0 to 1; none: the kit's
    std::optional<float> effectLevel;  // the sound-effect level likewise
    bool window = false;         // boot, campaign, deathmatch: play in a window on the wall clock, with live input
    bool touch = false;          // with window: the mouse is one finger on the touch screen
    int screenWidth = 0;         // --resolution: the engine's screen size; 0 keeps the engine's own
    int screenHeight = 0;
    std::filesystem::path assetsFolder = DefaultAssetsFolder();  // the asset root, holding Resources/
    std::filesystem::path dataFolder = DefaultDataFolder();      // the preference store's folder

    // The installed assets beside the executable (../share/shooter/assets from bin/), else the source tree's.
    static std::filesystem::path DefaultAssetsFolder();
    // $XDG_DATA_HOME/shooter, else ~/.local/share/shooter, else "data" in the working folder.
    static std::filesystem::path DefaultDataFolder();

    // Null and an error line when the arguments do not parse.
    static std::optional<RunnerOptions> Parse(const std::vector<std::string>& arguments, std::string& error);
    // The options, each with what it takes and its default (the asset folder's as this executable finds it).
    static std::string Usage();
    // "game VERSION (commit HASH)", as configured; a build outside a git tree says its commit is unknown.
    static std::string Version();
    // The choices that name content, against the level metadata and the scene files of the engine's asset root:
    // false and an error line when a map or level is unknown or has no scene. The engine is running.
    static bool CheckContent(const RunnerOptions& options, std::string& error);
    // The data folder is a folder this game can make and write a file in (it is made when missing); the reason
    // when it is not. Run before anything is played, so nothing is lost for want of a place to keep it.
    static bool CheckDataFolder(const std::filesystem::path& folder, std::string& error);
    // The text of a mode as the command line writes it: deathmatch, insta-kill or mutant.
    static const char* ModeName(GameSessionTypes::MultiplayerMode mode);
    // The game's name of a difficulty: Easy, Medium, Hard or Nightmare.
    static const char* DifficultyName(GameSessionTypes::Difficulty difficulty);

private:
    // False and an error line when an option given is one the chosen job does not read.
    static bool CheckCombination(const RunnerOptions& options, const std::set<std::string>& given, std::string& error);
};
