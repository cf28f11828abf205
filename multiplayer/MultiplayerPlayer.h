// MultiplayerPlayer: the record of one participant of a networked session.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Argument.h"

// Held by std::shared_ptr: the backend creates and owns the remote participants' records, the session front the
// local one, and everyone else shares them. A participant is known by its record, so two pointers to the same
// record are the same participant. It derives from SharedRecord so that the session messages can carry it.
class MultiplayerPlayer : public Engine::SharedRecord {
public:
    enum class ConnectionState {
        Disconnected = 0,
        Connecting = 1,
        WaitingToJoin = 2,  // in the room, waiting to be admitted into the running match
        Connected = 3,      // taking part in the match
    };

    static constexpr int MaxPlayers = 32;  // player indices are 0 to 31

    MultiplayerPlayer();

    std::string name = "Player";
    // Unique among the participants of one session; its bit in every player mask is 1 << playerIndex.
    int playerIndex = 0;
    ConnectionState state = ConnectionState::Disconnected;

    bool isConnected() const { return state == ConnectionState::Connected; }

    // The participant's bit in a player mask; 0 for an index outside 0 to 31.
    std::uint32_t mask() const { return MaskOf(playerIndex); }
    static std::uint32_t MaskOf(int index);
};
