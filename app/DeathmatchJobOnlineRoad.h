// DeathmatchJobOnlineRoad: a networked peer's way into its match through the title's online menus, by pad as a
// player goes: Multiplayer on the main menu, Online on the hub, then Create room (the host) or Join room (the
// others) on the online menu, the room code typed into its box and Go. In the room's voting screen it votes for the
// wanted mode and then the wanted map when they are offered (else the first option); the host presses Start once
// every player it waits for is in and has voted, for each poll. One press a frame at most, each let go the next
// frame, and nothing while a menu change runs.
#pragma once

#include <string>
#include <vector>

#include "engine/input/GamepadDevices.h"

class DeathmatchJobOnlineRoad {
public:
    struct Settings {
        std::string roomCode;
        bool host = false;
        int players = 2;       // the host: the players it waits for before it starts
        int wantedMode = 0;    // an index into the game modes of the mode poll's source
        int wantedMap = 0;     // an index into the level data's multiplayer maps
    };

    explicit DeathmatchJobOnlineRoad(Settings settings) : _settings(std::move(settings)) {}

    // One frame's input; true from the frame the match begins to load.
    bool Frame();
    // Lets the pad go once the match is in: play reads the bot brain.
    void Leave();
    // Why the road cannot go on, in one line: a failure the menus showed, or a screen without the item it needs.
    const std::string& lost() const { return _lost; }
    // Whether the room service has answered at all while the road went: its client connected once.
    bool serviceAnswered() const { return _serviceAnswered; }
    // The names of the room's members now, cleaned of markup, for the report of a room that never filled.
    static std::vector<std::string> PlayersPresent();

    // The cause a failure dialog of the online menus names, as a line says it.
    static std::string DialogCause(const std::string& dialogKey, const std::string& roomCode);

private:
    using Button = Engine::GamepadDeviceButton;
    void Press(Button button);
    // The option the local player wants in the open poll, and whether that poll's options are all in.
    int WantedPosition(bool& optionsComplete) const;

    Settings _settings;
    Engine::GamepadDeviceId _pad{};
    bool _attached = false;
    bool _held = false;
    Button _heldButton = Button::Action1;
    bool _asked = false;      // Go was pressed: the room is on its way
    int _startsPressed = 0;   // the host's Start presses: one for the mode poll, one for the map poll
    int _voteFrame = -1;      // the frame of the last vote pressed
    bool _started = false;    // the match has begun to load
    bool _serviceAnswered = false;
    std::string _lost;
};
