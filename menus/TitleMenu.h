// TitleMenu: the title scene's menu; so far the walk into the elevator that a new game starts with.
#pragma once

#include <functional>

#include "engine/core/Coroutine.h"
#include "framework/SingletonBehaviour.h"

namespace Engine {
class TypeInfo;
}

class TitleMenu : public SingletonBehaviour<TitleMenu> {
public:
    using Action = std::function<void()>;

    float elevatorAnimationSeconds = 1;  // seconds of game time the walk-in and the closing door take

    // Plays the walk-in (with the second player's model when asked), closes the elevator door, then calls
    // onFinish.
    void PlayEnterElevatorAnimation(Action onFinish, bool includeSecondPlayer);
    bool isPlayingElevatorAnimation() const { return _playing; }
    bool showsSecondPlayer() const { return _secondPlayer; }

    static const Engine::TypeInfo& Type();

protected:
    // The title's music starts with the title.
    void Start() override;

private:
    Engine::Enumerator ElevatorRoutine(Action onFinish);
    Engine::Enumerator ShowMainMenuRoutine();

    bool _playing = false;
    bool _secondPlayer = false;
};
