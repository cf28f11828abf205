// The player cameras and HUDs, their split-screen viewports and projections, and the transition camera.
#include "player/CameraController.h"

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Coroutine.h"
#include "engine/core/Layers.h"
#include "engine/core/Screen.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Physics.h"
#include "engine/rendering/Camera.h"
#include "framework/DebugUtils.h"
#include "framework/GameTime.h"
#include "framework/LayerPresets.h"
#include "game/GameSession.h"
#include "hud/HUD.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "player/CameraFOV.h"

namespace {

// The split-screen audio listener belongs to the audio layer; it is added by its registered name, so cameras get
// one wherever that layer is built in.
void AddAudioListener(Engine::Camera* camera) {
    const Engine::TypeInfo* type = Engine::TypeInfo::Find("MultiAudioListener");
    if (!camera || !type) return;
    // A camera that already carries this exact type is left alone, so a copy of a camera with a
    // listener does not end up with two.
    for (const Engine::Component* existing : camera->sceneObject()->components())
        if (existing && Engine::TypeInfo::Of(*existing) == type) return;
    std::unique_ptr<Engine::Object> made = type->CreateObject();
    auto* component = dynamic_cast<Engine::Component*>(made.get());
    if (!component) return;
    // Released only after the cast succeeded: on the early return above, the pointer still frees
    // the object. Without the release, two owners would delete the same component.
    made.release();
    camera->sceneObject()->AddComponent(std::unique_ptr<Engine::Component>(component));
}

// A HUD's own camera, on its object or below it.
Engine::Camera* CameraOf(const HUD* hud) {
    return hud ? hud->sceneObject()->GetComponentInChildren<Engine::Camera>(true) : nullptr;
}

void ParkUnder(Engine::Transform* moved, Engine::Transform* parent) {
    // Reparenting comes first, because the local pose cleared below must be relative to the new
    // parent for the object to land exactly on it.
    moved->SetParent(parent, true);
    moved->localPosition(Engine::Vector3(0, 0, 0));
    moved->localRotation(Engine::QuaternionIdentity);
}

void EachMenuManager(const std::function<void(MenuManager&)>& action) {
    if (const MenuManagerFactory* factory = MenuManagerFactory::instance()) factory->ForEachMenuManager(action);
}

int LocalPlayerCount() {
    const GameSession* session = GameSession::instance();
    // No session counts as 0 players: no player cameras are made and the viewport is the whole
    // screen.
    return session ? session->numLocalPlayers : 0;
}

// Turns the transform to look at the point; straight up or down, where world up gives no basis, the camera's top
// points along the fallback direction.
void LookAtWithFallbackUp(Engine::Transform* transform, const Engine::Vector3& target,
                          const Engine::Vector3& fallbackUp) {
    const Engine::Vector3 direction = target - transform->position();
    // A target at the transform's own position gives no direction to normalize, so the rotation is
    // kept.
    if (Engine::SqrMagnitude(direction) == 0) return;
    Engine::Vector3 up = Engine::Vector3Up;
    const Engine::Vector3 forward = Engine::Normalize(direction);
    // For unit vectors the length of the cross product is the sine of the angle between them, so
    // this catches directions within about 0.006 degrees of vertical.
    if (Engine::Magnitude(Engine::Cross(forward, up)) < 1e-4f) {
        up = Engine::ProjectOnPlane(fallbackUp, forward);
        // The projection vanishes when the fallback is zero or itself vertical; world forward is
        // at right angles to a vertical view and serves instead.
        if (Engine::SqrMagnitude(up) < 1e-8f) up = Engine::ProjectOnPlane(Engine::Vector3Forward, forward);
        if (Engine::SqrMagnitude(up) < 1e-8f) up = Engine::Vector3Right;
    }
    transform->rotation(Engine::LookRotation(forward, Engine::Normalize(up)));
}

}  // namespace

bool CameraController::IsTabletSplitScreen() {
    const GameSession* session = GameSession::instance();
    return session && session->isTabletSplitScreen() && session->numLocalPlayers == 2;
}

void CameraController::OnEnable() {
    // The setup empties both lists, so it must run once only: enabling the controller again would
    // otherwise lose track of live cameras and HUDs. A controller that is not the current instance
    // does no setup.
    if (_setUp || instance() != this) return;
    _setUp = true;
    _playerCameras.clear();
    playerHUDs.clear();
    // With local players, each player camera gets its listener in MakePlayerCamera; without them
    // the main camera is the one left to carry it.
    if (LocalPlayerCount() <= 0) AddAudioListener(_mainCamera.get());
    // Rebuilt here so that the timer uses the configured duration and not the 8 seconds of its
    // initializer.
    _transitionCameraShotTimer = Framework::GameTimer(_transitionCameraShotDuration);
    _transitionCameraShotTimer.StartTimer();
}

void CameraController::CreatePlayerCameras() {
    const int count = LocalPlayerCount();
    const Engine::Camera* mainCamera = _mainCamera.get();
    if (!mainCamera) DebugUtils::LogError("CameraController: no main camera to copy the player cameras from");
    const HUD* hudTemplate = _HUDtemplate.get();
    // Only what is missing is made: a second call keeps the live cameras and HUDs, and a camera that went with
    // the previous level (parked in it) is made again.
    for (int i = 0; i < count; ++i) {
        const auto index = static_cast<std::size_t>(i);
        if (mainCamera) {
            // Growing to the index keeps list position equal to player index even when an earlier
            // slot is empty.
            if (_playerCameras.size() <= index) _playerCameras.resize(index + 1);
            if (!_playerCameras[index]) _playerCameras[index] = MakePlayerCamera(*mainCamera, i);
        }
        if (!hudTemplate) continue;
        if (playerHUDs.size() <= index) playerHUDs.resize(index + 1);
        if (playerHUDs[index]) continue;
        Engine::SceneObject* hudObject = Engine::Instantiate(hudTemplate->sceneObject(), transform(), false);
        // World position, set after parenting: the HUD of index 2 stands at x = 10000.
        hudObject->transform()->position(Engine::Vector3(HUDSpacing * static_cast<float>(i), 0, 0));
        HUD* hud = hudObject->GetComponent<HUD>();
        if (hud) hud->playerIndex = i;
        if (Engine::Camera* hudCamera = CameraOf(hud)) {
            hudCamera->enabled(false);
            ApplyCameraSplitScreen(hudCamera, i);
        }
        playerHUDs[index] = hud;
    }
}

Engine::Camera* CameraController::MakePlayerCamera(const Engine::Camera& mainCamera, int index) {
    Engine::SceneObject* copy = Engine::Instantiate(mainCamera.sceneObject());
    Engine::Camera* camera = copy->GetComponent<Engine::Camera>();
    AddAudioListener(camera);
    ApplyCameraSplitScreen(camera, index);
    // The copy stays switched off until SetPlayerCamera has an eye to put it on.
    copy->SetActive(false);
    if (CameraFOV* fov = copy->GetComponent<CameraFOV>()) fov->Apply();
    // A local player never sees its own body.
    const int ownModel = Engine::Layers::NameToLayer("Player" + std::to_string(index + 1) + "Model");
    // Index 0 looks up "Player1Model". A negative result means there is no such layer; the mask is
    // then left whole, as a shift by a negative count is undefined.
    if (ownModel >= 0) camera->cullingMask &= ~(1u << ownModel);
    return camera;
}

void CameraController::DestroyPlayerCameras() {
    // The whole copied object is destroyed, not just its camera component. Entries that are
    // already gone are skipped, and emptying the lists lets CreatePlayerCameras make everything
    // again.
    for (const auto& camera : _playerCameras)
        if (Engine::Camera* live = camera.get()) Engine::Object::Destroy(live->sceneObject());
    for (const auto& hud : playerHUDs)
        if (HUD* live = hud.get()) Engine::Object::Destroy(live->sceneObject());
    _playerCameras.clear();
    playerHUDs.clear();
}

void CameraController::SetPlayerCamera(int index, Engine::Transform* eye) {
    Engine::Camera* camera = GetPlayerCamera(index);
    // Tested before anything is moved, so a bad index, a camera that is gone or a null eye leaves
    // the main camera showing.
    if (!camera || !eye) {
        DebugUtils::LogError("CameraController: no player camera ", index, " to put on ", eye ? eye->name() : "");
        return;
    }
    ParkUnder(camera->transform(), eye);
    camera->sceneObject()->SetActive(true);
    if (CameraFOV* fov = camera->GetComponent<CameraFOV>()) fov->Apply();
    if (index < static_cast<int>(playerHUDs.size()))
        if (HUD* hud = playerHUDs[static_cast<std::size_t>(index)].get()) hud->Show();
    // Switched off last, once the player camera is on, so the picture is not left without a camera
    // in between. This also stops the transition work in Update.
    if (Engine::Camera* mainCamera = _mainCamera.get()) mainCamera->sceneObject()->SetActive(false);
}

Engine::Camera* CameraController::GetPlayerCamera(int index) const {
    if (index < 0 || index >= static_cast<int>(_playerCameras.size())) return nullptr;
    // An entry inside the list can be null too, once its camera is gone.
    return _playerCameras[static_cast<std::size_t>(index)].get();
}

void CameraController::EachHUD(const std::function<void(HUD&)>& action) const {
    if (!action) return;
    // A copy: the action may change the list.
    const std::vector<Engine::Ref<HUD>> huds = playerHUDs;
    for (const auto& hud : huds)
        if (HUD* live = hud.get()) action(*live);
}

void CameraController::ShowTransitionCamera() {
    // Placed before it is switched on, so the main camera does not show its old position first.
    // Each call also moves on to the next spawn point.
    FindTransitionPosition();
    if (Engine::Camera* mainCamera = _mainCamera.get()) mainCamera->sceneObject()->SetActive(true);
    for (const auto& camera : _playerCameras) {
        Engine::Camera* live = camera.get();
        if (!live) continue;
        // Taken off the player's eye, the camera no longer shares the fate of the player's object
        // and can be used for the next one. Without a parking place it stays on the eye but is
        // still switched off.
        if (Engine::Transform* park = _startingCameraTransform.get()) ParkUnder(live->transform(), park);
        live->sceneObject()->SetActive(false);
    }
    for (const auto& hud : playerHUDs)
        if (Engine::Camera* hudCamera = CameraOf(hud.get())) hudCamera->enabled(false);
}

void CameraController::HidePlayerCameras() {
    // Only the active state changes: the cameras stay on their eyes, so ShowPlayerCameras brings
    // them back in place. Neither method touches the main camera or the HUDs.
    for (const auto& camera : _playerCameras)
        if (Engine::Camera* live = camera.get()) live->sceneObject()->SetActive(false);
}

void CameraController::ShowPlayerCameras() {
    for (const auto& camera : _playerCameras)
        if (Engine::Camera* live = camera.get()) live->sceneObject()->SetActive(true);
}

void CameraController::UpdateTransitionPosition() { StartCoroutine(ShotChangeRoutine(), "ShotChangeRoutine"); }

Engine::Enumerator CameraController::ShotChangeRoutine() {
    // The cut happens under black: every view fades out, the camera moves, every view fades back.
    EachMenuManager([](MenuManager& manager) { manager.FadeInBlack(ShotFadeSeconds); });
    // The same length as the fade: a shorter wait would let the jump be seen.
    co_yield Engine::WaitForSeconds(ShotFadeSeconds);
    FindTransitionPosition();
    EachMenuManager([](MenuManager& manager) { manager.FadeOutBlack(ShotFadeSeconds); });
}

void CameraController::Update() {
    Engine::Camera* mainCamera = _mainCamera.get();
    // An active main camera is the sign that the transition view is on, since SetPlayerCamera
    // switches it off and ShowTransitionCamera switches it on.
    if (!mainCamera || !mainCamera->isActiveAndEnabled()) return;
    const GameSession* session = GameSession::instance();
    if (!session || session->gameMode != GameSession::GameMode::Multiplayer) return;
    // The callback is tested before the call because calling an empty std::function throws.
    if (!level.isMatchPlaying || level.isMatchPlaying()) return;
    const float deltaTime = GameTime::deltaTime();
    if (_transitionCameraShotTimer.Update(deltaTime)) {
        // The coroutine fades first, so the cut itself comes ShotFadeSeconds after the timer
        // fires; the turning below goes on meanwhile.
        UpdateTransitionPosition();
        _transitionCameraShotTimer.Reset();
    }
    // Scaled by the frame time, so the default speed of 1 turns the view 8 degrees over an
    // 8-second shot at any frame rate.
    mainCamera->transform()->Rotate(Engine::Vector3Up, _transitionCameraAnimationSpeed * deltaTime);
}

void CameraController::FindTransitionPosition() {
    Engine::Camera* mainCamera = _mainCamera.get();
    if (!mainCamera || !level.spawnPoints) return;
    const std::vector<Engine::Transform*> spawnPoints = level.spawnPoints();
    if (spawnPoints.empty()) return;
    // The index outlives the level, so it can be past the end of a shorter list: 6 with four
    // points starts again at 0. The same test wraps it after the last point.
    if (lastSpawnPointIndex < 0 || lastSpawnPointIndex >= static_cast<int>(spawnPoints.size()))
        lastSpawnPointIndex = 0;
    const Engine::Transform* spawnPoint = spawnPoints[static_cast<std::size_t>(lastSpawnPointIndex++)];
    // The index has already moved on, so an empty entry costs one shot change and the next call
    // tries the following point.
    if (!spawnPoint) return;

    const Engine::Vector3 base = spawnPoint->position() + Engine::Vector3Up;
    const auto blocking =
        static_cast<std::uint32_t>(LayerPresets::WorldMask() | LayerPresets::PropMask() | LayerPresets::DoorMask());
    // These starting values stand if no ray hits: the camera sits at height 1 above the spawn
    // point and looks straight down, with the spawn point's forward as the top of the picture.
    float bestDistance = 0;
    float bestHeight = 1;
    Engine::Vector3 bestDirection = spawnPoint->forward();
    float lastFreeHeight = base.y;
    for (const float height : TransitionHeights) {
        // A ceiling below this height blocks it and every greater one.
        const float climb = std::max(0.0f, height - lastFreeHeight);
        // From a base at height 1 the first climb is 1.5, to 2.5, and the next is 1, to 3.5. With
        // a ceiling at 3, the second climb is blocked and lastFreeHeight stays 2.5, so later
        // climbs start below the same ceiling and are blocked too.
        if (Engine::Physics::Raycast({base.x, lastFreeHeight, base.z}, Engine::Vector3Up, climb, blocking)) continue;
        for (int k = 0; k < TransitionDirections; ++k) {
            // Eight steps of 45 degrees cover the full circle; k = 2 looks 90 degrees from world
            // forward.
            const Engine::Vector3 direction =
                Engine::AngleAxis(static_cast<float>(k) * 45.0f, Engine::Vector3Up) * Engine::Vector3Forward;
            Engine::RaycastHit hit;
            // Only a ray that hits something has a distance to compare. The strict comparison
            // keeps the earlier find on a tie, so the lower height wins.
            if (Engine::Physics::Raycast({base.x, height, base.z}, direction, hit, Engine::Infinity, blocking) &&
                hit.distance > bestDistance) {
                bestDistance = hit.distance;
                bestHeight = height;
                bestDirection = direction;
            }
        }
        lastFreeHeight = height;
    }
    Engine::Transform* cameraTransform = mainCamera->transform();
    cameraTransform->position({base.x, bestHeight, base.z});
    const Engine::Vector3 target = cameraTransform->position() + bestDirection * bestDistance;
    // The target is dropped to height 0, so the camera looks down at the foot of the far wall:
    // from height 2.5 with 10 units of free view, that is about 14 degrees below level.
    LookAtWithFallbackUp(cameraTransform, {target.x, 0, target.z}, bestDirection);
}

void CameraController::ApplyCameraSplitScreen(Engine::Camera* camera, int playerIndex) {
    if (!camera) return;
    DebugUtils::LogDebug("Applying split screen to ", camera->sceneObject()->name(), " for player ", playerIndex);
    camera->rect(GetCameraBounds(playerIndex));
    if (CameraFOV* fov = camera->GetComponent<CameraFOV>()) fov->Apply();
    // The projection is settled last, after the viewport and field of view. The other branch
    // clears a turned matrix and a fixed aspect that a tablet layout may have left on the camera.
    if (IsTabletSplitScreen()) {
        RotateProjectionMatrix(camera, playerIndex);
    } else {
        camera->ResetProjectionMatrix();
        camera->ResetAspect();
    }
}

void CameraController::RemoveCameraSplitScreen(Engine::Camera* camera) {
    if (!camera) return;
    camera->rect(Engine::Rect{0, 0, 1, 1});
    if (CameraFOV* fov = camera->GetComponent<CameraFOV>()) fov->Apply();
    camera->ResetProjectionMatrix();
    camera->ResetAspect();
}

Engine::Rect CameraController::GetCameraBounds(int playerIndex) {
    return GetCameraBounds(LocalPlayerCount(), IsTabletSplitScreen(), playerIndex);
}

Engine::Rect CameraController::GetCameraBounds(int numLocalPlayers, bool tabletSplitScreen, int playerIndex) {
    using Engine::Rect;
    // Rectangles are x, y, width and height as shares of the screen. In each layout the last
    // return takes every index not named before it, so index 0 and an index out of range get the
    // same viewport.
    switch (numLocalPlayers) {
        case 2:
            // Index 1 takes the half from x = 0 and index 0 the half from x = 0.5.
            if (tabletSplitScreen) return playerIndex == 1 ? Rect{0, 0, 0.5f, 1} : Rect{0.5f, 0, 0.5f, 1};
            return playerIndex == 1 ? Rect{0, 0, 1, 0.5f} : Rect{0, 0.5f, 1, 0.5f};
        case 3:
            if (playerIndex == 1) return {0, 0, 0.5f, 0.5f};
            if (playerIndex == 2) return {0.5f, 0, 0.5f, 0.5f};
            // Index 0 gets a full-width strip, while the other two share the remaining half.
            return {0, 0.5f, 1, 0.5f};
        case 4:
            if (playerIndex == 1) return {0.5f, 0.5f, 0.5f, 0.5f};
            if (playerIndex == 2) return {0, 0, 0.5f, 0.5f};
            if (playerIndex == 3) return {0.5f, 0, 0.5f, 0.5f};
            return {0, 0.5f, 0.5f, 0.5f};
        default:
            return {0, 0, 1, 1};
    }
}

void CameraController::RotateProjectionMatrix(Engine::Camera* camera, int playerIndex) {
    if (!camera) return;
    camera->ResetAspect();
    const auto width = static_cast<float>(Engine::Screen::width());
    const auto height = static_cast<float>(Engine::Screen::height());
    // The picture is turned on its side, so the viewport's height acts as its width: a 2048 by
    // 1536 screen gives 1536 / 1024 = 1.5. The test avoids dividing by a zero width.
    if (width > 0) camera->aspect(height / (width * 0.5f));
    // Starts from an unturned matrix with the new aspect; without the reset, repeated calls would
    // add one quarter turn to another.
    camera->ResetProjectionMatrix();
    // A quarter turn with rows (0, 1, 0, 0), (-1, 0, 0, 0), (0, 0, 1, 0), (0, 0, 0, 1), and for the first player its
    // inverse, the turn the other way. The matrix takes columns.
    const float way = playerIndex == 0 ? -1.0f : 1.0f;
    Engine::Matrix4x4 turn(1.0f);
    turn[0] = Engine::Vector4(0, -way, 0, 0);
    turn[1] = Engine::Vector4(way, 0, 0, 0);
    // Multiplied from the left, the turn acts on the already projected picture. From the right it
    // would roll the view before projection, and the aspect would apply to the wrong axes.
    camera->projectionMatrix(turn * camera->projectionMatrix());
}

void CameraController::ResetStatics() {
    lastSpawnPointIndex = 0;
    // Static state outlives the controller; replacing it also drops the callbacks and whatever
    // they captured from the old level.
    level = {};
}

const Engine::TypeInfo& CameraController::Type() {
    using Self = CameraController;
    // Built on the first call and shared by every later one. The strings are separate from the
    // member names, so renaming a member does not rename its registered field.
    static const auto info =
        Engine::TypeInfo::Define<Self, Engine::Behaviour>("CameraController")
            .Field("_mainCamera", &Self::_mainCamera)
            .Field("_startingCameraTransform", &Self::_startingCameraTransform)
            .Field("_HUDtemplate", &Self::_HUDtemplate)
            .Field("_menuManagerTemplate", &Self::_menuManagerTemplate)
            .Field("_transitionCameraAnimationSpeed", &Self::_transitionCameraAnimationSpeed)
            .Field("_transitionCameraShotDuration", &Self::_transitionCameraShotDuration);
    return info;
}
