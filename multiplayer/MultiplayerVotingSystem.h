// MultiplayerVotingSystem: the mode poll and map poll between networked matches: the host draws three options,
// collects one vote per participant, relays each vote and ends the poll; the winner picks the next mode or map.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "framework/SingletonBehaviour.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerSerializable.h"
#include "multiplayer/MultiplayerView.h"

class MultiplayerPlayer;
class VotingMenuController;

namespace Engine {
class TypeInfo;
}

// Peers are checked on every call: host-only calls are taken only from the current host, a vote reaches the host
// only from the voter itself (and a client only from the host), and every option, position and mode is
// range-checked against the metadata before it is stored or acted on.
class MultiplayerVotingSystem : public SingletonBehaviour<MultiplayerVotingSystem>, public MultiplayerSerializable {
public:
    static constexpr int NumOptions = 3;
    static constexpr float PollTimeoutDuration = 3.0f;      // seconds
    static constexpr float OverallTimeoutDuration = 30.0f;  // seconds
    static constexpr float AutoVoteDelay = 3.0f;            // seconds of scaled time
    static constexpr int LobbyFragLimit = 15;

    Engine::Event<int, int> onVoteCasted;                    // (player index, position)
    Engine::Event<int> onVotingResults;                      // the winning option
    Engine::Event<const std::vector<int>&> onVotingOptionsSet;
    // A result from the host that names no option this peer knows: the next match cannot be followed.
    Engine::Event<int> onVotingResultRefused;

    bool pollIsOpen() const { return _pollIsOpen; }
    void pollIsOpen(bool value) { _pollIsOpen = value; }
    bool isMapPoll() const { return _isMapPoll; }
    void isMapPoll(bool value) { _isMapPoll = value; }
    float pollTimeoutRemaining() const { return _pollTimeoutRemaining; }
    float overallTimeoutRemaining() const { return _overallTimeoutRemaining; }

    // Begins a poll on this peer: the host draws the options and tells the others; a client asks the host for
    // the mode and the poll's state.
    void BeginPoll();
    // The local player's vote, a position in the options.
    void CastVote(int vote);
    // Host only: tallies the votes, tells the others the winning option and acts on it.
    void EndPoll();

    const std::vector<int>& GetVotingOptions() const { return _votingOptions; }
    const std::map<int, int>& GetVotes() const { return _votes; }
    bool anyVoteCasted() const;
    bool myVoteCasted() const;
    bool allVotesCasted() const;
    std::string GetStatusString() const { return {}; }

    // How many options the poll of that kind draws from: the multiplayer maps or the game modes.
    static int SourceLength(bool mapPoll);
    // Of positions 0 .. numOptions - 1 and the votes, the winning position: the most voted one, ties and an empty
    // poll settled with the engine's random generator. Votes outside the options do not count.
    static int TallyWinner(const std::map<int, int>& votes, int numOptions);

    // Remote calls, in their wire order.
    void OnRemoteVote(std::shared_ptr<MultiplayerPlayer> voter, int vote);
    void OnRemoteSetPollMode(bool mapPoll);
    void OnRemoteClearVotingOptions();
    void OnRemoteAddVotingOption(int option);
    void OnRemoteVotingOptionsSet();
    void SetMultiplayerMode(int mode);
    void SendMulitplayerMode(std::shared_ptr<MultiplayerPlayer> asker);
    void OnRemoteBeginPoll();
    void OnRemoteSendPollState(std::shared_ptr<MultiplayerPlayer> asker);
    void OnRemotePollEnded(int winningOption);

    // Session messages.
    void OnMultiplayerPlayerJoined(std::shared_ptr<MultiplayerPlayer> player);
    void OnMultiplayerPlayerLeft(std::shared_ptr<MultiplayerPlayer> player);
    void OnMultiplayerHostMigrated(std::shared_ptr<MultiplayerPlayer> newHost);
    void OnMultiplayerDisconnected(Multiplayer::Error error);

    // The view's state: the two timers.
    void OnSerializeMultiplayerView(MultiplayerBuffer& buffer) override;

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Update() override;

private:
    // Host only: draws up to three distinct options of the poll's source and raises onVotingOptionsSet.
    void DrawVotingOptions();
    void RecordVote(int playerIndex, int vote);
    void ActOnResult(int winningOption);
    void SendVote(const std::shared_ptr<MultiplayerPlayer>& voter, int vote,
                  const std::shared_ptr<MultiplayerPlayer>& target);
    Engine::Enumerator AutoVoteRoutine();
    // The running call came from the session's current host; otherwise refused with one line.
    static bool FromHost(const char* call);
    static bool FromSelf(const std::shared_ptr<MultiplayerPlayer>& named, const char* call);
    static int LocalIndex();
    // Local player 0's vote screen, once the menus have one.
    static VotingMenuController* FirstVoteScreen();
    MultiplayerView* view() const { return _view.get(); }

    bool _pollIsOpen = false;
    bool _isMapPoll = false;
    Engine::Ref<MultiplayerView> _view;
    std::map<int, int> _votes;  // player index -> position
    std::vector<int> _votingOptions;
    float _pollTimeoutRemaining = PollTimeoutDuration;
    float _overallTimeoutRemaining = OverallTimeoutDuration;
};
