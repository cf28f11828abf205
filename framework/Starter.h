// Starter: the boot component of the first scene; it keeps itself, records the native screen size and loads the
// main menu.
#pragma once

#include "engine/core/Behaviour.h"

namespace Engine {
class TypeInfo;
}

class Starter : public Engine::Behaviour {
public:
    static constexpr const char* MainMenuScene = "MainMenu";

    // The screen's size in pixels at start-up; 0 until the start-up routine has run.
    static inline int nativeScreenWidth = 0;
    static inline int nativeScreenHeight = 0;

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;

private:
    Engine::Enumerator StartRoutine();
};
