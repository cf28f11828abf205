// The runner's command line.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"

struct RunnerOptions {
    int frames = 120;
    bool wallClock = false;
    Engine::LogLevel logLevel = Engine::LogLevel::Log;
    std::string job = "boot";
    bool help = false;
    std::string inputFile;  // a timed input script; empty: none
    std::string bakeScene;  // the scene whose navigation grid the bake job bakes
    bool autoBots = false;  // deathmatch: the local player is driven by its bot brain
    int fragLimit = 0;      // deathmatch: the match's frag limit; 0 is the job's own
    std::string roomName;   // deathmatch over the room service: the room to create (--host) or join
    bool host = false;      // deathmatch: this process creates the room and starts the match
    int players = 2;        // deathmatch host: the processes in the room before the match starts
    float leaveAfter = 0;   // deathmatch: seconds of play after which this process leaves; 0: never
    bool census = false;    // print, at the end, how many components of each game type the run made

    bool relayRoomService = false;  // the room service: the in-process one (false) or the relay program's
    int relayPort = 7777;           // the relay's port on 127.0.0.1
    std::filesystem::path assetsFolder = DefaultAssetsFolder();  // the asset root, holding Resources/
    std::filesystem::path dataFolder = DefaultDataFolder();      // the preference store's folder

    // The installed assets beside the executable (../share/shooter/assets from bin/), else the source tree's.
    static std::filesystem::path DefaultAssetsFolder();
    // $XDG_DATA_HOME/shooter, else ~/.local/share/shooter, else "data" in the working folder.
    static std::filesystem::path DefaultDataFolder();

    // Null and an error line when the arguments do not parse.
    static std::optional<RunnerOptions> Parse(const std::vector<std::string>& arguments, std::string& error);
    static const char* Usage();

private:
    // False and an error line when an option given is one the chosen job does not read.
    static bool CheckCombination(const RunnerOptions& options, const std::set<std::string>& given, std::string& error);
};
