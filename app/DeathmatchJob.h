// DeathmatchJob: the runner's bot deathmatch: one scripted player and its bots on a map to the frag limit, or a
// networked match of one process a peer.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/RunnerOptions.h"
#include "game/GameSessionTypes.h"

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
        GameSessionTypes::MultiplayerMode mode = GameSessionTypes::MultiplayerMode::Deathmatch;
        int numBots = 3;
        int fragLimit = 10;
        std::optional<int> seed;        // offline: the random seed the match starts from
        std::string name;               // networked: the local player's name; empty: the saved one
        bool autoBots = false;          // the local player is driven by its bot brain too
        int maxSimulatedSeconds = 1800;  // a match that has not ended by then has failed
        std::string roomName;            // networked: the room to create or join
        bool host = false;               // networked: this peer creates the room and starts the match
        int players = 2;                 // networked host: the peers in the room before the match starts
        float leaveAfter = 0;            // networked: seconds of play after which this peer leaves; 0: never
        int waitWallSeconds = 60;        // networked: the wall time the room and the match's start may take
        std::string relayAddress;        // networked over the relay: its host:port, named when it does not answer
        int roomFragLimit = 0;           // networked: the runner's frag limit in place of the room's; 0 keeps it
    };

    // One row of the score table beside what the witnesses saw of that player.
    struct Row {
        std::string name;
        int index = -1;      // the participant's index in the session, else its local number
        bool local = false;  // a player of this device (a human or one of its bots)
        int frags = 0;       // the table's
        int deaths = 0;      // the table's
        int kills = 0;       // other players this one was seen to kill
        int suicides = 0;    // its deaths by its own hand, seen
        int deathsSeen = 0;  // its deaths at any player's hand, seen
        // Its deaths seen whose killer this peer did not know (most often a player who left while its shot was in
        // flight): the host's table may count them, this peer's own scoring cannot.
        int deathsByLeavers = 0;
    };

    // What a finished run found.
    struct Result {
        bool started = false;
        bool leftPlay = false;          // the match left Playing (it did not run out of time)
        bool reachedFragLimit = false;  // it left Playing with a row at the frag limit
        bool left = false;  // this peer left the match on purpose (--leave-after)
        bool stopped = false;  // a signal stopped the run while the match was in play
        bool serviceLost = false;  // the room service went away mid-match: the run ends with the results so far
        bool fragsByKills = true;  // every kill scores a frag (not in mutant, where only the mutant's do)
        int kills = 0;      // deaths at another player's hand, counted as they happened
        int suicides = 0;   // deaths by the player's own hand
        int tableFrags = 0;  // the score table's frags, added up
        int tableDeaths = 0;
        int topFrags = 0;
        float simulatedSeconds = 0;
        int playersSeen = 0;  // the most player objects, this device's and the peers' copies, present at once
        std::vector<Row> rows;  // the score table, the leader first
        // The table against the deaths seen: each row's deaths are its deaths seen, and its frags its kills less
        // its suicides (in mutant at most that).
        bool Consistent() const;
    };

    // Boots, reaches the match through the title's menus by pad (offline the bot match's, networked the online
    // menus and the room's vote) with the room service chosen, and runs until the match is Playing. False (with a line printed) when it does not get there. The engine is running.
    static bool SetUpMatch(RoomServiceChoice service, const Settings& settings);
    // Plays a match set up by SetUpMatch until it leaves Playing or the time runs out.
    static Result PlayMatch(const Settings& settings);
    // Reads the score table into the result, beside the deaths seen so far; PlayMatch does at its end, and a
    // networked run again once the host's last scores have arrived.
    static void ReadTable(Result& result, const Settings& settings);
    // Whether a process's match passed: it left play at the frag limit and its table adds up to the kills seen.
    // False with the reason otherwise. A peer that left on purpose is judged by none of it.
    static bool Passed(const Result& result, const Settings& settings, std::string& reason);

    // The random seed of the peer with the participant index: distinct for every index and from a fresh engine's.
    static int PeerSeed(int playerIndex) { return 1 + playerIndex; }

    // The runner's job: prints each kill as it happens and the score table; 0 when the match passed, 1 otherwise
    // (2 when a choice names content the asset folder lacks). The caller shuts the engine down.
    static int Run(const RunnerOptions& options);
};
