// The participant record.
#include "multiplayer/MultiplayerPlayer.h"

#include "multiplayer/MultiplayerLog.h"

MultiplayerPlayer::MultiplayerPlayer() {
    MultiplayerLog::LogDebug("MultiplayerPlayer object was created: constructor called");
}

std::uint32_t MultiplayerPlayer::MaskOf(int index) {
    // A shift by 32 or more is undefined, and indices can come from a peer.
    if (index < 0 || index >= MaxPlayers) return 0;
    return std::uint32_t{1} << index;
}
