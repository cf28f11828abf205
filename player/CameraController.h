// CameraController: the level's manager of one first-person camera and one HUD per local player, their split-screen
// viewports, and the transition camera shown while nobody plays.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/math/Rect.h"
#include "framework/GameTimer.h"
#include "framework/SingletonBehaviour.h"

class HUD;
class MenuManager;

namespace Engine {
class Camera;
class Transform;
class TypeInfo;
}  // namespace Engine

class CameraController : public SingletonBehaviour<CameraController> {
public:
    static constexpr int MaxLocalPlayers = 4;
    static constexpr float HUDSpacing = 5000;         // world x between two local players' HUDs
    static constexpr float ShotFadeSeconds = 0.25f;  // game time
    static constexpr float TransitionHeights[] = {2.5f, 3.5f, 4.5f, 5.5f};  // world heights tried, lowest first
    static constexpr int TransitionDirections = 8;

    // What the transition camera needs of the level, supplied by the game flow: the spawn points it cycles through
    // and whether the match is being played. Unset, there are no spawn points and the match counts as playing.
    struct LevelSource {
        std::function<std::vector<Engine::Transform*>()> spawnPoints;
        std::function<bool()> isMatchPlaying;
    };
    static inline LevelSource level;

    Engine::Ref<Engine::Camera> _mainCamera;  // the player cameras' template, itself the transition camera
    Engine::Ref<Engine::Transform> _startingCameraTransform;  // where player cameras are parked
    Engine::Ref<HUD> _HUDtemplate;
    Engine::Ref<MenuManager> _menuManagerTemplate;  // unused: menu managers come from their factory
    float _transitionCameraAnimationSpeed = 1;      // degrees per second about the camera's up axis
    float _transitionCameraShotDuration = 8;        // seconds between two transition shots
    // Index = local player index; an entry may be null once its HUD is gone.
    std::vector<Engine::Ref<HUD>> playerHUDs;
    // The spawn point of the next transition shot, kept for the whole run.
    static inline int lastSpawnPointIndex = 0;

    // Makes the local players' cameras and HUDs that do not exist yet.
    void CreatePlayerCameras();
    void DestroyPlayerCameras();
    // Puts the local player's camera on the transform (the player's eye), shows it and its HUD, and hides the main
    // camera. An index without a camera is logged and changes nothing.
    void SetPlayerCamera(int index, Engine::Transform* transform);
    // The camera of the local index; null outside the list.
    Engine::Camera* GetPlayerCamera(int index) const;
    const std::vector<Engine::Ref<Engine::Camera>>& playerCameras() const { return _playerCameras; }
    // Runs the action on every local player's HUD that exists, in local index order.
    void EachHUD(const std::function<void(HUD&)>& action) const;
    void ShowTransitionCamera();
    void HidePlayerCameras();
    void ShowPlayerCameras();
    // Starts the change of transition shot at once.
    void UpdateTransitionPosition();

    // Gives a camera the viewport of a local player in the session's layout, or the whole screen back.
    static void ApplyCameraSplitScreen(Engine::Camera* camera, int playerIndex);
    static void RemoveCameraSplitScreen(Engine::Camera* camera);
    // The viewport of a local player in the session's layout.
    static Engine::Rect GetCameraBounds(int playerIndex);
    // The layout itself: viewports for 1 to 4 local players (any other count gets the whole screen), with the two
    // players' picture side by side on a shared tablet.
    static Engine::Rect GetCameraBounds(int numLocalPlayers, bool tabletSplitScreen, int playerIndex);
    // The two-player tablet picture: the half-screen aspect and a quarter turn, one way for index 0, the other
    // way for every other index.
    static void RotateProjectionMatrix(Engine::Camera* camera, int playerIndex);
    // Two local players sharing a tablet side by side; no other count changes layout on a tablet.
    static bool IsTabletSplitScreen();

    static const Engine::TypeInfo& Type();
    // A fresh engine starts a fresh run: the first spawn point again, and no level attached.
    static void ResetStatics();

protected:
    void OnEnable() override;
    void Update() override;

private:
    // Places the main camera above the next spawn point, looking along its longest free view.
    void FindTransitionPosition();
    Engine::Camera* MakePlayerCamera(const Engine::Camera& mainCamera, int index);
    Engine::Enumerator ShotChangeRoutine();

    Framework::GameTimer _transitionCameraShotTimer{8};
    std::vector<Engine::Ref<Engine::Camera>> _playerCameras;
    bool _setUp = false;
};
