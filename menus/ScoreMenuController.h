// ScoreMenuController: fills a local player's score menu during and after a match: up to four rows of name, frags
// and deaths in the score table's order, each with an avatar in the player's colours, the mutant's row marked by
// its own avatar, and the map's name.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

class MenuManager;
class ScoreController;

namespace Engine {
class GuiSprite;
class GuiText;
class MeshRenderer;
class Shader;
class Texture;
class TypeInfo;
}  // namespace Engine

class ScoreMenuController : public Engine::Behaviour {
public:
    static constexpr int NumRows = 4;

    std::vector<Engine::Ref<Engine::GuiText>> _playerNames;  // rows 0 to 3
    std::vector<Engine::Ref<Engine::GuiText>> _fragsText;
    std::vector<Engine::Ref<Engine::GuiText>> _deathsText;
    Engine::Ref<Engine::GuiText> _mapName;
    std::vector<Engine::Ref<Engine::MeshRenderer>> _playerAvatars;
    Engine::Ref<Engine::GuiSprite> _mutantAvatar;  // moved onto the mutant's row
    Engine::Ref<MenuManager> _menuManager;          // its player's row is highlighted
    Engine::Color _mutantPlayer{1, 0, 0, 1};
    Engine::Color _selectedPlayer{0, 1, 1, 1};
    Engine::Color _otherPlayers{1, 1, 1, 1};
    Engine::Ref<Engine::Texture> _defaultAvatarTexture;
    Engine::Ref<Engine::Shader> _customAvatarShader;
    Engine::Ref<Engine::Shader> _defaultAvatarShader;

    // The score menu's announcements: listens to frag changes while it is shown.
    void OnMenuShown();
    void OnMenuHidden();
    void OnScoreChange();
    void UpdateTexts();

    // Whether this controller is listening to the level's score controller now.
    bool isListening() const;

    static const Engine::TypeInfo& Type();

protected:
    void OnDestroy() override;

private:
    void Detach();
    int ManagerPlayerIndex() const;

    // The score controller the listener was attached to, so it is detached from that one even after a new level
    // brought another.
    Engine::Ref<ScoreController> _listeningTo;
};
