// The reason given with a disconnection (Multiplayer::Error), apart from the session front so that menus and the
// game session can name it cheaply.
#pragma once

enum class MultiplayerError {
    NoError = 0,
    FailedToConnect = 1,
    ConnectionLost = 2,
    NetworkUnavailable = 3,
    FailedToAuthenticate = 4,
    RoomAlreadyExists = 5,
    TooManyConnected = 6,
    RoomDoesntExist = 7,
};
