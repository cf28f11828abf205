// VotingMenuController: the screen of one poll between networked matches: up to three options with a picture and
// a name, a tick under the option each player voted for (the local player's first), a row per session player, a
// status line, the invite button and Disconnect. Votes go through the voting system, which runs the poll.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "multiplayer/Multiplayer.h"

class MenuElement;
class MenuManager;
class MultiplayerPlayer;
class MultiplayerVotingSystem;

namespace Engine {
class GuiText;
class MeshRenderer;
class SceneObject;
class Shader;
class Texture;
class Transform;
class TypeInfo;
}  // namespace Engine

class VotingMenuController : public Engine::Behaviour {
public:
    static constexpr int NumPositions = 3;    // option positions 0, 1 and 2
    static constexpr int NumPlayerRows = 4;   // rows for player indices 0 to 3
    // Real seconds the screen waits for the next match after the map's result before it gives up.
    static constexpr float NextMatchTimeout = 15.0f;

    Engine::Ref<Engine::SceneObject> _playerTickTemplate;  // the local player's tick
    Engine::Ref<Engine::SceneObject> _tickTemplate;        // anyone else's
    int _tickSeparation = 60;  // between neighbouring ticks, in the anchor's local units
    std::vector<Engine::Ref<Engine::Transform>> _tickTransformsOnMap;  // one anchor per option position
    std::vector<Engine::Ref<Engine::MeshRenderer>> playerAvatars;      // session players 0 to 3
    std::vector<Engine::Ref<Engine::GuiText>> _playerNames;
    Engine::Ref<MenuManager> _menuManager;
    Engine::Ref<Engine::GuiText> _status;
    std::vector<Engine::Ref<Engine::MeshRenderer>> _mapImages;  // option positions 0 to 2
    std::vector<Engine::Ref<Engine::GuiText>> _mapNames;
    Engine::Ref<Engine::Shader> _defaultAvatarShader;
    Engine::Ref<Engine::Shader> _customAvatarShader;
    Engine::Ref<Engine::Texture> _defaultAvatarTexture;
    Engine::Ref<MenuElement> _inviteButton;

    // Buttons.
    void Map0Selected() { CastVote(0); }
    void Map1Selected() { CastVote(1); }
    void Map2Selected() { CastVote(2); }
    void DisconnectPressed();

    // Called by the voting system.
    void ResetTicks();
    void StartMapVote();

    void MapSelectedBy(int playerIndex, int position);
    void SetAvatar(int playerIndex, Engine::Texture* texture);
    void FinishPoll();
    int numberOfMaps() const { return static_cast<int>(_tickTransformsOnMap.size()); }

    // The voting system's events.
    void OnMultiplayerVoteCast(int playerIndex, int position) { MapSelectedBy(playerIndex, position); }
    void OnMultiplayerVoteResults(int result);
    void OnMultiplayerVotingOptionsSet(const std::vector<int>& options);
    void OnMultiplayerVoteRefused(int result);

    // Messages.
    void OnMenuShown();
    void OnMultiplayerDisconnected(Multiplayer::Error error);
    void OnMultiplayerPlayerLeft(std::shared_ptr<MultiplayerPlayer> player);

    // What the screen shows, for the runner and the tests: the votes (player index to position), the tick object
    // of a player, the options.
    const std::optional<std::map<int, int>>& shownVotes() const { return _playerToSelectedMap; }
    Engine::SceneObject* TickOf(int playerIndex) const;
    const std::vector<int>& votingOptions() const { return _votingOptions; }

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void CastVote(int position);
    void RefreshVoteButton(int position);
    void RefreshTicks();
    void DestroyTicks();
    void UpdateStatusAndPlayers();
    void Attach(MultiplayerVotingSystem& voting);
    void DetachVotes(MultiplayerVotingSystem& voting);
    bool ValidVote(int playerIndex, int position) const;
    void TakeTheWayOut();
    void ShowUnknownMapError();
    bool IsCurrentMenu() const;

    std::optional<std::map<int, int>> _playerToSelectedMap;                    // null until shown
    std::optional<std::map<int, Engine::Ref<Engine::SceneObject>>> _playerToTickObject;
    std::vector<int> _votingOptions;
    Engine::Ref<MultiplayerVotingSystem> _attachedTo;
    float _resultHeldAt = -1;  // real time of the map's result while the next match is awaited; -1 when not
    bool _errorShown = false;
};
