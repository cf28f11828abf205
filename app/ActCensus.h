// ActCensus: the runner's census of acts, beside its census of types: what the game's enemies, turrets, the boss
// and the menus did in a run, one line per act the shipped game can meet, 0 for those the run did not meet:
// "census: act KIND TYPE NAME COUNT".
#pragma once

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>

class ActCensus {
public:
    // Every act the shipped content can meet, by kind and type, then name.
    struct Universe {
        std::set<std::string> enemyTemplates;  // the root names of the enemy templates the levels can place
        std::map<std::string, std::map<std::string, std::set<std::string>>> acts;  // kind -> type -> names
    };

    // Reads the universe from the asset folder and starts counting the acts of the run.
    static void Start(const std::filesystem::path& assetsFolder);
    // One line per act of the universe and per act met beyond it, sorted; then stops counting.
    static void Print(std::FILE* out);

    // Read from the shipped files through the game's type tables: the scenes (Scenes/*.json) and the templates
    // under Resources/ they reference.
    static Universe Read(const std::filesystem::path& assetsFolder);
};
