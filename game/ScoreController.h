// ScoreController: every participant's score for the running game; the frag limit, the kill feed and the
// frags-left warnings of a match, and the exchange that keeps the clients' tables equal to the host's.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "framework/SingletonBehaviour.h"
#include "game/PlayerScore.h"

class MultiplayerPlayer;
class MultiplayerView;
class Weapon;
struct PlayerInfo;

namespace Engine {
class TypeInfo;
}

class ScoreController : public SingletonBehaviour<ScoreController> {
public:
    static constexpr int NoFragsLeftReported = 4;
    static constexpr int FragsLeftWarnings = 3;  // 3, 2 and 1 are each announced once

    Engine::Event<> onFragScoreChange;
    float comboKillTime = 5;    // seconds of play time
    float multiKillTime = 0.1f;  // seconds
    int secretsFound = 0;
    int fragsLeftReported = NoFragsLeftReported;

    void PlayerJoined(std::shared_ptr<PlayerInfo> player);
    // Removes the participant's row, unless the match is over (finishing or showing its scores).
    void PlayerLeft(const std::shared_ptr<PlayerInfo>& player);
    std::shared_ptr<PlayerScore> GetScore(const std::shared_ptr<PlayerInfo>& player) const;
    std::vector<std::shared_ptr<PlayerScore>> GetSortedScores() const;
    bool ValidPlayer(const std::shared_ptr<PlayerInfo>& playerInfo) const;
    std::string GetWinnerName() const;
    void ResetScores();

    void ScoreKill(const std::shared_ptr<PlayerInfo>& killer, const std::shared_ptr<PlayerInfo>& victim,
                   const Weapon* killedWith);
    void ScoreEnemyKill(const std::shared_ptr<PlayerInfo>& killer);
    void ScoreItemFound(const std::shared_ptr<PlayerInfo>& finder);
    void ScoreComboAchived(const std::shared_ptr<PlayerInfo>& achiever, int comboCount);
    void ScoreMutilAchived(const std::shared_ptr<PlayerInfo>& achiever, int multiCount);
    void ScoreSecretFound();
    void FireScoreChange(const std::shared_ptr<PlayerInfo>& playerInfo);

    // The HUD's colour markup of a colour, as in "RGBA(1.000, 0.922, 0.016, 1.000)".
    static std::string ColourTag(const Engine::Color& colour);
    // The text with every `from` replaced by `to`.
    static std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);

    // A client's frag and death counts follow the host's. Another peer may send only its own participant's counts,
    // only to the host and only once after a host hand-over (when every peer sends its own to complete the new
    // host's table); the new host keeps its own count of a participant it has already scored since then.
    void ReceiveScore(std::shared_ptr<MultiplayerPlayer> player, int frags, int deaths);
    // The asker must be the sender.
    void OnRemoteScoresRequest(std::shared_ptr<MultiplayerPlayer> player);
    void RequestScores();
    void SendScoresToPlayer(const std::shared_ptr<MultiplayerPlayer>& target);
    void SendScoresToAllPlayers();
    void SendMyScoresToAllPlayers();
    void OnMultiplayerPlayerJoined(std::shared_ptr<MultiplayerPlayer> newPlayer);
    void OnMultiplayerHostMigrated(std::shared_ptr<MultiplayerPlayer> newHost);

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;

private:
    std::shared_ptr<PlayerScore> Find(const PlayerInfo* player) const;
    std::shared_ptr<PlayerScore> Find(const MultiplayerPlayer* player) const;
    void SendScore(const PlayerScore& score, const std::shared_ptr<MultiplayerPlayer>& target);
    void AnnounceFragsLeft(const PlayerScore& killerScore);
    void ShowKillFeed(const std::shared_ptr<PlayerInfo>& killer, const std::shared_ptr<PlayerInfo>& victim,
                      const Weapon* killedWith);

    // In the order the participants were added.
    std::vector<std::pair<std::shared_ptr<PlayerInfo>, std::shared_ptr<PlayerScore>>> _playerScores;
    Engine::Ref<MultiplayerView> _multiplayerView;
    void NoteCounted(const PlayerScore& score);

    // Participant indices whose own counts are still due after the last host hand-over.
    std::set<int> _ownScoresDue;
    // Participant indices this peer, as host, has scored a kill or death of since the last hand-over.
    std::set<int> _countedSinceHandOver;
};
