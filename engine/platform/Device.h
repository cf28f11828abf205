// The device facts the start-up and quitting rely on: whether the expansion content is installed (it provides the
// marker resource the start-up scene polls for) and the player activity, whose "moveTaskToBack" sends the game to
// the background. Both are stand-ins a test or the runner sets; a new engine starts with the content present.
#pragma once

#include "engine/core/Event.h"

namespace Engine {

class World;

class ExpansionContent {
public:
    // The text resource the content brings with it.
    static constexpr const char* MarkerPath = "DownloadCheck";

    // Present by default. Content that is present is mounted at the start of the next frame, so a run that wants it
    // missing says so before its first frame; setting it present later mounts it then, as a finished download
    // would. Once mounted it stays for the rest of the run.
    static bool present();
    static void present(bool value);
    // Whether the marker resource can be loaded now.
    static bool mounted();

private:
    friend void StartPlatform(World& world);
    static void MountIfPresent();
};

class PlayerActivity {
public:
    // The engine's Android player activity class and its static field holding the running activity.
    static constexpr const char* ClassName = "engine.player.PlayerActivity";
    static constexpr const char* CurrentActivityField = "currentActivity";

    // How often the activity was asked to move its task to the back, and whether it is there now.
    static int backgroundRequests();
    static bool inBackground();
    // Raised on each request, after it was recorded.
    static Event<>& movedToBackground();

    // The platform's own moves: the task goes to the back (as "moveTaskToBack(true)" does) and the player brings it
    // to the front again. At the start of the next frame every active scene object hears "OnApplicationPause",
    // true for the move to the back and false for the return, in the order they happened. A return while the game
    // is in front changes nothing; a move to the back while it is there is counted and raised but pauses nothing.
    static void MoveToBack();
    static void ReturnToFront();

private:
    friend void StartPlatform(World& world);
    static void Install();
    static void DeliverPauses();
};

// The platform area's start: the activity in its static field, the content mounted each frame while it is due.
void StartPlatform(World& world);

}  // namespace Engine
