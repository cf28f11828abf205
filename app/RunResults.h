// RunResults: a run's outcome as JSON for scripts (--results FILE): a match's players and scores, a campaign's
// levels; the field names are listed in the README and kept stable.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class RunResults {
public:
    struct MatchPlayer {
        std::string name;
        int frags = 0;   // the score table's frags: the player's score
        int deaths = 0;  // the score table's deaths
        int kills = 0;   // other players this one killed, counted as they died
        bool local = false;  // played on this device (a human or one of its bots)
    };
    struct Match {
        std::string mode;  // deathmatch, insta-kill or mutant
        std::string map;
        int fragLimit = 0;
        bool networked = false;
        bool endedAtFragLimit = false;  // the match left play with a player at the frag limit
        float gameSeconds = 0;          // seconds of game time in play
        std::vector<MatchPlayer> players;  // in the score table's order, the leader first
    };
    struct Level {
        std::string level;      // the level's scene name
        bool finished = false;  // the level ended (every player in the exit); false: the run stopped in it
        int kills = 0;          // enemies the local players killed
        int enemies = 0;        // enemies the level holds
        int items = 0;          // items the local players found
        int itemsInLevel = 0;
        int secrets = 0;        // secrets found
        int secretsInLevel = 0;
        float seconds = 0;      // seconds of game time since the level started
    };
    struct Campaign {
        std::string difficulty;  // Easy, Medium, Hard or Nightmare
        int localPlayers = 1;
        std::vector<Level> levels;  // in the order played
    };

    // The document: the job, "outcome" ("passed" or "failed", as the exit code says), then the run's own fields.
    static std::string ToJson(const Match& match, bool passed);
    static std::string ToJson(const Campaign& campaign, bool passed);

    // Writes the text beside the file under a temporary name, then renames it over the file, so a reader never
    // sees half a document. False and a reason when it cannot.
    static bool WriteAtomically(const std::filesystem::path& file, const std::string& text, std::string& error);
};
