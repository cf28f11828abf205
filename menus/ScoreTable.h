// ScoreTable: a plain table of the sorted scores in three text columns (names, kills, deaths) under coloured
// headings, the local player's lines highlighted; shown and hidden through its own operations.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

class ScoreController;

namespace Engine {
class GuiText;
class TypeInfo;
}  // namespace Engine

class ScoreTable : public Engine::Behaviour {
public:
    Engine::Ref<Engine::GuiText> _playerNames;
    Engine::Ref<Engine::GuiText> _playerKills;  // the frags
    Engine::Ref<Engine::GuiText> _playerDeaths;
    Engine::Color _headingColor{1, 0, 0, 1};
    Engine::Color _localPlayerColor{0, 1, 1, 1};
    Engine::Color _otherPlayerColor{1, 1, 1, 1};

    int playerIndex() const { return _playerIndex; }
    void playerIndex(int value) { _playerIndex = value; }

    void Show();
    void Hide();
    void OnScoreChange();
    void UpdateTexts();

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Attach();
    void Detach();

    int _playerIndex = 0;
    // The score controller listened to: a table on the menus outlives a level's controller, so a showing in the
    // next level listens to that level's one.
    Engine::Ref<ScoreController> _listeningTo;
};
