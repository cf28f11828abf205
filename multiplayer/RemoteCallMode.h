// RemoteCallMode: how a remote call by mode is addressed.
#pragma once

enum class RemoteCallMode {
    Server = 0,  // the host
    Others = 1,  // every other participant
    All = 2,     // every participant, this peer included
};
