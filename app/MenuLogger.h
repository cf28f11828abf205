// MenuLogger: the runner's line for each change of what a local player's menus show: "menu: <from> -> <to>", each
// side the shown menu and its highlighted item ("MainMenu/LoadGame"), or "none" with no menu shown. Logged at the
// log level, so it shows at the default level in every job.
#pragma once

#include <cstdio>
#include <map>
#include <string>

class MenuLogger {
public:
    // Follows the menus every frame of the running engine (its hooks go with it); the lines go to the log only.
    static void Follow();
    // What player `playerIndex`'s menus show now, as the lines write it.
    static std::string Describe(int playerIndex);
    // Logs a line for each player whose menus changed since the last call.
    static void Check();
    // Also prints each line to `results` (whatever the log level), for a job whose results show the screens it
    // passed; null stops it.
    static void PrintTo(std::FILE* results) { printed() = results; }

private:
    static std::map<int, std::string>& shown();
    static std::FILE*& printed();
};
