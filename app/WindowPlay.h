// WindowPlay: the runner's window (--window). Opens the game's window on the run's render device, shows each frame
// at the display's pace, feeds the window's input to the engine for the next frame, stops the run as SIGINT does
// when the window is closed, and says where the local player stands and what its weapon holds.
#pragma once

#include <cstdio>
#include <string>

#include "app/RunnerOptions.h"

class WindowPlay {
public:
    // With --window: the window takes over the render device's context (FrameOutput::Start made it) and follows
    // the frames. False with the reason when it cannot. Without --window, a wall-clock run is paced at the target
    // frame rate instead.
    static bool Start(const RunnerOptions& options, std::string& error);
    // Lets the window go, after a last line on the local player. Before the engine shuts down; harmless without
    // Start.
    static void Finish(std::FILE* out);
    static bool open();
    // A local player is in the level (its line is printed at the end).
    static bool playerInPlay();

    // "window: <scene>: <when>, the player at (x, y, z) m facing D degrees, <weapon> ammo N" for local player 0, or
    // false when there is none.
    static bool PrintPlayer(std::FILE* out, const char* when);
};
