// LevelSelectController: a one-button level start: the first single-player slot, the loading screen, then the level.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"

class Menu;

namespace Engine {
class TypeInfo;
}

class LevelSelectController : public Engine::Behaviour {
public:
    static constexpr const char* FirstLevel = "Level1";

    Engine::Ref<Menu> _levelSelectMenu;
    bool isLoading = false;  // from the press until the level's load has begun

    void OnLevelSelected();
    void LoadRoutine(std::string levelName);

    static const Engine::TypeInfo& Type();
};
