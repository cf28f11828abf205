// DeathmatchJob: the runner's bot deathmatch: one scripted player and three bots on "MP01" to the frag limit.
#pragma once

#include <string>

#include "app/RunnerOptions.h"

class DeathmatchJob {
public:
    // Where the match's peers meet. Offline: one device, no room service. Room: the installed room service (the
    // relay's client under --room-service relay), one process a peer.
    enum class RoomServiceChoice { Offline, Room };

    // A networked match runs on the simulated clock, paced to at most this many frames a wall second (four times
    // real time at 60 frames a second), and the backend services the room client every frame: the relay hears
    // from each process every 4 ms or so, far inside its silence timeout, and the peers' sync records arrive a few
    // frames late, well inside the late window.
    static constexpr int NetworkedFramesPerWallSecond = 240;

    struct Settings {
        std::string map = "MP01";
        int numBots = 3;
        int fragLimit = 10;
        bool autoBots = false;          // the local player is driven by its bot brain too
        int maxSimulatedSeconds = 1800;  // a match that has not ended by then has failed
        std::string roomName;            // networked: the room to create or join
        bool host = false;               // networked: this peer creates the room and starts the match
        int players = 2;                 // networked host: the peers in the room before the match starts
        float leaveAfter = 0;            // networked: seconds of play after which this peer leaves; 0: never
        int waitWallSeconds = 60;        // networked: the wall time the room and the match's start may take
        std::string relayAddress;        // networked over the relay: its host:port, named when it does not answer
    };

    // What a finished run found.
    struct Result {
        bool started = false;
        bool reachedFragLimit = false;
        bool left = false;  // this peer left the match on purpose (--leave-after)
        int kills = 0;      // deaths at another player's hand, counted as they happened
        int suicides = 0;   // deaths by the player's own hand
        int tableFrags = 0;  // the score table's frags, added up
        int tableDeaths = 0;
        int topFrags = 0;
        float simulatedSeconds = 0;
        int playersSeen = 0;  // the most player objects, this device's and the peers' copies, present at once
        bool Consistent() const { return tableFrags == kills - suicides && tableDeaths == kills + suicides; }
    };

    // Boots, starts the match through the title's game starter with the room service chosen, and runs until the
    // match is Playing. False (with a line printed) when it does not get there. The engine is running.
    static bool SetUpMatch(RoomServiceChoice service, const Settings& settings);
    // Plays a match set up by SetUpMatch until it leaves Playing or the time runs out.
    static Result PlayMatch(const Settings& settings);

    // The random seed of the peer with the participant index: distinct for every index and from a fresh engine's.
    static int PeerSeed(int playerIndex) { return 1 + playerIndex; }

    // The runner's job: prints the score table; 0 when the frag limit was reached and the table's frags add up
    // to the kills, 1 otherwise. The caller shuts the engine down.
    static int Run(const RunnerOptions& options);
};
