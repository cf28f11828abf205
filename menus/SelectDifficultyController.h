// SelectDifficultyController: the difficulty screen of a new game: the four difficulties, the picture of the chosen
// one, and the start, which asks first for Nightmare.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/GameSessionTypes.h"

class GameStarter;
class Menu;
class MenuElement;
class MultiplayMenuController;
class SelectSlotController;

namespace Engine {
class GuiSprite;
class Material;
class TypeInfo;
}  // namespace Engine

class SelectDifficultyController : public Engine::Behaviour {
public:
    using Difficulty = GameSessionTypes::Difficulty;

    Engine::Ref<GameStarter> _gameStarter;
    Engine::Ref<Engine::GuiSprite> difficultySprite;         // its renderer's material is swapped
    std::vector<Engine::Ref<Engine::Material>> difficultyFaces;  // by difficulty
    Engine::Ref<MultiplayMenuController> _multiplayerMenuController;
    Engine::Ref<Menu> _selectDifficultyMenu;
    Engine::Ref<SelectSlotController> _slotController;
    std::vector<Engine::Ref<MenuElement>> _difficultyButtons;  // by difficulty

    Difficulty selectedDifficulty() const { return _selectedDifficulty; }
    void selectedDifficulty(Difficulty value) { _selectedDifficulty = value; }

    void SelectDifficulty(Difficulty difficulty);
    void SelectDifficulty0() { SelectDifficulty(Difficulty::Easy); }
    void SelectDifficulty1() { SelectDifficulty(Difficulty::Medium); }
    void SelectDifficulty2() { SelectDifficulty(Difficulty::Hard); }
    void SelectDifficulty3() { SelectDifficulty(Difficulty::Nightmare); }
    // Asks first when Nightmare was chosen on the way from the slot menu.
    void StartGame();
    void StartNewGame();

    static const Engine::TypeInfo& Type();

protected:
    void Start() override { SelectDifficulty(Difficulty::Medium); }

private:
    Difficulty _selectedDifficulty = Difficulty::Medium;
};
