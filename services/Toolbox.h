// Toolbox: small device calls; Quit sends the game to the background on Android while its process keeps running.
#pragma once

class Toolbox {
public:
    // On Android, asks the running player activity to move its task to the back; elsewhere, or with no activity
    // to ask, quits the application.
    static void Quit();
};
