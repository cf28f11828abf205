// TitleMenu: the title scene's controller: it sets the scene up, starts the menu music, opens the main menu (the
// menu manager's pause menu) on local player 0's manager, plays the model's idle clips every 10 to 15 seconds,
// answers multiplayer invitations and plays the walk into the elevator before a game starts.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "framework/GameTimer.h"
#include "framework/SingletonBehaviour.h"
#include "player/PlayerColours.h"

class Door;
class Menu;
class MenuManager;
class SelectSlotController;
class SoundLibrary;

namespace Engine {
class Animation;
class AnimationClip;
class Material;
class SceneObject;
class TypeInfo;
}  // namespace Engine

class TitleMenu : public SingletonBehaviour<TitleMenu> {
public:
    using Action = std::function<void()>;

    Engine::Ref<Engine::Animation> _playerModelAnimation;
    Engine::Ref<Engine::Animation> _player2ModelAnimation;  // shown only for a co-op start
    Engine::Ref<Engine::AnimationClip> _player2WalkInClip;
    std::vector<Engine::Ref<Engine::AnimationClip>> _menuClips;  // the idle variations
    Engine::Ref<Engine::AnimationClip> _menuIdleClip;
    Engine::Ref<Engine::AnimationClip> _menuStepBackClip;
    Engine::Ref<Engine::Animation> _doorAnimation;  // with a state "Door close"
    Engine::Ref<Door> _elevatorDoor;
    float _timeBetweenAnimationsMin = 10;  // seconds
    float _timeBetweenAnimationsMax = 15;
    float _doorWaitTime = 2.8f;    // seconds from the step back to the door closing, plus 0.5
    float _shotgunPumpTime = 3.2f;  // seconds from the step back to the weapon sound
    Engine::Ref<Engine::SceneObject> player1MaterialHolder;
    Engine::Ref<Engine::SceneObject> player2MaterialHolder;
    Engine::Ref<SoundLibrary> _uiSoundLibrary;
    std::string _doorCloseSoundEvent;
    std::string _shotgunPumpSoundEvent;
    // The title's own screens, handed to the pause menu's items when the main menu opens: the menu manager's
    // template cannot point into the scene.
    Engine::Ref<SelectSlotController> _selectSlotController;
    Engine::Ref<Menu> _multiplayerMenu;

    static constexpr float InviteDelay = 1.0f;  // seconds after the load before invitations are answered
    static constexpr float ColourFadeTime = 1.4f;

    bool PlayInbetweens() const { return _playInbetweens; }
    void PlayInbetweens(bool value) { _playInbetweens = value; }

    // Stops the idle clips and plays the walk into the elevator; onFinish runs once the door has closed.
    void PlayEnterElevatorAnimation(Action onFinish, bool includeSecondPlayer);
    bool isPlayingElevatorAnimation() const { return _playing; }
    bool showsSecondPlayer() const { return _secondPlayer; }

    // -1: player 1's default colours, -2: player 2's; otherwise those of that local player's settings.
    static PlayerColours GetPlayerColours(int playerIndex);
    void SetPlayerColour(int playerIndex = -1, std::optional<PlayerColours> playerColours = std::nullopt);
    void SetAltPlayerColour(int playerIndex = -2);
    void FadePlayerColour(int playerIndex = -1);
    static Engine::Enumerator LerpColourTo(Engine::Ref<Engine::Material> material, PlayerColours toColours,
                                           float time);
    void ForceAnimation();
    void DebugReset();

    // The time until the next idle clip.
    const std::optional<Framework::GameTimer>& animationTimer() const { return _animationTimer; }

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    Engine::Enumerator StartRoutine();
    Engine::Enumerator ElevatorRoutine(Action onFinish, bool includeSecondPlayer);
    void HandOverScreens(MenuManager& manager);
    static Engine::Material* MaterialOf(Engine::SceneObject* holder);

    std::optional<Framework::GameTimer> _animationTimer;
    bool _playInbetweens = true;
    bool _playing = false;
    bool _secondPlayer = false;
    Engine::Coroutine _colourFade;
};
