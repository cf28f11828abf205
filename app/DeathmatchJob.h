// DeathmatchJob: the runner's bot deathmatch: one scripted player and three bots on "MP01" to the frag limit.
#pragma once

#include <string>

#include "app/RunnerOptions.h"

class DeathmatchJob {
public:
    // Where the match's peers meet. Offline: one device, no room service.
    enum class RoomServiceChoice { Offline };

    struct Settings {
        std::string map = "MP01";
        int numBots = 3;
        int fragLimit = 10;
        bool autoBots = false;          // the local player is driven by its bot brain too
        int maxSimulatedSeconds = 1800;  // a match that has not ended by then has failed
    };

    // What a finished run found.
    struct Result {
        bool started = false;
        bool reachedFragLimit = false;
        int kills = 0;      // deaths at another player's hand, counted as they happened
        int suicides = 0;   // deaths by the player's own hand
        int tableFrags = 0;  // the score table's frags, added up
        int tableDeaths = 0;
        int topFrags = 0;
        float simulatedSeconds = 0;
        bool Consistent() const { return tableFrags == kills - suicides && tableDeaths == kills + suicides; }
    };

    // Boots, starts the match through the title's game starter with the room service chosen, and runs until the
    // match is Playing. False (with a line printed) when it does not get there. The engine is running.
    static bool SetUpMatch(RoomServiceChoice service, const Settings& settings);
    // Plays a match set up by SetUpMatch until it leaves Playing or the time runs out.
    static Result PlayMatch(const Settings& settings);

    // The runner's job: prints the score table; 0 when the frag limit was reached and the table's frags add up
    // to the kills, 1 otherwise. The caller shuts the engine down.
    static int Run(const RunnerOptions& options);
};
