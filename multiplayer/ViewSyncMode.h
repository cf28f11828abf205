// ViewSyncMode: how a networked view sends its observed state.
#pragma once

enum class ViewSyncMode {
    Off = 0,                // no sync packets
    ReliableOnChange = 1,   // reliable; a packet equal to the last one sent to the same players is skipped
    Unreliable = 2,         // unreliable, with a frame number; late frames are dropped
    UnreliableNoFrame = 3,  // unreliable, without a frame number
};
