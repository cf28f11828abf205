// TitleReport: what a player would see of the title once the game has booted, read from the game's own objects:
// the scene, its first line of text in the current language, each local player's menu on screen with its title, and
// the music playing; or, while the start-up scene still waits for the expansion content, the message it shows.
#pragma once

#include <cstdio>

class TitleReport {
public:
    // Writes the report's lines, each led by "title: ", to `out`; false when the title is not up.
    static bool Print(std::FILE* out);
    // Writes, led by "boot: ", whether the start-up scene is still waiting for the expansion content and the message
    // it shows; true when it is waiting with its message on screen.
    static bool PrintStartUpWait(std::FILE* out);
};
